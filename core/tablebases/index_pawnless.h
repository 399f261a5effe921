// The index calculators of the pawnless classes: one template, instantiated for every pawnless class
// and side to move from the class's pieces, that numbers a position exactly as the class's
// tablebase file does. The digit helpers here serve the calculators with pawns as well.
#pragma once

#include "core/tablebases/class_table.h"
#include "core/tablebases/index_tables.h"

namespace tablebase_detail {

// The squares of one side's groups, in the order of the class name, each group lowest first.
using SideSquares = int[3][3];

template <SideRecipe side>
inline void ReadSideSquares(const CTablebaseBoard& board, SideSquares& squares)
{
    for (int g = 0; g < side.groupCount; ++g)
        ReadGroupSquares(board, side.groups[g].type, side.groups[g].size, squares[g]);
}

// XORs every square of a side with `mask` and puts each group in increasing order again.
template <SideRecipe side>
inline void FlipSideSquares(SideSquares& squares, int mask)
{
    for (int g = 0; g < side.groupCount; ++g) {
        for (int i = 0; i < side.groups[g].size; ++i)
            squares[g][i] ^= mask;
        SortGroupSquares(squares[g], side.groups[g].size);
    }
}

// Reflects every square of a side in the a1-h8 diagonal, each group in increasing order again.
template <SideRecipe side>
inline void TransposeSideSquares(SideSquares& squares)
{
    for (int g = 0; g < side.groupCount; ++g) {
        for (int i = 0; i < side.groups[g].size; ++i)
            squares[g][i] = DiagonalTranspose[squares[g][i]];
        SortGroupSquares(squares[g], side.groups[g].size);
    }
}

template <SideRecipe side, bool pawnsOnly>
inline u64 SideOccupancy(const SideSquares& squares)
{
    u64 occupied = 0;
    for (int g = 0; g < side.groupCount; ++g)
        if (!pawnsOnly || side.groups[g].type == Pawn)
            for (int i = 0; i < side.groups[g].size; ++i)
                occupied |= SquareMask[squares[g][i]];
    return occupied;
}

// The kinds of a side's pieces in the order of the name, which is decreasing: pawns as `pawnKind`,
// other pieces as their type.
struct KindList {
    int kinds[3];
    int count;
};

constexpr KindList KindsOf(const SideRecipe& side, int pawnKind)
{
    KindList list{};
    for (int g = 0; g < side.groupCount; ++g)
        for (int i = 0; i < side.groups[g].size; ++i)
            list.kinds[list.count++] = side.groups[g].type == Pawn ? pawnKind : side.groups[g].type;
    return list;
}

template <int Pairs>
inline const PlacementOffsets<Pairs>& OffsetsOf(const KindList& list)
{
    if constexpr (Pairs == KingPairCount) {
        if (list.count == 1)
            return SingleOffsets[list.kinds[0]];
        if (list.count == 2)
            return PairOffsets[list.kinds[0]][list.kinds[1]];
        return TripleOffsets[list.kinds[0]][list.kinds[1]][list.kinds[2]];
    } else {
        if (list.count == 1)
            return SingleOffsetsPawnless[list.kinds[0]];
        if (list.count == 2)
            return PairOffsetsPawnless[list.kinds[0]][list.kinds[1]];
        return TripleOffsetsPawnless[list.kinds[0]][list.kinds[1]][list.kinds[2]];
    }
}

// The moving side's number: its groups as mixed-radix digits, a like group most significant, then
// the single pieces in the order of the name.
template <SideRecipe side, int pawnKind>
inline u32 MoverNumber(const SideSquares& squares, int moverKing, int waitingKing)
{
    u32 number = 0;
    for (int likeGroups = 1; likeGroups >= 0; --likeGroups)
        for (int g = 0; g < side.groupCount; ++g) {
            const PieceGroup& group = side.groups[g];
            if ((group.size > 1) != (likeGroups == 1))
                continue;
            const int kind = group.type == Pawn ? pawnKind : group.type;
            const IndexDigit digit = MoverGroupDigit(kind, moverKing, waitingKing, squares[g], group.size);
            number = number * digit.radix + digit.value;
        }
    return number;
}

// Appends the waiting side's pieces other than pawns as digits in the order of the name. Each is
// numbered among the squares left by `occupied` and the groups numbered before it, single pieces
// being numbered before a like group.
template <SideRecipe side>
inline u32 AppendWaitingDigits(u32 index, const SideSquares& squares, u64 occupied)
{
    IndexDigit digits[3] = {};
    for (int singles = 1; singles >= 0; --singles)
        for (int g = 0; g < side.groupCount; ++g) {
            const PieceGroup& group = side.groups[g];
            if (group.type == Pawn || (group.size == 1) != (singles == 1))
                continue;
            digits[g] = FreeSquaresDigit(squares[g], group.size, occupied);
            for (int i = 0; i < group.size; ++i)
                occupied |= SquareMask[squares[g][i]];
        }
    for (int g = 0; g < side.groupCount; ++g)
        if (side.groups[g].type != Pawn)
            index = index * digits[g].radix + digits[g].value;
    return index;
}

}  // namespace tablebase_detail

// The calculator of pawnless class `Id` for side to move `Side` (0: the first-named side moves).
// The en-passant square and the reversed flag do not matter without pawns.
template <int Id, int Side>
u32 PawnlessIndex(const CTablebaseBoard& first, const CTablebaseBoard& second, int, int)
{
    using namespace tablebase_detail;
    constexpr ClassRecipe recipe = ClassRecipeOf(Id);
    constexpr SideRecipe mover = recipe.sides[Side];
    constexpr SideRecipe waiting = recipe.sides[1 - Side];
    static_assert(!recipe.hasPawns);
    const CTablebaseBoard& moverBoard = Side == 0 ? first : second;
    const CTablebaseBoard& waitingBoard = Side == 0 ? second : first;

    // 1. Squares, each group lowest first.
    int moverKing = BoardKingSquare(moverBoard);
    int waitingKing = BoardKingSquare(waitingBoard);
    SideSquares moverSquares, waitingSquares;
    ReadSideSquares<mover>(moverBoard, moverSquares);
    ReadSideSquares<waiting>(waitingBoard, waitingSquares);

    // 2. Bring the mover's king into the a1-d4 quadrant.
    const int flip = QuadrantFlipMask[moverKing];
    moverKing ^= flip;
    waitingKing ^= flip;
    FlipSideSquares<mover>(moverSquares, flip);
    FlipSideSquares<waiting>(waitingSquares, flip);

    // 3. And into the a1-d1-d4 triangle; with the mover's king on the diagonal the waiting king decides.
    if (!(KingTriangleMask[moverKing] && (OffDiagonalMask[moverKing] || FileAtLeastRankMask[waitingKing]))) {
        moverKing = DiagonalTranspose[moverKing];
        waitingKing = DiagonalTranspose[waitingKing];
        TransposeSideSquares<mover>(moverSquares);
        TransposeSideSquares<waiting>(waitingSquares);
    }

    // 4-6. The king pair, then the mover's pieces from their combination's offset.
    const int kingPair = KingPairIndexPawnless[moverKing][waitingKing];
    u32 index = static_cast<u32>(kingPair);
    if constexpr (mover.pieceCount > 0) {
        constexpr KindList kinds = KindsOf(mover, KindPawn);
        index = OffsetsOf<KingPairCountPawnless>(kinds).offset[kingPair] +
                MoverNumber<mover, KindPawn>(moverSquares, moverKing, waitingKing);
    }

    // 7-8. The waiting side's pieces among the squares left free.
    u64 occupied = SquareMask[moverKing] | SquareMask[waitingKing] | SideOccupancy<mover, false>(moverSquares);
    return AppendWaitingDigits<waiting>(index, waitingSquares, occupied);
}
