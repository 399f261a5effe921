/*
 * Checks the precomputed board tables against hand-worked cases, from bit scans and slider attacks
 * through line geometry, step and pawn masks to castling masks, piece-square values and Zobrist
 * keys. The fixture calls EnsureTables before each test so every table is filled before it is
 * read. Squares and SquareFromName turn square names into bitboards and indices for the expected
 * values.
 */
#include <set>

#include <gtest/gtest.h>

#include "core/board/tables.h"
#include "tests/support/fixtures.h"

namespace {

class Tables : public ::testing::Test {
protected:
    void SetUp() override { EnsureTables(); }
};

TEST_F(Tables, BitScans)
{
    for (int square = 0; square < 64; ++square) {
        EXPECT_EQ(LowestBit(1ULL << square), square);
        EXPECT_EQ(HighestBit(1ULL << square), square);
    }
    // With both end bits set, the two scans must give opposite ends, 0 and 63.
    const u64 ends = 1ULL | (1ULL << 63);
    EXPECT_EQ(LowestBit(ends), 0);
    EXPECT_EQ(HighestBit(ends), 63);
    EXPECT_EQ(LowestBitTable[0], 0);
    EXPECT_EQ(HighestBitTable[0], 0);
    // These tables take a 16-bit index: 0x8010 has bits 4 and 15 set, so the lowest is 4 and the
    // highest 15; index 0 gives 0 in both.
    EXPECT_EQ(LowestBitTable[0x8010], 4);
    EXPECT_EQ(HighestBitTable[0x8010], 15);
}

TEST_F(Tables, SliderAttacksStopAtTheFirstBlocker)
{
    EXPECT_EQ(BishopAttacks(A1, 0), Squares({"b2", "c3", "d4", "e5", "f6", "g7", "h8"}));
    // The first blocker is itself in the attack set; the squares behind it are not.
    EXPECT_EQ(BishopAttacks(A1, Squares({"d4"})), Squares({"b2", "c3", "d4"}));
    // From e4 the blockers cut the north ray after e5 and e6 and the west ray after d4, c4 and b4,
    // while east and south run to the edge.
    const u64 rook = RookAttacks(E4, Squares({"e6", "b4"}));
    EXPECT_EQ(rook, Squares({"e5", "e6", "b4", "c4", "d4", "f4", "g4", "h4", "e3", "e2", "e1"}));
    // A square's lines are what a slider on it reaches over an empty board.
    for (int square = 0; square < 64; ++square) {
        EXPECT_EQ(BishopLines[square], BishopAttacks(square, 0)) << square;
        EXPECT_EQ(RookLines[square], RookAttacks(square, 0)) << square;
    }
}

// The square behind another, seen from a third, in each kind of direction: the nearest occupied
// one only, on the line through both.
TEST_F(Tables, SquareBehind)
{
    // Each row gives the viewing square, the square looked past, the occupancy and the expected
    // square or -1. The -1 rows cover an occupied square off the line (d5 seen from e1 through
    // e4), two squares on no common line (e1 and f3), a square seen from itself, and a blocker
    // between rather than beyond (a2 for a1 and a8).
    const struct {
        const char* from;
        const char* square;
        u64 occupancy;
        int behind;
    } cases[] = {
        {"e1", "e4", Squares({"e7", "e8"}), SquareFromName("e7")},
        {"e8", "e4", Squares({"e2", "e1"}), SquareFromName("e2")},
        {"a4", "d4", Squares({"h4"}), SquareFromName("h4")},
        {"h4", "d4", Squares({"b4", "a4"}), SquareFromName("b4")},
        {"a1", "c3", Squares({"h8", "f6"}), SquareFromName("f6")},
        {"h8", "c3", Squares({"b2", "a1"}), SquareFromName("b2")},
        {"h1", "f3", Squares({"a8"}), SquareFromName("a8")},
        {"a8", "c6", Squares({"g2"}), SquareFromName("g2")},
        {"e1", "e4", Squares({"d5"}), -1},
        {"e1", "f3", Squares({"g5", "h7"}), -1},
        {"e4", "e4", Squares({"e5"}), -1},
        {"a1", "a8", Squares({"a2"}), -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SquareBehind(SquareFromName(c.from), SquareFromName(c.square), c.occupancy), c.behind)
            << c.from << " " << c.square;
}

TEST_F(Tables, LinesBetweenSquares)
{
    // BetweenMask leaves out both ends and is empty for squares that share no line, like a1 and
    // b3, or that touch, like e4 and e5.
    EXPECT_EQ(BetweenMask[A1][H8], Squares({"b2", "c3", "d4", "e5", "f6", "g7"}));
    EXPECT_EQ(BetweenMask[A1][B3], 0u);
    EXPECT_EQ(BetweenMask[E4][E5], 0u);
    // For squares on no common line, RayTo holds just the target square.
    EXPECT_EQ(RayTo[A1][B3], Squares({"b3"}));
    // Direction codes seen from e4 as the rows fix them: 0 south, 1 west, 2 east, 3 north, 4
    // south-west, 5 south-east, 6 north-west, 7 north-east, and -1 for a square off every line or
    // the square itself.
    const struct {
        const char* to;
        int direction;
    } directions[] = {{"e8", 3}, {"a4", 1}, {"h7", 7}, {"b7", 6}, {"f6", -1}, {"e1", 0}, {"h4", 2},
                      {"b1", 4}, {"h1", 5}, {"e4", -1}};
    for (const auto& d : directions)
        EXPECT_EQ(DirectionTable[E4][SquareFromName(d.to)], d.direction) << d.to;
    // A total of 8 fits each direction having one opposite, counted once from each side; the spot
    // checks pair 0 with 3 and 5 with 6, while 4 and 5 are not opposite.
    int opposite = 0;
    for (int a = 0; a < 8; ++a)
        for (int b = 0; b < 8; ++b)
            opposite += OppositeDirection[a][b];
    EXPECT_EQ(opposite, 8);
    EXPECT_EQ(OppositeDirection[0][3], 1);
    EXPECT_EQ(OppositeDirection[5][6], 1);
    EXPECT_EQ(OppositeDirection[4][5], 0);
}

TEST_F(Tables, StepAttacksDoNotWrap)
{
    EXPECT_EQ(KnightAttacks[A1], Squares({"b3", "c2"}));
    EXPECT_EQ(KnightAttacks[H8], Squares({"f7", "g6"}));
    EXPECT_EQ(KingAttacks[H1], Squares({"g1", "g2", "h2"}));
    EXPECT_EQ(WhitePawnAttacks[A2], Squares({"b3"}));
    EXPECT_EQ(BlackPawnAttacks[H7], Squares({"g6"}));
    // Indices 0 to 7 and 56 to 63 are ranks 1 and 8, where the pawn attack masks are empty for
    // both colours.
    for (int file = 0; file < 8; ++file) {
        EXPECT_EQ(WhitePawnAttacks[file], 0u);
        EXPECT_EQ(WhitePawnAttacks[56 + file], 0u);
        EXPECT_EQ(BlackPawnAttacks[file], 0u);
        EXPECT_EQ(BlackPawnAttacks[56 + file], 0u);
    }
}

TEST_F(Tables, PawnGeometry)
{
    // A pawn on its start rank counts the same as one a rank ahead because of the double step: e2
    // and e3 both need 5 moves for White.
    EXPECT_EQ(PawnMovesToPromote[White][E2], 5);
    EXPECT_EQ(PawnMovesToPromote[White][E3], 5);
    EXPECT_EQ(PawnMovesToPromote[White][E7], 1);
    EXPECT_EQ(PawnMovesToPromote[Black][E7], 5);
    EXPECT_EQ(PawnMovesToPromote[Black][E6], 5);
    EXPECT_EQ(PawnMovesToPromote[Black][E2], 1);
    EXPECT_EQ(PromotionSquare[White][C3], C8);
    EXPECT_EQ(PromotionSquare[Black][C3], C1);
    // The squares ahead on its own and both adjacent files; nothing is left from the last rank.
    EXPECT_EQ(PassedPawnMask[White][E6], Squares({"d7", "e7", "f7", "d8", "e8", "f8"}));
    EXPECT_EQ(PassedPawnMask[White][E8], 0u);
    EXPECT_EQ(PassedPawnMask[Black][A3], Squares({"a2", "b2", "a1", "b1"}));
    EXPECT_EQ(FrontSpan[Black][D3], Squares({"d2", "d1"}));
    EXPECT_EQ(AdjacentFilesMask[A5], FileMask[1]);
    EXPECT_EQ(SideNeighbourMask[H5], Squares({"g5"}));
    // Built from the side neighbours, so they are part of it.
    EXPECT_EQ(PassedOrSideMask[White][E6], PassedPawnMask[White][E6] | Squares({"d6", "f6"}));
    // The squares from which an enemy pawn hits the square in front: for e4 the stop square e5 is
    // hit from d6 and f6. For White on e6 the stop square e7 could only be hit from rank 8, so the
    // mask is empty.
    EXPECT_EQ(StopAttackMask[White][E4], Squares({"d6", "f6"}));
    EXPECT_EQ(StopAttackMask[White][E6], 0u);
    EXPECT_EQ(StopAttackMask[Black][A5], Squares({"b3"}));
    EXPECT_EQ(StopAttackMask[Black][E3], 0u);
}

TEST_F(Tables, CastlingMasks)
{
    EXPECT_EQ(CastlingMaskTable[E1] & CastlingMaskTable[H8], 0x1F);
    EXPECT_EQ(CastlingMaskTable[A1], 0xBF);
    EXPECT_EQ(CastlingMaskTable[E8], 0xCF);
    // d4 holds no king or rook at the start and carries the all-ones byte, which leaves any value
    // unchanged under AND.
    EXPECT_EQ(CastlingMaskTable[D4], 0xFF);
}

TEST_F(Tables, PieceSquareTablesMirrorAndDeltas)
{
    // Black's table is White's mirrored by rank: d7 for Black equals d2 for White.
    EXPECT_EQ(PieceSquareTable[White][Pawn][D2], -20);
    EXPECT_EQ(PieceSquareTable[Black][Pawn][D7], -20);
    EXPECT_EQ(PieceSquareTable[White][Rook][D1], 5);
    EXPECT_EQ(PieceSquareTable[White][Queen][A4], 0);
    EXPECT_EQ(PieceSquareTable[White][Queen][H4], -5);
    // The delta table takes colour × 8 + type and gives the value at the target minus the value at
    // the source: a knight from g1 to f3 gains 10 − (−40) = 50.
    EXPECT_EQ(PieceSquareDelta[White * 8 + Knight][G1][F3], 10 - (-40));
    EXPECT_EQ(PieceSquareDelta[Black * 8 + Pawn][E7][E5], 20 - (-20));
    EXPECT_EQ(PieceSquareDelta[White * 8 + King][E1][G1], 0);
    // SquareColour is 0 on a1 and h8 and 1 on h1, and a1 is in DarkSquares, so 0 marks a dark
    // square.
    EXPECT_EQ(SquareColour[A1], 0);
    EXPECT_EQ(SquareColour[H1], 1);
    EXPECT_EQ(SquareColour[H8], 0);
    EXPECT_EQ(DarkSquares & (1ULL << A1), 1ULL);
}

TEST_F(Tables, ZobristKeysAreDistinctAndNonZero)
{
    // 2 colours × 6 types × 64 squares give 768 piece keys, 769 with the side key, and the set
    // keeps only distinct values. A total of 1025 therefore also needs every state key to differ
    // from all other keys.
    std::set<u64> keys;
    for (int colour = 0; colour < 2; ++colour)
        for (int type = 0; type < 6; ++type)
            for (int square = 0; square < 64; ++square)
                keys.insert(ZobristPieceKeys[colour][type][square]);
    for (u64 key : ZobristStateKeys)
        keys.insert(key);
    keys.insert(ZobristSideKey);
    EXPECT_EQ(keys.size(), 1025u);
    EXPECT_EQ(keys.count(0), 0u);
}

}  // namespace
