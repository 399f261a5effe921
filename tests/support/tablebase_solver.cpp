/*
 * Solves each three-piece class by retrograde analysis over all 524,288 (side, white king, black
 * king, piece) states, and keeps each result for the rest of the process. SolveClass marks legal
 * states as draws, lists their moves, builds reverse edges in compressed form, then propagates
 * mates backward level by level. Solving kpk calls Solve for the four promoted classes from inside
 * its move generation. The exported functions only read the cached bytes.
 */
#include "tests/support/tablebase_solver.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>

#include "core/tablebases/descriptors.h"
#include "tests/support/emd_writer.h"
#include "tests/support/scratch.h"
#include "tests/support/tablebase_positions.h"

namespace {

// Two sides times 64 squares for each of the three men; impossible placements stay in the array as
// Illegal.
constexpr int StateCount = 2 * 64 * 64 * 64;
constexpr i8 Illegal = 127;

// Side at bit 18, then white king, black king and the piece in the low six bits: StateOf(1, 0, 0,
// 5) is 262,144 + 5.
constexpr int StateOf(int side, int whiteKing, int blackKing, int piece)
{
    return ((side * 64 + whiteKing) * 64 + blackKing) * 64 + piece;
}

int PieceTypeOfClass(int id)
{
    switch (id) {
    case SolverKpk: return Pawn;
    case SolverKnk: return Knight;
    case SolverKbk: return Bishop;
    case SolverKrk: return Rook;
    case SolverKqk: return Queen;
    default: throw std::invalid_argument("no three-piece class with a white piece");
    }
}

// The squares White's piece attacks with `occupied` blocking.
u64 PieceAttacks(int type, int square, u64 occupied)
{
    switch (type) {
    // Only the capture squares: pawn pushes are generated in Moves.
    case Pawn: return WhitePawnAttacks[square];
    case Knight: return KnightAttacks[square];
    case Bishop: return BishopAttacks(square, occupied);
    case Rook: return RookAttacks(square, occupied);
    default: return BishopAttacks(square, occupied) | RookAttacks(square, occupied);
    }
}

bool Adjacent(int a, int b) { return (KingAttacks[a] & SquareMask[b]) != 0; }

struct CSolution {
    std::vector<i8> bytes;  // by StateOf
};

const CSolution& Solve(int id);

// Rejects touching or shared squares and pawns on the first or last rank; Black may stand in check
// only when Black is to move.
bool Legal(int type, int side, int wk, int bk, int x)
{
    if (wk == bk || x == wk || x == bk || Adjacent(wk, bk))
        return false;
    if (type == Pawn && (x < 8 || x >= 56))
        return false;
    // White to move: Black, not to move, must not be in check.
    const u64 occupied = SquareMask[wk] | SquareMask[bk] | SquareMask[x];
    return !(side == 0 && (PieceAttacks(type, x, occupied) & SquareMask[bk]));
}

// The moves of a legal state. In-class children go to `inClass` (state numbers); a move that leaves
// the class gives the byte of the position it reaches, from the new side to move's view, in `outside`.
void Moves(int type, int side, int wk, int bk, int x, std::vector<int>& inClass, std::vector<i8>& outside)
{
    inClass.clear();
    outside.clear();
    if (side == 0) {
        // King steps avoid both occupied squares, and the Adjacent test keeps the king off squares
        // next to Black's king, its only attacker.
        for (u64 to = KingAttacks[wk] & ~SquareMask[x] & ~SquareMask[bk]; to; to &= to - 1) {
            const int t = LowestBit(to);
            if (!Adjacent(t, bk))
                inClass.push_back(StateOf(1, t, bk, x));
        }
        if (type == Pawn) {
            const int push = x + 8;
            if (push == wk || push == bk)
                return;
            // Each promotion's byte is read at the same squares, so the kpk solve needs the other
            // four classes solved first; all four count as moves.
            if (push >= 56) {
                // Promotion: the positions of the other classes, Black to move.
                for (int promoted : {SolverKqk, SolverKrk, SolverKbk, SolverKnk})
                    outside.push_back(Solve(promoted).bytes[StateOf(1, wk, bk, push)]);
                return;
            }
            inClass.push_back(StateOf(1, wk, bk, push));
            // The double push from 8-15 needs only x + 16 free here, since a blocked x + 8 already
            // returned.
            if (x < 16 && x + 16 != wk && x + 16 != bk)
                inClass.push_back(StateOf(1, wk, bk, x + 16));
            return;
        }
        // Masking out both king squares means the piece never lands on either king.
        const u64 occupied = SquareMask[wk] | SquareMask[bk];
        for (u64 to = PieceAttacks(type, x, occupied) & ~occupied; to; to &= to - 1)
            inClass.push_back(StateOf(1, wk, bk, LowestBit(to)));
        return;
    }
    // Black: its king alone. Taking the piece leaves two kings, a draw.
    for (u64 to = KingAttacks[bk] & ~SquareMask[wk]; to; to &= to - 1) {
        const int t = LowestBit(to);
        // Skips squares next to White's king, which also forbids capturing a piece that king
        // defends.
        if (Adjacent(t, wk))
            continue;
        if (t == x) {
            outside.push_back(0);
            continue;
        }
        // Black's own square is left out of occupied, so a slider's ray runs past the square the
        // king leaves and a retreat along that line stays illegal.
        const u64 occupied = SquareMask[wk] | SquareMask[x];
        if (!(PieceAttacks(type, x, occupied) & SquareMask[t]))
            inClass.push_back(StateOf(0, wk, t, x));
    }
}

// Used only to tell mate (lost now) from stalemate (draw) among Black states with no move.
bool BlackInCheck(int type, int wk, int bk, int x)
{
    const u64 occupied = SquareMask[wk] | SquareMask[bk] | SquareMask[x];
    return (PieceAttacks(type, x, occupied) & SquareMask[bk]) != 0;
}

CSolution SolveClass(int id)
{
    EnsureTablebaseTables();
    const int type = PieceTypeOfClass(id);
    CSolution solution;
    // Every state starts Illegal; legal states are set to 0 below, and during propagation 0 also
    // means not yet won or lost.
    solution.bytes.assign(StateCount, Illegal);

    // 1. Every legal state's moves, and from them the reverse edges (a child's parents).
    std::vector<int> childCount(StateCount, 0);
    // Offsets of each child's parent list: counts go in at child + 1 so the prefix sum below makes
    // parentStart[c] the start of c's list.
    std::vector<int> parentStart(StateCount + 1, 0);
    std::vector<int> edges;  // (child, parent) pairs, flattened
    // A promotion byte b = n - 126 is a loss in n for Black; the smallest n is kept, since White
    // picks its fastest win.
    std::vector<int> bestOutsideLoss(StateCount, -1);  // White: the quickest loss a promotion reaches
    std::vector<int> mated;
    std::vector<int> inClass;
    std::vector<i8> outside;
    for (int s = 0; s < StateCount; ++s) {
        const int x = s & 63, bk = (s >> 6) & 63, wk = (s >> 12) & 63, side = s >> 18;
        if (!Legal(type, side, wk, bk, x))
            continue;
        solution.bytes[s] = 0;
        Moves(type, side, wk, bk, x, inClass, outside);
        // Outside moves count too: a Black state that can capture keeps a move that never reaches
        // a White win, so its remaining count never hits zero and it stays a draw.
        childCount[s] = static_cast<int>(inClass.size() + outside.size());
        for (int child : inClass) {
            edges.push_back(child);
            edges.push_back(s);
            ++parentStart[child + 1];
        }
        for (i8 b : outside)
            if (side == 0 && b < 0 && b >= -126) {
                const int n = b + 126;
                if (bestOutsideLoss[s] < 0 || n < bestOutsideLoss[s])
                    bestOutsideLoss[s] = n;
            }
        // A Black state with no move and not in check is stalemate and keeps 0.
        if (side == 1 && childCount[s] == 0 && BlackInCheck(type, wk, bk, x))
            mated.push_back(s);
    }
    // With two parents of child 0 and three of child 1, parentStart becomes 0, 2, 5, and so on.
    for (int s = 0; s < StateCount; ++s)
        parentStart[s + 1] += parentStart[s];
    std::vector<int> parents(parentStart[StateCount]);
    std::vector<int> fill(parentStart.begin(), parentStart.end() - 1);
    for (std::size_t e = 0; e < edges.size(); e += 2)
        parents[fill[edges[e]]++] = edges[e + 1];
    edges.clear();
    edges.shrink_to_fit();

    // White's wins reached through a promotion, by the loss the promotion leaves Black.
    std::vector<std::vector<int>> promotionWins;
    // Bucket n holds the White states whose best promotion leaves a loss in n; they enter at level
    // k = n and so win in n + 1.
    for (int s = 0; s < StateCount; ++s)
        if (bestOutsideLoss[s] >= 0) {
            if (static_cast<int>(promotionWins.size()) <= bestOutsideLoss[s])
                promotionWins.resize(bestOutsideLoss[s] + 1);
            promotionWins[bestOutsideLoss[s]].push_back(s);
        }

    // 2. Level by level: Black's losses in k make White's wins in k + 1; a Black state whose moves all
    // reach wins is lost after the slowest of them.
    std::vector<int> blackLosses = mated;
    for (int s : blackLosses)
        solution.bytes[s] = static_cast<i8>(-126);
    std::vector<int> remaining = childCount;
    // Level k turns losses in k into wins in k + 1 (bytes 126 down to 1) and losses in k + 1
    // (bytes -125 up to 0), so 126 levels cover the byte range.
    for (int k = 0; k < 126; ++k) {
        std::vector<int> whiteWins;
        auto winWith = [&](int parent) {
            // The first level to reach a parent is its shortest win, so later levels leave it
            // alone; k = 0 gives mate in one, byte 126.
            if (solution.bytes[parent] == 0) {
                solution.bytes[parent] = static_cast<i8>(127 - (k + 1));
                whiteWins.push_back(parent);
            }
        };
        for (int s : blackLosses)
            for (int e = parentStart[s]; e < parentStart[s + 1]; ++e)
                winWith(parents[e]);
        if (k < static_cast<int>(promotionWins.size()))
            for (int s : promotionWins[k])
                winWith(s);
        std::vector<int> nextLosses;
        for (int s : whiteWins)
            for (int e = parentStart[s]; e < parentStart[s + 1]; ++e) {
                const int parent = parents[e];
                // Each White win removes one of the Black parent's moves, and the last one removed
                // is the slowest: children winning at levels 0, 2 and 4 give a loss at k = 4, byte
                // 5 - 126 = -121.
                if (--remaining[parent] == 0 && solution.bytes[parent] == 0) {
                    solution.bytes[parent] = static_cast<i8>((k + 1) - 126);
                    nextLosses.push_back(parent);
                }
            }
        // Stops early once a level adds nothing and no promotion bucket is still to come.
        if (whiteWins.empty() && nextLosses.empty() && k >= static_cast<int>(promotionWins.size()))
            break;
        blackLosses = std::move(nextLosses);
    }
    return solution;
}

const CSolution& Solve(int id)
{
    // unique_ptr keeps returned references valid; SolveClass runs before emplace, so kpk's nested
    // calls insert their own entries first.
    static std::map<int, std::unique_ptr<CSolution>> solved;
    auto found = solved.find(id);
    if (found == solved.end())
        found = solved.emplace(id, std::make_unique<CSolution>(SolveClass(id))).first;
    return *found->second;
}

}  // namespace

i8 SolvedByte(int id, int side, int whiteKing, int blackKing, int pieceSquare)
{
    return Solve(id).bytes[StateOf(side, whiteKing, blackKing, pieceSquare)];
}

int LongestSolvedWin(int id, int side)
{
    const CSolution& solution = Solve(id);
    int longest = 0;
    for (int s = StateOf(side, 0, 0, 0); s < StateOf(side + 1, 0, 0, 0); ++s) {
        const i8 b = solution.bytes[s];
        if (b > 0 && b < 127)
            longest = std::max(longest, 127 - b);
    }
    return longest;
}

std::vector<u8> SolvedTable(int id, int side, int* conflicts)
{
    const CSolution& solution = Solve(id);
    const int type = PieceTypeOfClass(id);
    const TablebaseIndexFunction calculator = TablebaseDescriptors[id].indexFunction[side];
    std::vector<u8> table;
    std::vector<bool> written;
    int clashes = 0;
    auto boards = std::make_unique<CClassBoards>();
    for (int wk = 0; wk < 64; ++wk)
        for (int bk = 0; bk < 64; ++bk) {
            boards->Clear();
            boards->SetKings(wk, bk);
            for (int x = 0; x < 64; ++x) {
                const i8 b = solution.bytes[StateOf(side, wk, bk, x)];
                if (b == Illegal)
                    continue;
                boards->Put(White, type, x);
                const u32 index = calculator(boards->first, boards->second, -1, 0);
                boards->Take(White, type, x);
                // The table grows to the highest index seen, gaps filled with 127 and marked
                // unwritten.
                if (index >= table.size()) {
                    table.resize(index + 1, static_cast<u8>(Illegal));
                    written.resize(index + 1, false);
                }
                // A second position at the same index with another byte counts a clash; the later
                // byte is kept.
                if (written[index] && table[index] != static_cast<u8>(b))
                    ++clashes;
                table[index] = static_cast<u8>(b);
                written[index] = true;
            }
        }
    while (!table.empty() && table.back() == static_cast<u8>(Illegal))
        table.pop_back();
    if (conflicts)
        *conflicts = clashes;
    return table;
}

std::string SolvedTableFileName(int id, int side, CTableSpelling spelling)
{
    const std::string name = TablebaseDescriptors[id].name;
    const std::string extension = side == 0 ? "nbw" : "nbb";
    switch (spelling) {
    case CTableSpelling::Plain: return name + "." + extension;
    case CTableSpelling::DotEmd: return name + "." + extension + ".emd";
    case CTableSpelling::UnderscoreEmd: return name + "_" + extension + ".emd";
    default: return name + extension + ".emd";
    }
}

void WriteSolvedTables(const std::string& directory, int id, CTableSpelling spelling)
{
    for (int side = 0; side < 2; ++side) {
        const std::vector<u8> table = SolvedTable(id, side);
        // Plain writes the raw table bytes; the other spellings go through the compressed writer.
        const std::vector<u8> bytes = spelling == CTableSpelling::Plain ? table : WriteEmdFile(table).bytes;
        WriteFileBytes(directory + "/" + SolvedTableFileName(id, side, spelling),
                       std::string(bytes.begin(), bytes.end()));
    }
}

i32 TableByteValue(i8 b)
{
    // Wins and losses are shifted out by 32640: b = 126 (win in one) gives 32766 and b = -126
    // gives -32766; 127, -127 and -128 get their own values.
    if (b == 0)
        return 0;
    if (b == 127)
        return 32767;
    if (b == -127)
        return -32640;
    if (b == -128)
        return 32640;
    return b > 0 ? b + 32640 : b - 32640;
}
