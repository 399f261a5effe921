#include <gtest/gtest.h>

#include "tests/support/fixtures.h"
#include "tests/support/tablebase_positions.h"

namespace {

class TablebaseIndex : public testing::Test {
protected:
    void SetUp() override { EnsureTablebaseTables(); }

    // The index of the FEN position in class `id`, the first-named side White, for the side to move.
    static u32 Index(int id, const char* fen)
    {
        auto p = PositionFromFen(fen);
        const int side = p->whiteToMove ? 0 : 1;
        return CalculatorIndex(id, side, *p, false, TablebaseEnPassantSquare(*p));
    }
};

constexpr int Knk = 2, Krk = 4, Kpk = 1, Kpkp = 6, Kbkp = 9, Krrk = 30, Kppkp = 36, Kbbnk = 119;

TEST_F(TablebaseIndex, KingPairTablesNumberEveryAllowedPairOnce)
{
    int numbered = 0, numberedPawnless = 0, largest = -1, largestPawnless = -1;
    for (int first = 0; first < 64; ++first)
        for (int second = 0; second < 64; ++second) {
            if (KingPairIndex[first][second] != NoKingPair) {
                ++numbered;
                largest = std::max<int>(largest, KingPairIndex[first][second]);
            }
            if (KingPairIndexPawnless[first][second] != NoKingPair) {
                ++numberedPawnless;
                largestPawnless = std::max<int>(largestPawnless, KingPairIndexPawnless[first][second]);
            }
        }
    EXPECT_EQ(numbered, KingPairCount);
    EXPECT_EQ(largest, KingPairCount - 1);
    EXPECT_EQ(numberedPawnless, KingPairCountPawnless);
    EXPECT_EQ(largestPawnless, KingPairCountPawnless - 1);
    EXPECT_EQ(KingPairIndex[A1][C1], 0);
    EXPECT_EQ(KingPairIndexPawnless[A1][C1], 0);
    EXPECT_EQ(KingPairIndex[D8][H8], KingPairCount - 1);
    EXPECT_EQ(KingPairIndexPawnless[D4][H8], KingPairCountPawnless - 1);
    // Kings side by side, a first king beyond the d-file, and (pawnless) a second king above the
    // diagonal while the first stands on it are not numbered.
    EXPECT_EQ(KingPairIndex[A1][B2], NoKingPair);
    EXPECT_EQ(KingPairIndex[E1][A8], NoKingPair);
    EXPECT_EQ(KingPairIndexPawnless[A4][H8], NoKingPair);
    EXPECT_EQ(KingPairIndexPawnless[B2][B5], NoKingPair);
    EXPECT_NE(KingPairIndexPawnless[C1][B5], NoKingPair);
}

TEST_F(TablebaseIndex, SymmetryMasks)
{
    EXPECT_EQ(QuadrantFlipMask[H8], 63);
    EXPECT_EQ(QuadrantFlipMask[E2], 7);
    EXPECT_EQ(QuadrantFlipMask[C6], 56);
    EXPECT_EQ(QuadrantFlipMask[D4], 0);
    EXPECT_EQ(FileFlipMask[E8], 7);
    EXPECT_EQ(FileFlipMask[D1], 0);
    EXPECT_EQ(DiagonalTranspose[B1], A2);
    EXPECT_EQ(DiagonalTranspose[C3], C3);
    int triangle = 0;
    for (int square = 0; square < 64; ++square)
        triangle += KingTriangleMask[square];
    EXPECT_EQ(triangle, 10);
    EXPECT_TRUE(KingTriangleMask[D4] && KingTriangleMask[B1] && !KingTriangleMask[A2]);
    EXPECT_TRUE(!OffDiagonalMask[E5] && OffDiagonalMask[E4]);
    EXPECT_TRUE(FileAtLeastRankMask[E4] && FileAtLeastRankMask[E5] && !FileAtLeastRankMask[E6]);
}

TEST_F(TablebaseIndex, SquareCounts)
{
    const struct {
        int kind, king, count;
    } cases[] = {
        {KindPawn, E8, 46},       // ranks 2-7 less d7 and f7
        {KindFreePawn, E8, 48},
        {KindFreePawn, E4, 47},
        {KindPawn, A6, 46},       // less a6 and b5
        {KindKnight, A1, 61},
        {KindQueen, E4, 55},
        {KindBishop, E4, 59},     // less e4 and its four diagonal neighbours
        {KindRook, A1, 61},       // less a1, b1 and a2
    };
    for (const auto& c : cases)
        EXPECT_EQ(SquareCount[c.kind][c.king], c.count) << "kind " << c.kind << " king " << c.king;
    EXPECT_EQ(SquareEnumeration[KindPawn][E8][D7], NotEnumerated);
    EXPECT_EQ(SquareEnumeration[KindPawn][E8][E7], E7 - 8 - 1);  // d7 left out below it
    EXPECT_EQ(SquareEnumeration[KindRook][C3][B2], 9);  // diagonal neighbours stay
    EXPECT_EQ(SquareEnumeration[KindRook][C3][C2], NotEnumerated);
}

TEST_F(TablebaseIndex, ThirdPieceSquare)
{
    auto p = PositionFromFen("4k3/8/8/8/8/8/PPP5/4K3 w - -");
    EXPECT_EQ(ThirdPieceSquare(CTablebaseBoard(*p, 1), Pawn), C2);
    p = PositionFromFen("4k3/8/8/8/8/8/8/NK1N2N1 w - -");
    EXPECT_EQ(ThirdPieceSquare(CTablebaseBoard(*p, 1), Knight), G1);
}

// Worked examples: each index written out from the numbering rules.
TEST_F(TablebaseIndex, PawnlessExamples)
{
    // knk, kings a1 and c1: pair 0. The knight counts among the squares that are not c1, not a
    // knight's jump from it (a2, e2, b3, d3), and, above a1, not a1.
    EXPECT_EQ(Index(Knk, "8/8/8/8/3N4/8/8/K1k5 w - -"), 27u - 5 - 1);
    EXPECT_EQ(Index(Knk, "7N/8/8/8/8/8/8/K1k5 w - -"), 63u - 5 - 1);

    // krk with both kings on the diagonal: no reflection, so b1 and a2 are different entries.
    const u32 kingPair = SingleOffsetsPawnless[KindRook].offset[KingPairIndexPawnless[A1][C3]];
    EXPECT_EQ(Index(Krk, "8/8/8/8/8/2k5/8/KR6 w - -"), kingPair + 0);
    EXPECT_EQ(Index(Krk, "8/8/8/8/8/2k5/R7/K7 w - -"), kingPair + 7);
    // With the other king above the diagonal the whole position is reflected in it.
    EXPECT_EQ(Index(Krk, "8/8/8/2k5/8/8/8/KR6 w - -"), Index(Krk, "8/8/8/8/8/4k3/R7/K7 w - -"));

    // krrk: the rooks' pair number does not depend on which rook is found first after a mirror.
    EXPECT_EQ(Index(Krrk, "8/8/8/8/4k3/8/RR6/7K w - -"), Index(Krrk, "8/8/8/8/3k4/8/6RR/K7 w - -"));

    // kbbnk with the bare king to move: the knight counts first, among 62 squares (h1: 7 less the
    // kings on b1 and d1), the bishops then among 61 (c1: 1, e1: 2, pair 2), and the bishops' pair
    // is the more significant digit.
    const u32 bareKingPair = static_cast<u32>(KingPairIndexPawnless[B1][D1]);
    EXPECT_EQ(Index(Kbbnk, "8/8/8/8/8/8/8/1kBKB2N b - -"), (bareKingPair * 1830 + 2) * 62 + 5);
}

TEST_F(TablebaseIndex, PawnExamples)
{
    // kpk, White to move, Ke1 Pe2 / Ke8: the frame mirrors the files (Kd1 Pd2 / Kd8).
    EXPECT_EQ(Index(Kpk, "4k3/8/8/8/8/8/4P3/4K3 w - -"),
              SingleOffsets[KindPawn].offset[KingPairIndex[D1][D8]] + SquareEnumeration[KindPawn][D8][D2]);

    // kbkp, the bishop's side to move: the pawn's digit is its square less 8, whatever stands on
    // lower pawn squares. The bishop on b2 is ordinal 9 beside the other king on h8.
    EXPECT_EQ(Index(Kbkp, "7k/8/8/4p3/8/8/1BK5/8 w - -"),
              (SingleOffsets[KindBishop].offset[KingPairIndex[C2][H8]] + 9) * 48 + (E5 - 8));

    // kpkp with en passant: a block after all 47 x OffsetTotal(P) ordinary positions; the king pair,
    // then the capture: d5 takes toward the h-file (file d + 7).
    const u32 kpkpBlock = SingleOffsets[KindPawn].total * 47;
    EXPECT_EQ(Index(Kpkp, "7k/8/8/3Pp3/8/8/8/K7 w - e6"), kpkpBlock + KingPairIndex[A1][H8] * 14u + 10);
    // The same with the mover's king on the h-file: in the mirrored frame e5 takes d6 toward the a-file.
    EXPECT_EQ(Index(Kpkp, "k7/8/8/3Pp3/8/8/8/7K w - e6"), kpkpBlock + KingPairIndex[A1][H8] * 14u + 3);
    // Without a pawn beside the double-stepped one the position is an ordinary one.
    EXPECT_LT(Index(Kpkp, "7k/8/8/2P1p3/8/8/8/K7 w - e6"), kpkpBlock);
    EXPECT_EQ(Index(Kpkp, "7k/8/8/2P1p3/8/8/8/K7 w - e6"), Index(Kpkp, "7k/8/8/2P1p3/8/8/8/K7 w - -"));

    // kppkp with both of the mover's pawns beside: the lower pawn (c5) takes toward the h-file;
    // the other (e5) counts among 44 squares: 36 - 8 less c5 and d5 below it.
    EXPECT_EQ(Index(Kppkp, "7k/8/8/2PpP3/8/8/8/K7 w - d6"),
              PairOffsets[KindPawn][KindPawn].total * 46 + KingPairIndex[A1][H8] * 616u + 26 * 14 + (2 + 7));
}

// The seven kppkp entries with Black to move whose values a byte cannot hold; each position and its
// left-right mirror give the index.
TEST_F(TablebaseIndex, KppkpWideEntries)
{
    const struct {
        const char* fen;
        const char* mirror;
        u32 index;
    } cases[] = {
        {"8/1p6/8/8/4P3/k1K1P3/8/8 b - -", "8/6p1/8/8/3P4/3P1K1k/8/8 b - -", 56802428},
        {"8/8/1p6/8/4P3/k1K1P3/8/8 b - -", "8/8/6p1/8/3P4/3P1K1k/8/8 b - -", 56811076},
        {"8/1p6/8/8/4P3/k2KP3/8/8 b - -", "8/6p1/8/8/3P4/3PK2k/8/8 b - -", 56849992},
        {"8/8/1p6/8/4P3/k2KP3/8/8 b - -", "8/8/6p1/8/3P4/3PK2k/8/8 b - -", 56858640},
        {"8/8/8/1p6/4P3/1k1KP3/8/8 b - -", "8/8/8/6p1/3P4/3PK1k1/8/8 b - -", 59592489},
        {"8/8/8/1p6/4P3/2K1P3/k7/8 b - -", "8/8/8/6p1/3P4/3P1K2/7k/8 b - -", 67775659},
        {"8/8/8/1p6/4P3/4P3/1k6/3K4 b - -", "8/8/8/6p1/3P4/3P4/6k1/4K3 b - -", 71071628},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Index(Kppkp, c.fen), c.index) << c.fen;
        EXPECT_EQ(Index(Kppkp, c.mirror), c.index) << c.mirror;
    }
}

}  // namespace
