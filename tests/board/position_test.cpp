/*
 * Checks the incremental counters of a position and keeps them in step with the board. It covers
 * the start values of material, piece counts, phase, flags, king squares and the hash key (rebuilt
 * here from scratch), and what flag changes, piece placement and copying must leave unchanged.
 */
#include <memory>

#include <gtest/gtest.h>

#include "core/board/makemove.h"
#include "core/board/verify.h"
#include "tests/support/fixtures.h"

namespace {

TEST(Position, InitialPositionCounters)
{
    auto p = InitialPosition();
    for (int colour = 0; colour < 2; ++colour) {
        EXPECT_EQ(p->material[colour], 23900);
        EXPECT_EQ(p->minorCount[colour], 4);
        EXPECT_EQ(p->majorCount[colour], 4);
        EXPECT_EQ(p->phase[colour], 31);
    }
    EXPECT_EQ(p->flags, 0xF0u);
    EXPECT_EQ(p->ply, 0);
    EXPECT_EQ(p->contemptPly, 80);
    EXPECT_EQ(p->whiteKingSq, E1);
    EXPECT_EQ(p->blackKingSq, E8);
    EXPECT_EQ(p->keyHistory[0], p->hashKey);
    // The key is rebuilt by hand: side key, the state key of the start flags and state key 0, then
    // one piece key per occupied square, with a positive board value as White and its magnitude
    // minus one as the type index.
    u64 key = ZobristSideKey ^ ZobristStateKeys[0xF0] ^ ZobristStateKeys[0];
    for (int square = 0; square < 64; ++square) {
        const int piece = p->board[square];
        if (piece)
            key ^= ZobristPieceKeys[piece > 0 ? White : Black][(piece > 0 ? piece : -piece) - 1][square];
    }
    EXPECT_EQ(p->hashKey, key);
    EXPECT_TRUE(VerifyPosition(*p));
}

TEST(Position, PlacementOperations)
{
    auto p = InitialPosition();
    const u64 key = p->hashKey;
    SetPositionFlags(*p, p->flags);
    EXPECT_EQ(p->hashKey, key);
    // The flags are changed twice and then set back to their start value, and the key must match
    // again, so it may depend only on the current flags, not on the path taken.
    SetPositionFlags(*p, 0x3C);
    SetPositionFlags(*p, 0x05);
    SetPositionFlags(*p, 0xF0);
    EXPECT_EQ(p->hashKey, key);

    auto before = std::make_unique<CPosition>(*p);
    // Putting an empty value on an empty square must leave every field as it was.
    PutPiece(*p, E4, 0);
    EXPECT_TRUE(SamePosition(*p, *before));

    const i32 pst = p->pstSum[White];
    MovePiece(*p, G1, F3);
    EXPECT_EQ(p->material[White], 23900);
    EXPECT_EQ(p->minorCount[White], 4);
    EXPECT_EQ(p->phase[White], 31);
    EXPECT_EQ(p->pstSum[White], pst + PieceSquareTable[White][Knight][F3] - PieceSquareTable[White][Knight][G1]);

    RemovePiece(*p, E8);
    EXPECT_EQ(p->blackKingSq, -1);
    // Removing the black king drops Black's material from 23900 to 3900, so the king counts 20000,
    // and its square becomes -1.
    EXPECT_EQ(p->material[Black], 3900);
    EXPECT_EQ(p->board[E8], 0);
}

TEST(Position, CopyTakesTheUsedHistoryAndClearsContempt)
{
    auto p = InitialPosition();
    PlayMoves(*p, "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4");
    ASSERT_EQ(p->ply, 7);
    auto copy = std::make_unique<CPosition>();
    SetEmptyPosition(*copy);
    CopyPosition(*copy, *p);
    // The copy comes out with contemptPly 0; it is set to the source's value only so SamePosition
    // can compare everything else.
    EXPECT_EQ(copy->contemptPly, 0);
    copy->contemptPly = p->contemptPly;
    EXPECT_TRUE(SamePosition(*copy, *p));
    EXPECT_TRUE(VerifyPosition(*copy));
}

}  // namespace
