// What the tablebase index calculators share: the compiled-in tables of king pairs and board
// symmetries, the start-up tables that number the squares a piece may stand on and the running
// offsets of every king pair for every combination of the moving side's pieces, and the digit
// arithmetic of the numbering.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "core/board/tables.h"
#include "core/types.h"
#include "core/tablebases/tablebase_board.h"

using i16 = std::int16_t;

constexpr int KingPairCount = 1806;          // classes with pawns: first king on files a-d
constexpr int KingPairCountPawnless = 462;   // pawnless classes: first king in the a1-d1-d4 triangle
constexpr i16 NoKingPair = 4000;             // a pair that the table does not number
constexpr u8 NotEnumerated = 255;            // a square the kind may not stand on

// Kinds of piece for numbering squares, each relative to the other side's king.
enum EnumerationKind : int {
    KindFreePawn = 0,  // p: a pawn on ranks 2-7, no other restriction
    KindPawn = 1,      // P: a pawn of the side to move, not on a square that attacks the other king
    KindKnight = 2,    // N, B, R, Q: a piece of the side to move, not attacking the other king
    KindBishop = 3,    //   by contact or by a knight's jump
    KindRook = 4,
    KindQueen = 5,
};
constexpr int EnumerationKindCount = 6;

// ---- Compiled-in tables ----

namespace tablebase_detail {

using KingPairTable = std::array<std::array<i16, 64>, 64>;

constexpr bool KingsApart(int a, int b)
{
    const int fileGap = FileOf(a) > FileOf(b) ? FileOf(a) - FileOf(b) : FileOf(b) - FileOf(a);
    const int rankGap = RankOf(a) > RankOf(b) ? RankOf(a) - RankOf(b) : RankOf(b) - RankOf(a);
    return fileGap > 1 || rankGap > 1;
}

constexpr bool InKingTriangle(int square) { return FileOf(square) <= 3 && RankOf(square) <= FileOf(square); }

constexpr KingPairTable MakeKingPairIndex(bool pawnless)
{
    KingPairTable table{};
    i16 number = 0;
    for (int first = 0; first < 64; ++first)
        for (int second = 0; second < 64; ++second) {
            bool numbered = KingsApart(first, second);
            if (pawnless) {
                numbered = numbered && InKingTriangle(first);
                if (FileOf(first) == RankOf(first))
                    numbered = numbered && FileOf(second) >= RankOf(second);
            } else
                numbered = numbered && FileOf(first) <= 3;
            table[first][second] = numbered ? number++ : NoKingPair;
        }
    return table;
}

template <typename T, typename Rule>
constexpr std::array<T, 64> MakeSquareTable(Rule rule)
{
    std::array<T, 64> table{};
    for (int square = 0; square < 64; ++square)
        table[square] = static_cast<T>(rule(square));
    return table;
}

}  // namespace tablebase_detail

// [first king][second king]: the pair's number in increasing order of the first king's square and
// then the second's, or NoKingPair.
inline constexpr tablebase_detail::KingPairTable KingPairIndex = tablebase_detail::MakeKingPairIndex(false);
inline constexpr tablebase_detail::KingPairTable KingPairIndexPawnless = tablebase_detail::MakeKingPairIndex(true);

// XOR masks: the left-right mirror for files e-h; the move into the a1-d4 quadrant; the rank mirror.
inline constexpr std::array<i32, 64> FileFlipMask =
    tablebase_detail::MakeSquareTable<i32>([](int s) { return FileOf(s) >= 4 ? 7 : 0; });
inline constexpr std::array<i32, 64> QuadrantFlipMask = tablebase_detail::MakeSquareTable<i32>(
    [](int s) { return (FileOf(s) >= 4 ? 7 : 0) | (RankOf(s) >= 4 ? 56 : 0); });
inline constexpr i32 ColourFlipMask[2] = {0, 56};
// The reflection in the a1-h8 diagonal.
inline constexpr std::array<i32, 64> DiagonalTranspose =
    tablebase_detail::MakeSquareTable<i32>([](int s) { return MakeSquare(RankOf(s), FileOf(s)); });
inline constexpr std::array<u8, 64> KingTriangleMask =
    tablebase_detail::MakeSquareTable<u8>([](int s) { return tablebase_detail::InKingTriangle(s) ? 1 : 0; });
inline constexpr std::array<u8, 64> OffDiagonalMask =
    tablebase_detail::MakeSquareTable<u8>([](int s) { return FileOf(s) != RankOf(s) ? 1 : 0; });
inline constexpr std::array<u8, 64> FileAtLeastRankMask =
    tablebase_detail::MakeSquareTable<u8>([](int s) { return FileOf(s) >= RankOf(s) ? 1 : 0; });

// ---- Start-up tables, built once by BuildEnumerationTables ----

// [kind][other king][square]: the square's ordinal among the squares the kind may stand on, or
// NotEnumerated; SquareCount[kind][other king] is the number of those squares.
extern u8 SquareEnumeration[EnumerationKindCount][64][64];
extern u8 SquareCount[EnumerationKindCount][64];

// Running offsets by king-pair number for one combination of the moving side's pieces, and the
// number of positions of the combination over all king pairs.
template <int Pairs>
struct PlacementOffsets {
    u32 offset[Pairs];
    u32 total;
};
using PawnOffsets = PlacementOffsets<KingPairCount>;
using PawnlessOffsets = PlacementOffsets<KingPairCountPawnless>;

// Indexed by the kinds in decreasing order. Pairs and triples pair the free pawn kind only with itself.
extern PawnOffsets SingleOffsets[EnumerationKindCount];
extern PawnlessOffsets SingleOffsetsPawnless[EnumerationKindCount];
extern PawnOffsets PairOffsets[EnumerationKindCount][EnumerationKindCount];
extern PawnlessOffsets PairOffsetsPawnless[EnumerationKindCount][EnumerationKindCount];
extern PawnOffsets TripleOffsets[EnumerationKindCount][EnumerationKindCount][EnumerationKindCount];
extern PawnlessOffsets TripleOffsetsPawnless[EnumerationKindCount][EnumerationKindCount][EnumerationKindCount];

// Builds the start-up tables once; a second call does nothing. Needs the lookup tables.
void BuildEnumerationTables();
// Fills one kind's SquareEnumeration table and SquareCount row.
void BuildSquareEnumeration(int kind);

// The third-lowest square of the board side's pieces of `type` (the side has at least three).
int ThirdPieceSquare(const CTablebaseBoard& board, int type);

// ---- Digit arithmetic of the numbering ----

// One mixed-radix digit of an index.
struct IndexDigit {
    u32 value;
    u32 radix;
};

constexpr u32 Choose2(u32 n) { return n * (n - 1) / 2; }
constexpr u32 Choose3(u32 n) { return n * (n - 1) * (n - 2) / 6; }

// The number of a group of like pieces from its ordinals in increasing order, and the number of ways
// to place the group on `free` squares.
constexpr u32 GroupNumber(const int* ordinals, int size)
{
    if (size == 1)
        return static_cast<u32>(ordinals[0]);
    if (size == 2)
        return Choose2(static_cast<u32>(ordinals[1])) + static_cast<u32>(ordinals[0]);
    return Choose3(static_cast<u32>(ordinals[2])) + Choose2(static_cast<u32>(ordinals[1])) +
           static_cast<u32>(ordinals[0]);
}
constexpr u32 GroupRadix(u32 free, int size)
{
    return size == 1 ? free : size == 2 ? Choose2(free) : Choose3(free);
}

// The squares below `square`.
inline u64 SquaresBelow(int square) { return SquareMask[square] - 1; }

// A group of the moving side, of kind `kind`, on `squares` (increasing): its ordinals relative to the
// other king, one less above the own king when the kind may stand there.
inline IndexDigit MoverGroupDigit(int kind, int moverKing, int waitingKing, const int* squares, int size)
{
    const u8* ordinal = SquareEnumeration[kind][waitingKing];
    const bool kingCounted = ordinal[moverKing] != NotEnumerated;
    int ordinals[3];
    for (int i = 0; i < size; ++i)
        ordinals[i] = ordinal[squares[i]] - (kingCounted && squares[i] > moverKing ? 1 : 0);
    const u32 free = SquareCount[kind][waitingKing] - (kingCounted ? 1u : 0u);
    return {GroupNumber(ordinals, size), GroupRadix(free, size)};
}

// A group numbered among the squares that `occupied` leaves free.
inline IndexDigit FreeSquaresDigit(const int* squares, int size, u64 occupied)
{
    int ordinals[3];
    for (int i = 0; i < size; ++i)
        ordinals[i] = squares[i] - std::popcount(occupied & SquaresBelow(squares[i]));
    return {GroupNumber(ordinals, size), GroupRadix(64u - static_cast<u32>(std::popcount(occupied)), size)};
}

// A group of pawns numbered among the 48 pawn squares less `pawnsOut`.
inline IndexDigit PawnSquaresDigit(const int* squares, int size, u64 pawnsOut)
{
    int ordinals[3];
    for (int i = 0; i < size; ++i)
        ordinals[i] = squares[i] - 8 - std::popcount(pawnsOut & SquaresBelow(squares[i]));
    return {GroupNumber(ordinals, size), GroupRadix(48u - static_cast<u32>(std::popcount(pawnsOut)), size)};
}

// Reads the squares of the board side's pieces of `type`, lowest first.
inline void ReadGroupSquares(const CTablebaseBoard& board, int type, int size, int* squares)
{
    u64 pieces = BoardPieces(board, type);
    squares[0] = LowestBit(pieces);
    if (size == 1)
        return;
    pieces &= pieces - 1;  // the lowest square off
    squares[1] = LowestBit(pieces);
    if (size == 3)
        squares[2] = ThirdPieceSquare(board, type);
}

// Puts a group's squares (after a symmetry step) in increasing order again.
inline void SortGroupSquares(int* squares, int size)
{
    for (int i = 1; i < size; ++i)
        for (int j = i; j > 0 && squares[j - 1] > squares[j]; --j) {
            const int lower = squares[j];
            squares[j] = squares[j - 1];
            squares[j - 1] = lower;
        }
}
