#include "core/tablebases/material_tree.h"

#include <bit>

namespace {

// Ten levels: the first side's pawns, knights, bishops, rooks and queens, then the second side's.
constexpr int MaterialLevels = 10;
// No path holds more than four pieces besides the kings.
constexpr int MaterialPieceLimit = 4;

// The cells a node that allows counts 0..m needs with `levels` levels from it down: the count m,
// then one slot per count (a child's place above the last level, a class value in it).
constexpr int SubtreeSize(int m, int levels)
{
    int size = 1 + (m + 1);
    if (levels > 1)
        for (int i = 0; i <= m; ++i)
            size += SubtreeSize(m - i, levels - 1);
    return size;
}

constexpr int MaterialTreeSize = SubtreeSize(MaterialPieceLimit, MaterialLevels);

// The tree in one array: a node is the place of its count; the root is at 0.
i32 MaterialTree[MaterialTreeSize];
bool MaterialTreeBuilt = false;

// Lays out the subtree of a node that allows `m` at `place`; returns the first place after it.
int NewMaterialTreeNode(int place, int m, int levels)
{
    MaterialTree[place] = m;
    int next = place + 1 + (m + 1);
    for (int i = 0; i <= m; ++i) {
        if (levels > 1) {
            MaterialTree[place + 1 + i] = next;
            next = NewMaterialTreeNode(next, m - i, levels - 1);
        } else
            MaterialTree[place + 1 + i] = 0;
    }
    return next;
}

// The place of the leaf slot for `counts`, or -1 when a count is larger than its node allows.
int LeafSlot(const int counts[MaterialLevels])
{
    int node = 0;
    for (int level = 0; level < MaterialLevels; ++level) {
        if (counts[level] < 0 || counts[level] > MaterialTree[node])
            return -1;
        const int slot = node + 1 + counts[level];
        if (level == MaterialLevels - 1)
            return slot;
        node = MaterialTree[slot];
    }
    return -1;
}

// The pawn..queen counts of the two sides of a class name, index 0 for pawns.
void CountNamePieces(const char* name, int counts[2][5])
{
    for (int side = 0; side < 2; ++side)
        for (int type = 0; type < 5; ++type)
            counts[side][type] = 0;
    int side = 0;
    for (int i = 1; name[i] != '\0'; ++i) {
        if (name[i] == 'k')
            side = 1;
        else
            ++counts[side][PieceTypeOfLetter(name[i]) - Pawn];
    }
}

bool StoreMaterialKey(const int (&firstSide)[5], const int (&secondSide)[5], i32 value)
{
    int counts[MaterialLevels];
    for (int type = 0; type < 5; ++type) {
        counts[type] = firstSide[type];
        counts[5 + type] = secondSide[type];
    }
    const int slot = LeafSlot(counts);
    if (slot < 0)
        return false;
    MaterialTree[slot] = value;
    return true;
}

}  // namespace

void BuildMaterialTree()
{
    if (MaterialTreeBuilt)
        return;
    NewMaterialTreeNode(0, MaterialPieceLimit, MaterialLevels);
    MaterialTreeBuilt = true;
}

void ClearMaterialTree()
{
    NewMaterialTreeNode(0, MaterialPieceLimit, MaterialLevels);
    MaterialTreeBuilt = true;
}

bool EnterMaterialKey(const TablebaseDescriptor& descriptor)
{
    BuildMaterialTree();
    int counts[2][5];
    CountNamePieces(descriptor.name, counts);
    if (!StoreMaterialKey(counts[0], counts[1], descriptor.id))
        return false;
    if (descriptor.flags & TablebaseSymmetric)
        return true;
    // Written after the plain key, so a class whose sides hold the same pieces keeps -id.
    return StoreMaterialKey(counts[1], counts[0], -descriptor.id);
}

i32 LookupMaterialKey(const int counts[10])
{
    if (!MaterialTreeBuilt)
        return 0;
    const int slot = LeafSlot(counts);
    return slot < 0 ? 0 : MaterialTree[slot];
}

i32 LookupMaterialKey(const CPosition& p)
{
    int counts[MaterialLevels];
    for (int type = Pawn; type <= Queen; ++type) {
        counts[type - Pawn] = std::popcount(PieceBoard(p, White, type));
        counts[5 + type - Pawn] = std::popcount(PieceBoard(p, Black, type));
    }
    return LookupMaterialKey(counts);
}
