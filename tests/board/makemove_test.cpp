/*
 * Tests making and unmaking moves and null moves: each move is made, its effect on flags, board,
 * ply and history checked, then undone, and the position must equal a copy taken before.
 * IsRepetition is tested on move lists played from the initial position, including a null move in
 * between.
 */
#include <memory>

#include <gtest/gtest.h>

#include "core/board/makemove.h"
#include "core/board/verify.h"
#include "tests/support/fixtures.h"

namespace {

TEST(MakeMove, DoublePawnStepSetsEnPassantAndHistory)
{
    auto p = InitialPosition();
    // A full copy taken before the move; SamePosition compares the undone position with it.
    auto before = std::make_unique<CPosition>(*p);
    const CMove move = LegalMove(*p, "e2e4");
    // MakeMove returns the flags word as it was before the move, and UnmakeMove needs it back to
    // restore the rights.
    const u32 old = MakeMove(*p, move);
    EXPECT_EQ(old, 0xF0u);
    // The new word carries what the double step adds; the old one is kept in flagsHistory.
    EXPECT_EQ(p->flags, 0xFCu);
    EXPECT_EQ(p->whiteToMove, 0);
    EXPECT_EQ(p->ply, 1);
    // History slots are indexed by the ply before the move: the first move goes to slot 0.
    EXPECT_EQ(p->moveHistory[0], move);
    EXPECT_EQ(p->flagsHistory[0], 0xF0u);
    EXPECT_TRUE(VerifyPosition(*p));
    UnmakeMove(*p, move, old);
    EXPECT_TRUE(SamePosition(*p, *before));
}

TEST(MakeMove, Repetition)
{
    const struct {
        const char* moves;
        bool repeated;
    } cases[] = {
        {"g1f3 g8f6 f3g1 f6g8", true},
        {"g1f3 g8f6 f3g1", false},
        // The position after e7e5 had the en-passant bits in its key.
        {"e2e4 e7e5 g1f3 g8f6 f3g1 f6g8", false},
        {"e2e4 e7e5 g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8", true},
        // Captures before the repeated position do not matter.
        {"e2e4 d7d5 e4d5 d8d5 b1c3 d5d8 c3b1 d8d5", true},
    };
    // g1f3 g8f6 f3g1 f6g8 returns to the start with White to move; after three plies Black is to
    // move, so the same placement does not count.
    for (const auto& c : cases) {
        auto p = InitialPosition();
        PlayMoves(*p, c.moves);
        EXPECT_EQ(IsRepetition(*p), c.repeated) << c.moves;
    }
}

TEST(MakeMove, NullMoveEndsTheRepetitionScan)
{
    auto p = InitialPosition();
    PlayMoves(*p, "g1f3");
    MakeNullMove(*p);
    PlayMoves(*p, "f3g1");
    MakeNullMove(*p);
    // The key after g1f3, null, f3g1, null equals the start key, yet no repetition is found: the
    // scan stops at a null move.
    EXPECT_EQ(p->keyHistory[p->ply], p->keyHistory[0]);
    EXPECT_FALSE(IsRepetition(*p));
}

TEST(MakeMove, CastlingRights)
{
    // flagsAfter is the whole flags word after the move: a king move, a rook leaving its corner, a
    // rook taking the rook in the opposite corner, castling either way and a promotion capture on
    // h8 each leave a different set of rights.
    const struct {
        const char* fen;
        const char* move;
        u32 flagsAfter;
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1e2", 0x30},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "h1h5", 0x70},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "a1a8", 0xA0},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1g1", 0x30},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8c8", 0xC0},
        {"r3k2r/6P1/8/8/8/8/8/R3K2R w KQkq -", "g7h8q", 0xD0},
    };
    for (const auto& c : cases) {
        auto p = PositionFromFen(c.fen);
        auto before = std::make_unique<CPosition>(*p);
        const CMove move = LegalMove(*p, c.move);
        // LegalMove gives 0 when the text is no legal move; ASSERT ends the test there rather than
        // pass 0 to MakeMove.
        ASSERT_NE(move, 0u) << c.move;
        const u32 old = MakeMove(*p, move);
        EXPECT_EQ(p->flags, c.flagsAfter) << c.fen << " " << c.move;
        EXPECT_TRUE(VerifyPosition(*p)) << c.move;
        UnmakeMove(*p, move, old);
        EXPECT_TRUE(SamePosition(*p, *before)) << c.move;
    }
}

TEST(MakeMove, SpecialMovesPlaceAndRestorePieces)
{
    auto castle = PositionFromFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
    MakeMove(*castle, LegalMove(*castle, "e1g1"));
    // Castling moves the rook too: after e1g1 it stands on f1 and h1 is empty.
    EXPECT_EQ(castle->board[G1], King);
    EXPECT_EQ(castle->board[F1], Rook);
    EXPECT_EQ(castle->board[H1], 0);

    auto ep = PositionFromFen("4k3/8/8/3pP3/8/8/8/4K3 w - d6");
    auto before = std::make_unique<CPosition>(*ep);
    // In en passant the captured pawn stands on d5, not on the target square d6.
    const CMove capture = LegalMove(*ep, "e5d6");
    ASSERT_TRUE(IsEnPassant(capture));
    const u32 old = MakeMove(*ep, capture);
    EXPECT_EQ(ep->board[D5], 0);
    EXPECT_EQ(ep->board[D6], Pawn);
    UnmakeMove(*ep, capture, old);
    // The undo puts the black pawn, a negative type, back on d5.
    EXPECT_EQ(ep->board[D5], -Pawn);
    EXPECT_TRUE(SamePosition(*ep, *before));

    auto promote = PositionFromFen("r3k2r/6P1/8/8/8/8/8/4K3 w kq -");
    auto original = std::make_unique<CPosition>(*promote);
    // g7h8n promotes to a knight while taking the rook on h8, which also costs Black the king-side
    // right.
    const CMove takeRook = LegalMove(*promote, "g7h8n");
    const u32 flags = MakeMove(*promote, takeRook);
    EXPECT_EQ(promote->board[H8], Knight);
    EXPECT_EQ(promote->flags & FlagBlackKingSide, 0u);
    UnmakeMove(*promote, takeRook, flags);
    // The undo restores the pawn on g7, not the knight, and the captured rook on h8.
    EXPECT_EQ(promote->board[G7], Pawn);
    EXPECT_EQ(promote->board[H8], -Rook);
    EXPECT_TRUE(SamePosition(*promote, *original));
}

TEST(MakeMove, NullMoveClearsAndRestoresEnPassant)
{
    auto p = InitialPosition();
    PlayMoves(*p, "e2e4");
    auto before = std::make_unique<CPosition>(*p);
    const u32 old = MakeNullMove(*p);
    // After e2e4 the flags held en-passant bits; the null move clears them.
    EXPECT_EQ(p->flags & FlagEnPassant, 0u);
    EXPECT_EQ(p->whiteToMove, 1);
    // A null move is recorded as move 0 in its history slot, slot 1 after e2e4.
    EXPECT_EQ(p->moveHistory[1], 0u);
    EXPECT_TRUE(VerifyPosition(*p));
    UnmakeNullMove(*p, old);
    EXPECT_TRUE(SamePosition(*p, *before));
}

}  // namespace
