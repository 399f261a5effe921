// The evaluation driver and its endgame knowledge, with values worked out by hand, and the lazy
// cut with its margins.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/eval/eval_endgame.h"
#include "core/eval/eval_king.h"
#include "core/eval/evaluate.h"
#include "core/eval/pawn_hash.h"
#include "tests/support/evaluation.h"
#include "tests/support/fixtures.h"
#include "tests/support/perft.h"
#include "tests/support/perft_positions.h"

namespace {

constexpr i32 FullAlpha = -30000;
constexpr i32 FullBeta = 30000;

std::unique_ptr<CPosition> Fresh(const char* fen)
{
    EnsureEvaluation();
    return PositionFromFen(fen);
}

i32 EvaluateFresh(const char* fen, i32 ply = -1)
{
    auto p = Fresh(fen);
    return Evaluate(*p, FullAlpha, FullBeta, ply);
}

TEST(Evaluate, StartPositionKeepsOnlyTheRootSideTerm)
{
    // Everything else cancels; the root side keeps its queen with all sixteen pawns: +20 for it.
    const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
    EXPECT_EQ(EvaluateFresh(start, 0), 20);
    EXPECT_EQ(EvaluateFresh(start, 2), 20);
    EXPECT_EQ(EvaluateFresh(start, 1), -20);
    EXPECT_EQ(EvaluateFresh(start, -1), -20);
}

TEST(Evaluate, RootSideTable)
{
    struct Case {
        const char* fen;
        i32 ply;
        i32 expected;  // White's point of view
    };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 0, 20},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", -1, -20},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNB1KBNR w KQkq -", 0, -30 + 20},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNB1KBNR w KQkq -", 1, -20},
        {"rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -", 0, 30 - 20},
        {"rnb1kbnr/ppppppp1/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -", 0, 30},
        {"rnb1kbnr/ppppppp1/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -", -1, 0},
    };
    for (const Case& c : cases) {
        auto p = Fresh(c.fen);
        EXPECT_EQ(EvalRootSide(*p, c.ply), c.expected) << c.fen << " ply " << c.ply;
    }
}

TEST(Evaluate, EndgameFlag)
{
    struct Case {
        const char* fen;
        i32 endgame;
    };
    const Case cases[] = {
        {"rn2k3/pppp4/8/8/8/8/PPPP4/RN2K3 w - -", 1},  // rook and knight each (8), queens off
        {"rn2k3/8/8/8/8/8/8/QB2K3 w - -", 1},          // queen and bishop (12) against rook and knight
        {"rb2k3/8/8/8/8/8/8/QR2K3 w - -", 0},          // queen and rook (14) with a queen on the board
        {"r1b1k1nr/8/8/8/8/8/8/R1B1K1NR w - -", 1},    // 16 each, queens off
        {"r1b1k1nr/8/8/8/8/8/8/RNB1KBN1 w - -", 0},    // 17 against 16, queens off
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 0},
    };
    for (const Case& c : cases) {
        auto p = Fresh(c.fen);
        Evaluate(*p, FullAlpha, FullBeta, -1);
        EXPECT_EQ(p->endgame, c.endgame) << c.fen;
        // The search's endgame test is the same rule.
        EXPECT_EQ(EndgameLike(*p), c.endgame == 1) << c.fen;
    }
}

TEST(Evaluate, BareKingStalemate)
{
    struct Case {
        const char* fen;
        bool stalemate;
        const char* why;
    };
    const Case cases[] = {
        {"k7/8/1Q6/8/8/8/8/K7 b - -", true, "every square next to a8 covered"},
        {"k7/8/8/8/8/8/8/RR5K b - -", true, "covered and in check: not tested"},
        {"k7/8/8/8/8/6q1/8/7K w - -", true, "White's bare king"},
        {"k7/8/8/8/8/8/8/1R5K b - -", false, "a7 is free"},
        {"1k5R/8/1K6/8/8/8/8/8 b - -", false, "a8 behind the king on the rook's line counts as free"},
        {"k7/8/1Q6/8/8/8/8/K7 w - -", false, "White is not bare"},
    };
    for (const Case& c : cases) {
        auto p = Fresh(c.fen);
        EXPECT_EQ(BareKingStalemate(*p), c.stalemate) << c.why;
        const i32 score = Evaluate(*p, FullAlpha, FullBeta, -1);
        EXPECT_EQ(p->endgame, 1) << c.why;
        if (c.stalemate)
            EXPECT_EQ(score, 0) << c.why;
        else
            EXPECT_NE(score, 0) << c.why;
    }
}

TEST(Evaluate, WinnableSides)
{
    struct Case {
        const char* fen;
        i32 winnable;
        const char* why;
    };
    const Case cases[] = {
        {"2b1k3/8/8/8/8/8/8/R3K3 w - -", 2, "rook against bishop: White cannot win"},
        {"r3k3/8/8/8/8/8/8/2B1K3 b - -", 1, "the same for Black"},
        {"rb2k3/8/8/8/8/8/8/Q3K3 w - -", 2, "queen against rook and bishop"},
        {"2b1k3/8/8/8/8/8/P7/R3K3 w - -", 3, "the stronger side has a pawn"},
        {"4k3/8/8/3n4/8/8/8/2B1KB2 w - -", 3, "two bishops against a knight stay winnable"},
        {"4k3/8/8/3b4/8/8/8/2N1KB2 w - -", 2, "bishop and knight against a bishop"},
        {"4k3/8/8/8/8/8/8/1N1K1N2 w - -", 0, "two knights"},
        {"4k3/8/8/8/8/8/8/2B1KB2 w - -", 1, "two bishops win, the bare king does not"},
        {"4k3/4p3/8/8/8/8/4P3/4K3 w - -", 3, "pawns off the edge on both sides"},
        {"k7/8/8/8/8/8/P7/K7 w - -", 0, "the defending king holds the corner"},
        // Rook-pawn race, a-pawn a5: the defender on d6 is 3 from a8, the White king 4, the pawn 3.
        {"8/8/3k4/P7/2K5/8/8/8 w - -", 1, "White to move wins the race"},
        {"8/8/3k4/P7/2K5/8/8/8 b - -", 0, "Black to move reaches the corner"},
        {"8/8/8/2k5/p7/3K4/8/8 b - -", 2, "Black's race is the exact mirror"},
        {"8/8/8/2k5/p7/3K4/8/8 w - -", 0, "Black's race, White to move"},
        {"7k/8/8/8/8/8/7P/2B1K3 w - -", 1, "bishop of the corner's colour wins"},
        {"7k/8/8/8/8/8/7P/4KB2 w - -", 0, "wrong bishop: the king in the corner draws"},
    };
    for (const Case& c : cases) {
        auto p = Fresh(c.fen);
        EXPECT_EQ(WinnableSides(*p), c.winnable) << c.why;
    }
}

TEST(Evaluate, MatingTerm)
{
    struct Case {
        const char* fen;
        i32 expected;
        const char* why;
    };
    const Case cases[] = {
        {"8/8/8/8/4N3/8/2K5/k1B5 b - -", 100, "bare king in the bishop's corner, kings 2 apart"},
        {"8/8/8/8/4N3/8/3K4/k1B5 b - -", 100 - 15, "kings 3 apart"},
        {"8/8/8/8/4N3/8/5K2/2B4k b - -", 30, "the other corner"},
        {"K1b5/8/2k5/8/4n3/8/8/8 w - -", -100, "Black's bishop and knight"},
        {"8/8/8/4k3/8/8/8/R3K3 w - -", -30 + 40, "rook: edge table, kings 4 apart"},
        {"4k3/8/8/8/8/8/8/R3K2r w - -", 0, "equal material"},
    };
    for (const Case& c : cases) {
        auto p = Fresh(c.fen);
        EXPECT_EQ(MatingTerm(*p), c.expected) << c.why;
    }
    // Kings side by side only in a set-up that no game reaches: +15.
    EnsureEvaluation();
    auto p = std::make_unique<CPosition>();
    SetEmptyPosition(*p);
    const int placements[][2] = {{A1, -King}, {B2, King}, {C1, Bishop}, {E4, Knight}};
    for (const auto& placement : placements) {
        p->board[placement[0]] = placement[1];
        PutPiece(*p, placement[0], placement[1]);
    }
    EXPECT_EQ(MatingTerm(*p), 100 + 15);
}

TEST(Evaluate, DriverTermsByHand)
{
    struct Case {
        const char* fen;
        i32 expected;
        const char* why;
    };
    const Case cases[] = {
        // Material 600, knights b1 -40 and f1 -30, kings d1/e8 -30 each: (530 + 0) >> 3.
        {"4k3/8/8/8/8/8/8/1N1K1N2 w - -", 66, "two knights: nobody can win"},
        {"4k3/8/8/8/8/8/8/1N1K1N2 b - -", -66, "the same for Black to move"},
        // Material 200, bishop c8 -10 for Black, imbalance +30, mating term 15: 255 >> 3 = 31; for
        // the twin -255 >> 3 = -32, the one-point difference of the shift.
        {"2b1k3/8/8/8/8/8/8/R3K3 w - -", 31, "rook against bishop"},
        {"r3k3/8/8/8/8/8/8/2B1K3 b - -", 32, "its twin"},
        // Everything cancels but the kings (queen-side table e3 -10 against e8 -30): 20, halved
        // with bishops of opposite colours.
        {"2b1k3/8/8/3p4/3P4/4K3/8/2B5 w - -", 10, "opposite bishops"},
        {"4kb2/8/8/3p4/3P4/4K3/8/2B5 w - -", 20, "bishops of one colour"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EvaluateFresh(c.fen), c.expected) << c.why;
}

TEST(Evaluate, CannotWinScalingWithPawnsOnTheBoard)
{
    struct Case {
        const char* fen;
        i32 winnable;
        i32 expected;  // for the side to move
        const char* why;
    };
    const Case cases[] = {
        // The wrong bishop: WinnableSides gives 0, so step 3 returns before any pawn term. Material
        // 400, bishop f1 -10, pawn h2 +5; kings on the king-side tables (pawns only on e-h), e1 -30
        // against h8 -30: (395 + 0) >> 3.
        {"7k/8/8/8/8/8/7P/4KB2 w - -", 0, 49, "wrong bishop"},
        {"7k/8/8/8/8/8/7P/4KB2 b - -", 0, -49, "wrong bishop, the bare king to move"},
        // The White king on f3 instead: +30 on the king-side table, (395 + 60) >> 3.
        {"7k/8/8/8/8/5K2/7P/5B2 w - -", 0, 56, "wrong bishop, the king up"},
        // A knight against a pawn: White has no pawn and one minor more, so only Black can win and
        // the full evaluation is scaled at the end. Material 200; knight g1 -40, pawn h7 +5 for
        // Black: base 155. A minor more +120. Black's passed h7 on its relative rank 1: -8 (no
        // penalties in the endgame). Knight g1: 3 free squares +3. Black has no bishop and a pawn
        // on a light square: +4. King placement (king-side tables) e4 +30 against e8 -30: +60.
        // 155 + 120 - 8 + 3 + 4 + 60 = 334, then (334 + 60) >> 3 = 49: the king placement counts
        // twice.
        {"4k3/7p/8/8/4K3/8/8/6N1 w - -", 2, 49, "knight against a pawn"},
        {"4k3/7p/8/8/4K3/8/8/6N1 b - -", 2, -49, "the same, Black to move"},
        // Its colour-flipped twin: -334 for White, and (-334 - 60) >> 3 = -50, the shift rounding
        // toward minus infinity: +50 for Black to move.
        {"6n1/8/8/4k3/8/8/7P/4K3 b - -", 1, 50, "the twin"},
        {"6n1/8/8/4k3/8/8/7P/4K3 w - -", 1, -50, "the twin, White to move"},
    };
    for (const Case& c : cases) {
        auto p = Fresh(c.fen);
        EXPECT_EQ(Evaluate(*p, FullAlpha, FullBeta, -1), c.expected) << c.why;
        EXPECT_EQ(p->endgame, 1) << c.why;
        EXPECT_EQ(p->winnable, c.winnable) << c.why;
    }
}

TEST(Evaluate, KingAttackWeightsOfUnequalSums)
{
    // White Kc1 Qf4 Rg1 Pa2 against Kh8 Qa8 Ph7, White to move; not an endgame (White's phase 14
    // with queens on), the full window: no lazy cut.
    //   material 500; pst queen f4 +5, rook g1 0, pawn a2 +5, queen a8 -20, pawn h7 +5: base 525
    //   majors 3 against 2, minors equal                                             +120
    //   pawns: a2 and h7 each passed and isolated (-20 +20), rank bonuses 8 - 8          0
    //   development: each queen off its home square (-12 +12)                            0
    //   king safety: White 0 (no pressure on c1); Black +7 (two heavy pieces, h7 before
    //     its king), -10 (h7 next to it), +5 (pressure 1: the rook's file hits g7; g8 is
    //     covered by the queen on a8) = 2, -30 against White's part below 35 = -28, and
    //     +30 for White's queen                                                          +2
    //   bishops: Black counts its light-squared pawn h7                                 +4
    //   rook g1: open file +12; tropism 3 (file distance 1)                            +12
    //   queen f4: 8 free squares +16, tropism 3 (file distance 2); queen a8: 3 free
    //     squares -6, tropism 3 (file distance 2 to c1)                                 +10
    //   root side (ply -1: Black) with its queen                                         0
    //   king attack: weight of 6 = 30 against weight of 3 = 9                           +21
    // 525 + 120 + 2 + 4 + 12 + 10 + 21 = 694.
    auto p = Fresh("q6k/7p/8/8/5Q2/8/P7/2K3R1 w - -");
    EXPECT_EQ(Evaluate(*p, FullAlpha, FullBeta, -1), 694);
    EXPECT_EQ(p->endgame, 0);
    EXPECT_EQ(p->kingAttack[White], 6);
    EXPECT_EQ(p->kingAttack[Black], 3);
}

TEST(Evaluate, MaterialImbalance)
{
    struct Case {
        const char* fen;
        i32 expected;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - -", 0},
        {"r3k2r/8/8/8/8/8/8/3QK3 w - -", 60},     // equal majors, only White has a queen
        {"4k3/8/8/8/8/8/8/R3K3 w - -", 120},      // a major more, minors equal (before the rook rules)
        {"4k3/8/8/8/8/8/8/3QK3 w - -", 120},      // queen against nothing: majors differ by 2
        {"4k3/8/8/8/8/8/8/N3K3 w - -", 120},      // a minor more
        {"2b1k3/8/8/8/8/8/8/4K3 w - -", -120},
        {"2b1k3/8/8/8/8/8/8/R3K3 w - -", 30},     // rook against a minor
        {"1nb1k3/8/8/8/8/8/8/R3K3 w - -", -120},  // rook against two minors
        {"3qk3/8/8/8/8/8/8/RB2K3 w - -", -30},    // Black: queen against rook and bishop
        {"3nk3/8/8/8/8/8/8/3QK3 w - -", 0},       // queen against a knight: no case fits
    };
    for (const Case& c : cases) {
        auto p = Fresh(c.fen);
        EXPECT_EQ(MaterialImbalance(*p), c.expected) << c.fen;
    }
}

TEST(Evaluate, TrappedBishops)
{
    struct Case {
        const char* fen;
        i32 expected;
    };
    const Case cases[] = {
        {"4k3/B7/1p6/8/8/8/8/4K3 w - -", -175},   // even though it can step back
        {"4k3/B6B/1p4p1/8/8/8/8/4K3 w - -", -175}, // counted once
        {"4k3/7B/6p1/8/8/8/8/4K3 w - -", -175},
        {"4k3/8/8/8/8/1P6/b7/4K3 w - -", 175},
        {"4k3/8/8/8/8/6P1/7b/4K3 w - -", 175},
        {"4k3/B7/2p5/8/8/8/8/4K3 w - -", 0},
    };
    for (const Case& c : cases) {
        auto p = Fresh(c.fen);
        EXPECT_EQ(TrappedBishops(*p), c.expected) << c.fen;
    }
}

TEST(Evaluate, DevelopmentOnlyInTheFirstFortyTwoPlies)
{
    // White's early queen costs 12 net; from Black's point of view the score drops by 12 once the
    // position's ply count halved reaches 21.
    auto p = Fresh("rnbqkbnr/pppp1ppp/8/4p2Q/4P3/8/PPPP1PPP/RNB1KBNR b KQkq -");
    p->ply = 41;
    const i32 early = Evaluate(*p, FullAlpha, FullBeta, -1);
    p->ply = 42;
    const i32 late = Evaluate(*p, FullAlpha, FullBeta, -1);
    EXPECT_EQ(early - late, 12);
}

TEST(Evaluate, KingAttackIsClearedOnEveryCall)
{
    // Endgame: the piece terms still sum tropism (rook d1: file distance 1 to e8 gives 3).
    auto p = Fresh("4k3/8/8/8/8/8/P7/3RK3 w - -");
    p->kingAttack[White] = 77;
    p->kingAttack[Black] = 99;
    Evaluate(*p, FullAlpha, FullBeta, -1);
    EXPECT_EQ(p->endgame, 1);
    EXPECT_EQ(p->kingAttack[White], 3);
    EXPECT_EQ(p->kingAttack[Black], 0);
    // A lazily cut call leaves nothing behind either.
    auto q = Fresh("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -");
    q->kingAttack[White] = q->kingAttack[Black] = 55;
    LazyMargin = 0;
    Evaluate(*q, 20000, 20001, 0);
    EXPECT_EQ(q->kingAttack[White], 0);
    EXPECT_EQ(q->kingAttack[Black], 0);
}

TEST(Evaluate, KingDangerBeyondItsTable)
{
    // King-zone pressure 27 against the White king (hand-counted, x-rays included): the danger
    // table's last entry, 1000. White: open file -30, centre -10; Black's queens gain 30.
    auto p = Fresh("8/2brqqb1/2qqqqq1/8/4K3/8/8/7k w - -");
    EXPECT_EQ(KingZonePressureWhite(*p), 27);
    EXPECT_EQ(EvalKingSafety(*p), -30 - 1000 - 10 - 30);
    // Through the driver as well, where the sanitizer tree checks every table read.
    EXPECT_LT(Evaluate(*p, FullAlpha, FullBeta, -1), -6000);
}

TEST(LazyCut, PawnlessPositionsNeverCutNorMoveTheMargins)
{
    auto p = Fresh("4k3/8/8/8/8/8/8/R3K2N w - -");
    const i32 full = Evaluate(*p, FullAlpha, FullBeta, -1);
    LazyMargin = 0;
    DeltaMargin = 0;
    EXPECT_EQ(Evaluate(*p, full + 500, full + 501, -1), full);
    EXPECT_EQ(Evaluate(*p, full - 501, full - 500, -1), full);
    EXPECT_EQ(LazyMargin, 0);
    EXPECT_EQ(DeltaMargin, 0);
}

// The score at step 10 (before the piece terms), read through a cut with margin 0.
i32 LazyScore(CPosition& p)
{
    LazyMargin = 0;
    const i32 low = Evaluate(p, FullAlpha, FullAlpha + 1, -1);
    LazyMargin = 0;
    const i32 high = Evaluate(p, FullBeta - 1, FullBeta, -1);
    EXPECT_EQ(low, high);
    return low;
}

TEST(LazyCut, CutsReturnTheLazyScoreShiftedByTheMargin)
{
    const char* fens[] = {
        "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 b - -",
    };
    for (const char* fen : fens) {
        auto p = Fresh(fen);
        const i32 full = Evaluate(*p, FullAlpha, FullBeta, -1);
        ASSERT_EQ(p->winnable, 3);
        const i32 s = LazyScore(*p);
        EXPECT_NE(s, full) << fen << ": the piece terms count here";
        LazyMargin = 50;
        EXPECT_EQ(Evaluate(*p, s - 60, s - 50, -1), s - 50) << fen;
        LazyMargin = 50;
        EXPECT_EQ(Evaluate(*p, s + 50, s + 60, -1), s + 50) << fen;
        // Inside the margin no cut: the full score.
        LazyMargin = 50;
        EXPECT_EQ(Evaluate(*p, s - 49, s + 49, -1), full) << fen;
        // A full window never cuts, whatever the margin.
        LazyMargin = 0;
        EXPECT_EQ(Evaluate(*p, FullAlpha, FullBeta, -1), full) << fen;
    }
}

TEST(LazyCut, AfterAFullCallTheBoundsLieOnTheCorrectSide)
{
    EnsureEvaluation();
    int cuts = 0;
    int failures = 0;
    for (const char* fen : PerftPositionFens) {
        auto root = PositionFromFen(fen);
        VisitTree(*root, 2, [&](CPosition& p, int depth) {
            ResetEvaluationTables();
            const i32 full = Evaluate(p, FullAlpha, FullBeta, depth);
            const i32 windows[][2] = {{full - 300, full - 200}, {full + 200, full + 300}, {full - 1, full + 1},
                                      {full - 2, full - 1},     {full + 1, full + 2},     {full - 50, full + 50}};
            for (const auto& w : windows) {
                const i32 r = Evaluate(p, w[0], w[1], depth);
                const bool correct = r >= w[1] ? r <= full : r <= w[0] ? r >= full : r == full;
                cuts += r != full;
                if (!correct && ++failures <= 10)
                    ADD_FAILURE() << fen << " depth " << depth << ": window " << w[0] << ".." << w[1]
                                  << " gave " << r << ", full score " << full;
            }
        });
    }
    EXPECT_EQ(failures, 0);
    EXPECT_GT(cuts, 0);
}

TEST(Margins, GrowAndReset)
{
    // The piece terms of this position are not zero, so a margin of 0 grows.
    auto p = Fresh("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
    const i32 s = LazyScore(*p);
    LazyMargin = 0;
    DeltaMargin = 0;
    const i32 full = Evaluate(*p, FullAlpha, FullBeta, -1);
    EXPECT_EQ(LazyMargin, std::abs(full - s));
    EXPECT_GT(DeltaMargin, 0);
    // A smaller gap never shrinks it.
    LazyMargin = 5000;
    Evaluate(*p, FullAlpha, FullBeta, -1);
    EXPECT_EQ(LazyMargin, 5000);
    ResetEvaluationTables();
    EXPECT_EQ(LazyMargin, 100);
    EXPECT_EQ(DeltaMargin, 100);
    EXPECT_EQ(PawnHash.probes, 0);
    EXPECT_EQ(PawnHash.hits, 0);
}

}  // namespace
