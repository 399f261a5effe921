// The index calculators of the classes with pawns: one template, instantiated for every such class
// and side to move, that numbers a position exactly as the class's tablebase file does, with the
// block of en-passant positions after all others where both sides have pawns.
#pragma once

#include "core/tablebases/index_pawnless.h"

namespace tablebase_detail {

// The product of the radices of the waiting side's digits: the size of the block that one number of
// the enumerated group stands for.
constexpr u32 WaitingRadixProduct(const SideRecipe& mover, const SideRecipe& waiting)
{
    u32 product = 1;
    u32 occupied = 2 + static_cast<u32>(mover.pieceCount + waiting.pawnCount);
    for (int g = 0; g < waiting.groupCount; ++g)
        if (waiting.groups[g].type != Pawn) {
            product *= GroupRadix(64 - occupied, waiting.groups[g].size);
            occupied += static_cast<u32>(waiting.groups[g].size);
        }
    if (waiting.pawnCount > 0)
        product *= GroupRadix(48 - static_cast<u32>(mover.pawnCount), waiting.pawnCount);
    return product;
}

// The group index of a side's pawns (at most one pawn group per side).
constexpr int PawnGroupOf(const SideRecipe& side)
{
    for (int g = 0; g < side.groupCount; ++g)
        if (side.groups[g].type == Pawn)
            return g;
    return -1;
}

// The group index of a side's piece other than a pawn (used where a side has one).
constexpr int PieceGroupOf(const SideRecipe& side)
{
    for (int g = 0; g < side.groupCount; ++g)
        if (side.groups[g].type != Pawn)
            return g;
    return -1;
}

// The en-passant capture in the plain frame, where the first-named side's pawns move toward rank 8.
struct EnPassantCapture {
    int target;      // t, the square passed over
    int pawnSquare;  // the waiting pawn that just made the double step
    int startSquare; // the square it came from
    int capturer;    // the mover's pawn that captures
    int code;        // 0-6 capturing toward the a-file (by the capturer's file less 1), 7-14 toward the h-file
};

// Finds the capture for the plain-frame target `target` when the mover (side 0 moving up, side 1
// down) can make it: the waiting pawn on its square and a mover's pawn beside it, the lowest such
// pawn when two can take.
inline bool FindEnPassantCapture(int side, int target, const int* moverPawns, int moverPawnCount,
                                 u64 waitingPawns, EnPassantCapture& capture)
{
    if (target < 0 || target > 63 || RankOf(target) != (side == 0 ? 5 : 2))
        return false;
    capture.target = target;
    capture.pawnSquare = side == 0 ? target - 8 : target + 8;
    capture.startSquare = side == 0 ? target + 8 : target - 8;
    if ((waitingPawns & SquareMask[capture.pawnSquare]) == 0)
        return false;
    for (int i = 0; i < moverPawnCount; ++i) {
        const int q = moverPawns[i];
        const int fileGap = FileOf(q) - FileOf(target);
        if (RankOf(q) != RankOf(capture.pawnSquare) || (fileGap != 1 && fileGap != -1))
            continue;
        capture.capturer = q;
        capture.code = FileOf(target) < FileOf(q) ? FileOf(q) - 1 : FileOf(q) + 7;
        return true;
    }
    return false;
}

}  // namespace tablebase_detail

// The calculator of class `Id` with pawns for side to move `Side` (0: the first-named side moves).
template <int Id, int Side>
u32 PawnIndex(const CTablebaseBoard& first, const CTablebaseBoard& second, int enPassantSquare, int reversed)
{
    using namespace tablebase_detail;
    constexpr ClassRecipe recipe = ClassRecipeOf(Id);
    constexpr SideRecipe mover = recipe.sides[Side];
    constexpr SideRecipe waiting = recipe.sides[1 - Side];
    static_assert(recipe.hasPawns);
    // The enumerated group: the mover's pieces, or the waiting side's pawns when the mover has none.
    // It is numbered with the board mirrored top to bottom whenever its pawns would otherwise move
    // toward rank 1.
    constexpr bool moverEnumerated = mover.pieceCount > 0;
    constexpr int groupMirror = (!moverEnumerated || (Side == 1 && mover.pawnCount > 0)) ? 56 : 0;
    constexpr bool enPassantClass = mover.pawnCount > 0 && waiting.pawnCount > 0;
    const CTablebaseBoard& moverBoard = Side == 0 ? first : second;
    const CTablebaseBoard& waitingBoard = Side == 0 ? second : first;

    // 1. The plain frame: the mover's king on files a-d, the first-named side's pawns moving up.
    const int plain = FileFlipMask[BoardKingSquare(moverBoard)] ^ ColourFlipMask[reversed != 0];
    const int moverKing = BoardKingSquare(moverBoard) ^ plain;
    const int waitingKing = BoardKingSquare(waitingBoard) ^ plain;
    SideSquares moverSquares, waitingSquares;
    ReadSideSquares<mover>(moverBoard, moverSquares);
    ReadSideSquares<waiting>(waitingBoard, waitingSquares);
    FlipSideSquares<mover>(moverSquares, plain);
    FlipSideSquares<waiting>(waitingSquares, plain);
    const u64 moverPawns = SideOccupancy<mover, true>(moverSquares);
    const u64 waitingPawns = SideOccupancy<waiting, true>(waitingSquares);

    // En passant: a block after all other positions, numbered in the plain frame. A square without
    // the capture on the board leaves the position an ordinary one.
    if constexpr (enPassantClass) {
        EnPassantCapture capture;
        constexpr int moverPawnGroup = PawnGroupOf(mover);
        if (enPassantSquare >= 0 &&
            FindEnPassantCapture(Side, enPassantSquare ^ plain, moverSquares[moverPawnGroup],
                                 mover.groups[moverPawnGroup].size, waitingPawns, capture)) {
            constexpr KindList kinds = KindsOf(mover, KindPawn);
            constexpr u32 radices = WaitingRadixProduct(mover, waiting);
            const u32 blockStart = OffsetsOf<KingPairCount>(kinds).total * radices;
            const u32 kingPair = static_cast<u32>(KingPairIndex[moverKing][waitingKing]);
            const u64 captureSquares = SquareMask[capture.target] | SquareMask[capture.pawnSquare] |
                                       SquareMask[capture.startSquare] | SquareMask[capture.capturer];
            u32 position;
            if constexpr (mover.pieceCount == 1 && waiting.pieceCount == 1) {
                position = kingPair;  // kpkp: the capture tells both pawns
            } else if constexpr (mover.pawnCount == 2 || waiting.pawnCount == 2) {
                // kppkp: the third pawn, among the 44 pawn squares that the capture leaves.
                const int* pawns = mover.pawnCount == 2 ? moverSquares[moverPawnGroup]
                                                        : waitingSquares[PawnGroupOf(waiting)];
                const int besideCapture = mover.pawnCount == 2 ? capture.capturer : capture.pawnSquare;
                const int other = pawns[0] == besideCapture ? pawns[1] : pawns[0];
                const int below = std::popcount(captureSquares & SquaresBelow(other));
                position = kingPair * 44 + static_cast<u32>(other - 8 - below);
            } else if constexpr (mover.pieceCount == 2) {
                // kXpkp, X moving: the piece by its kind, from its offset at the king pair.
                constexpr int group = PieceGroupOf(mover);
                const IndexDigit digit = MoverGroupDigit(mover.groups[group].type, moverKing, waitingKing,
                                                         moverSquares[group], 1);
                position = SingleOffsets[mover.groups[group].type].offset[kingPair] + digit.value;
            } else {
                // kXpkp, X waiting: the piece among the 58 squares left by the kings and the capture.
                constexpr int group = PieceGroupOf(waiting);
                const u64 taken = captureSquares | SquareMask[moverKing] | SquareMask[waitingKing];
                const int x = waitingSquares[group][0];
                position = kingPair * 58 + static_cast<u32>(x - std::popcount(taken & SquaresBelow(x)));
            }
            return blockStart + position * 14 + static_cast<u32>(capture.code);
        }
    }

    // 2-3. The enumerated group and the king pair in the group's frame.
    constexpr SideRecipe groupSide = moverEnumerated ? mover : waiting;
    SideSquares groupSquares;
    for (int g = 0; g < groupSide.groupCount; ++g)
        for (int i = 0; i < groupSide.groups[g].size; ++i)
            groupSquares[g][i] = moverEnumerated ? moverSquares[g][i] : waitingSquares[g][i];
    FlipSideSquares<groupSide>(groupSquares, groupMirror);
    const int groupMoverKing = moverKing ^ groupMirror;
    const int groupWaitingKing = waitingKing ^ groupMirror;
    const int kingPair = KingPairIndex[groupMoverKing][groupWaitingKing];

    // 4-5. The group's number from its combination's offset.
    u32 index;
    if constexpr (moverEnumerated) {
        constexpr KindList kinds = KindsOf(mover, KindPawn);
        index = OffsetsOf<KingPairCount>(kinds).offset[kingPair] +
                MoverNumber<mover, KindPawn>(groupSquares, groupMoverKing, groupWaitingKing);
    } else {
        // The waiting side's pawns only, as free pawns.
        constexpr int group = PawnGroupOf(waiting);
        constexpr KindList kinds{{KindFreePawn, KindFreePawn, KindFreePawn}, waiting.pawnCount};
        const IndexDigit digit = MoverGroupDigit(KindFreePawn, groupMoverKing, groupWaitingKing,
                                                 groupSquares[group], waiting.pawnCount);
        index = OffsetsOf<KingPairCount>(kinds).offset[kingPair] + digit.value;
    }

    // 6-7. The waiting side's other pieces among the free squares, then its pawns among the pawn
    // squares that the mover's pawns leave, in the plain frame.
    const u64 occupied = SquareMask[moverKing] | SquareMask[waitingKing] | SideOccupancy<mover, false>(moverSquares) |
                         waitingPawns;
    index = AppendWaitingDigits<waiting>(index, waitingSquares, occupied);
    if constexpr (moverEnumerated && waiting.pawnCount > 0) {
        constexpr int group = PawnGroupOf(waiting);
        const IndexDigit digit = PawnSquaresDigit(waitingSquares[group], waiting.pawnCount, moverPawns);
        index = index * digit.radix + digit.value;
    }
    return index;
}
