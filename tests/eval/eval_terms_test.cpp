// The positional terms, each on small positions whose values are worked out by hand.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/eval/eval_king.h"
#include "core/eval/eval_pawns.h"
#include "core/eval/eval_pieces.h"
#include "core/eval/pawn_hash.h"
#include "tests/support/evaluation.h"
#include "tests/support/fixtures.h"

namespace {

// A position with the endgame flag set as the driver would, the pawn sets filled.
std::unique_ptr<CPosition> Prepared(const char* fen, int endgame)
{
    EnsureEvaluation();
    auto p = PositionFromFen(fen);
    p->endgame = endgame;
    // Zeroed so that the kingAttack values checked after a piece term come only from that term and
    // not from whatever the position held before.
    p->kingAttack[White] = p->kingAttack[Black] = 0;
    // Without emptying this slot, EvalPawnStructure could reuse an entry left by an earlier case
    // with the same pawns. The first two pawn cases share a FEN but expect -20 and 0 under
    // different endgame flags.
    PawnHash.EntryFor(p->pawnKey).valid = 0;
    // The score is dropped; the call is made for the passedWhite and passedBlack sets it leaves in
    // the position, which the passed-pawn and rook terms below read.
    EvalPawnStructure(*p);
    return p;
}

// One hand-worked case: the endgame flag is taken from the case rather than derived from material,
// so one FEN can be scored in both phases. The expected value is White's terms minus Black's, as
// the negative expectations for Black's pawns show.
struct TermCase {
    const char* fen;
    int endgame;
    i32 expected;
    const char* why;
};

// Worked example for e2/e3 without the endgame flag: each pawn is isolated (20) and doubled (5),
// so 2 x 25 gives -50. With the flag set, the front pawn e3 is passed and takes no penalty,
// leaving -25 for e2 alone.
TEST(PawnStructure, HandCheckedScoresAndPassedSets)
{
    struct Case {
        TermCase term;
        u64 passedWhite;
        u64 passedBlack;
    };
    // Only the front pawn of a file enters a passed set: e3 in the doubled cases and e4 in the
    // tripled one.
    const Case cases[] = {
        {{"4k3/8/8/8/8/8/4P3/4K3 w - -", 0, -20, "lone pawn: passed and isolated"}, Squares({"e2"}), 0},
        {{"4k3/8/8/8/8/8/4P3/4K3 w - -", 1, 0, "endgame: a passed pawn takes no penalty"}, Squares({"e2"}), 0},
        {{"4k3/8/8/8/8/4P3/4P3/4K3 w - -", 0, -50, "doubled: 2 x (isolated 20 + doubled 5)"}, Squares({"e3"}), 0},
        {{"4k3/8/8/8/8/4P3/4P3/4K3 w - -", 1, -25, "endgame: only the rear pawn is penalised"}, Squares({"e3"}), 0},
        {{"4k3/8/8/8/4P3/4P3/4P3/4K3 w - -", 0, -90, "tripled: 3 x (20 + 10)"}, Squares({"e4"}), 0},
        {{"4k3/8/8/8/3PP3/8/8/4K3 w - -", 0, 4, "side by side: +2 each"}, Squares({"d4", "e4"}), 0},
        {{"4k3/8/8/8/8/3P4/2P5/4K3 w - -", 0, 3, "d3 defended by c2"}, Squares({"c2", "d3"}), 0},
        // d2 backward (c4 hits d3, no pawn beside or behind), c4 defended by b5 (-3), b5 passed.
        {{"4k3/8/8/1p6/2p1P3/8/3P4/4K3 w - -", 0, -23, "backward, defended, passed"}, Squares({"e4"}),
         Squares({"b5"})},
    };
    for (const Case& c : cases) {
        auto p = Prepared(c.term.fen, c.term.endgame);
        // Prepared has already filled this slot once, so it is emptied again; the checked call
        // then computes the score and sets itself instead of reading them back.
        PawnHash.EntryFor(p->pawnKey).valid = 0;
        EXPECT_EQ(EvalPawnStructure(*p), c.term.expected) << c.term.why;
        EXPECT_EQ(p->passedWhite, c.passedWhite) << c.term.why;
        EXPECT_EQ(p->passedBlack, c.passedBlack) << c.term.why;
    }
}

TEST(PassedPawns, HandCheckedScores)
{
    // Base 160 for a pawn on the seventh in the endgame, plus 500 when the defending king cannot
    // reach the promotion square in time. With the king on c8 the side to move decides the race:
    // with White to move e8 is reached first, and with Black to move Kd8 catches the pawn.
    const TermCase cases[] = {
        {"k7/4P3/8/8/8/8/8/4K3 w - -", 1, 160 + 500, "e7 against a far king, White to move: unstoppable"},
        {"k7/4P3/8/8/8/8/8/4K3 b - -", 1, 160 + 500, "the king is too far also with Black to move"},
        {"2k5/4P3/8/8/8/8/8/4K3 w - -", 1, 160 + 500, "king two squares from e8, White to move"},
        {"2k5/4P3/8/8/8/8/8/4K3 b - -", 1, 160, "king two squares from e8, Black to move: caught"},
        {"8/3kP3/8/8/8/8/8/4K3 w - -", 1, 160, "king beside the promotion square"},
        {"4k3/8/8/8/8/8/4p3/K7 b - -", 1, -(160 + 500), "Black's unstoppable e2 pawn"},
        {"4k3/8/3PP3/8/8/8/8/4K3 w - -", 0, 100 + 48 + 100 + 100, "connected on the sixth, squares in front free"},
        {"4k3/3n4/3PP3/8/8/8/8/4K3 w - -", 0, 100 + 48 + 100, "a piece in front of one of them"},
        {"4k3/8/8/3PK3/8/8/8/8 w - -", 1, 60 + 12, "king beside its pawn on the same rank"},
        {"4k3/8/8/3P4/4K3/8/8/8 w - -", 1, 60, "king behind its pawn: no escort"},
        {"4k3/8/8/3PK3/8/8/8/8 w - -", 0, 60, "no escort outside the endgame"},
    };
    for (const TermCase& c : cases) {
        auto p = Prepared(c.fen, c.endgame);
        EXPECT_EQ(EvalPassedPawns(*p), c.expected) << c.why;
    }
}

// The sign follows the side: the rook on h1 shut in by its king gives -30, and the mirrored h8
// rook gives +30.
TEST(Development, HandCheckedScores)
{
    const TermCase cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 0, 0, "start: the same for both"},
        // White: minors home -10, queen out -12, d2/c1 -20; Black: +10 +20.
        {"rnbqkbnr/pppp1ppp/8/4p2Q/4P3/8/PPPP1PPP/RNB1KBNR b KQkq -", 0, -42 + 30, "early queen"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNB1KBNR w KQkq -", 0, 0, "no queen is no queen sortie"},
        {"4k3/8/8/8/3P4/2N5/2P5/4K3 w - -", 0, -6, "c2, d4, knight c3 in front of the c-pawn"},
        {"4k3/8/8/8/3PP3/2N5/2P5/4K3 w - -", 0, 0, "with e4 the knight is fine"},
        {"4k3/8/8/8/8/3N4/3P4/2B1K3 w - -", 0, -10 - 20 - 12, "bishop c1 behind d2, d3 occupied"},
        {"4k3/8/8/8/8/3P4/4B3/4K3 w - -", 0, -12, "d3 pawn in front of the e2 bishop"},
        {"4k3/8/8/8/8/4P3/3B4/4K3 w - -", 0, -12, "e3 pawn in front of the d2 bishop"},
        {"4k3/8/8/8/8/8/8/6KR w - -", 0, -30, "rook h1 shut in by the king on g1"},
        {"1r4k1/8/8/8/8/8/8/4K3 w - -", 0, 0, "a rook away from the king's trap squares"},
        {"6kr/8/8/8/8/8/8/4K3 w - -", 0, 30, "Black's rook h8 shut in by the king on g8"},
    };
    for (const TermCase& c : cases) {
        auto p = Prepared(c.fen, c.endgame);
        EXPECT_EQ(EvalDevelopment(*p), c.expected) << c.why;
    }
}

// Unlike the other terms these are counts, not scores. The white column holds the pressure on
// White's king from Black's pieces: the black rook a2 against the king on h1 counts g2 and h2.
TEST(KingZonePressure, HandCheckedCounts)
{
    struct Case {
        const char* fen;
        i32 white;
        i32 black;
        const char* why;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/r7/7K w - -", 2, 0, "rook a2 along the second rank: g2 and h2"},
        {"4k3/8/8/8/8/8/rr6/7K w - -", 4, 0, "doubled rooks count through each other"},
        {"4k3/8/8/3Q4/8/8/rr6/7K w - -", 3, 3, "queen d5 covers g2 once and bears on d8, d7, f7"},
        // f3: knight against two pawns, which adds nothing rather than taking from the others.
        {"4k3/8/8/4n3/r7/6K1/4P1P1/8 w - -", 4, 0, "rook on the fourth rank, knight on g4"},
        // Pawns attack squares of the first and last ranks too.
        {"4k3/4P3/8/8/8/8/4p3/4K3 w - -", 2, 2, "pawns next to the kings attack d1/f1 and d8/f8"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 0, 0, "start"},
    };
    for (const Case& c : cases) {
        // The endgame flag is always 0 here, since these counts do not depend on the phase in the
        // cases shown.
        auto p = Prepared(c.fen, 0);
        EXPECT_EQ(KingZonePressureWhite(*p), c.white) << c.why;
        EXPECT_EQ(KingZonePressureBlack(*p), c.black) << c.why;
    }
}

// The expected value is again White minus Black. The queen adjustment for a side is decided from
// its unadjusted sum, as the 1.d4 d5 case, 10 against the limit 35, shows.
TEST(KingSafety, HandCheckedScores)
{
    const TermCase cases[] = {
        // Each side: two pawns beside the king +20, centre -10, shut in on the back rank -12;
        // both queen adjustments cancel.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 0, 0, "start"},
        // Each side 20 - 10 = 10 < 35: the adjustments are decided on the unadjusted parts.
        {"rnbqkbnr/ppp1pppp/8/3p4/3P4/8/PPP1PPPP/RNBQKBNR w KQkq -", 0, 0, "1.d4 d5 stays symmetric"},
        // White: f2 and h2 beside the king +20, shelter g1/f2/g3/h2 +15 = 35 (not below 35: Black's
        // queen gains nothing); Black: centre -10, below 35 against White's queen: +30.
        {"1q2k3/8/8/8/8/6P1/5P1P/Q5K1 w - -", 0, 35 + 10 + 30, "shelter and the queen adjustment"},
        // White: open file -30 (two heavy pieces), pressure 1 (rook a1 on d1; the king shields f1)
        // -5, centre -10; Black: centre -10 only (one heavy piece against it).
        {"r3k3/8/8/8/8/8/8/r3K2R w - -", 0, -30 - 5 - 10 + 10, "open file before the king"},
    };
    for (const TermCase& c : cases) {
        auto p = Prepared(c.fen, c.endgame);
        EXPECT_EQ(EvalKingSafety(*p), c.expected) << c.why;
    }
}

TEST(PieceTerms, HandCheckedScoresAndKingAttack)
{
    // The term is a function pointer, so one table covers knights, bishops, rooks and queens.
    // attackWhite is what White's pieces add to kingAttack[White], as the lone White knight's
    // tropism 2 shows, and attackBlack is Black's share, as Black's queen next to the White king
    // shows with 5.
    struct Case {
        const char* fen;
        int endgame;
        i32 (*term)(CPosition&);
        i32 expected;
        i32 attackWhite;
        i32 attackBlack;
        const char* why;
    };
    // Bishop cases without a bishop still score: each side's count of pawns on one square colour
    // and the two-wing bonus are applied regardless of whether a bishop stands on the board.
    const Case cases[] = {
        // Knight e5: tropism 2 (distance 3), 8 free squares, outpost 10 and once more defended.
        {"4k3/8/8/4N3/3P4/8/8/4K3 w - -", 0, EvalKnights, 8 + 10 + 10, 2, 0, "outpost defended by d4"},
        {"4k3/2b5/8/4N3/3P4/8/8/4K3 w - -", 0, EvalKnights, 8 + 10 + 5, 2, 0, "enemy bishop on its colour"},
        {"4k3/2b5/8/4N3/3P1P2/8/8/4K3 w - -", 0, EvalKnights, 8 + 10 + 10, 2, 0, "two defenders"},
        {"4k3/3b4/8/4N3/3P4/8/8/4K3 w - -", 0, EvalKnights, 8 + 10 + 10, 2, 0, "bishop of the other colour"},
        {"4k3/8/3p4/4N3/3P4/8/8/4K3 w - -", 0, EvalKnights, 8, 2, 0, "d6 pawn can chase it: no outpost"},
        // Bishop d4: tropism 1, 8 free squares; no pawns.
        {"4k3/8/8/8/3B4/8/8/4K3 w - -", 0, EvalBishops, 32, 1, 0, "lone bishop"},
        {"4k3/8/8/8/8/8/8/2B1KB2 w - -", 0, EvalBishops, 20 + 16 + 20, 0, 0, "bishop pair"},
        {"4k3/8/8/8/8/6PB/8/6K1 w - -", 0, EvalBishops, 16 + 10, 0, 0, "fianchetto from h3"},
        {"4k3/8/8/8/8/6P1/8/4B1K1 w - -", 0, EvalBishops, 20 + 10 - 4, 0, 0, "no line to g2 is a free line"},
        {"4k3/8/8/8/4B3/5NP1/8/6K1 w - -", 0, EvalBishops, 28, 1, 0, "knight f3 blocks the line to g2"},
        {"4k3/8/8/8/4B3/6P1/8/6K1 w - -", 1, EvalBishops, 32, 1, 0, "no fianchetto in the endgame"},
        {"4k3/8/8/8/3B4/8/P6P/4K3 w - -", 0, EvalBishops, 32 - 4 + 30, 1, 0, "pawns on both wings"},
        {"4k3/8/8/8/8/8/1P6/4K3 w - -", 0, EvalBishops, -4, 0, 0, "no bishop: White counts dark pawns"},
        {"4k3/1p6/8/8/8/8/8/4K3 w - -", 0, EvalBishops, 4, 0, 0, "no bishop: Black counts light pawns"},
        {"4k3/8/1p6/8/8/8/8/4K3 w - -", 0, EvalBishops, 0, 0, 0, "a dark Black pawn does not count"},
        {"4k2q/8/8/8/3N4/8/P6P/4K3 w - -", 0, EvalBishops, -4 + 30, 0, 0, "the wing bonus needs no bishop"},
        // Rooks.
        {"4k3/8/8/8/8/8/8/RN2K3 w - -", 0, EvalRooks, 12 - 30, 0, 0, "a1 shut in by the knight"},
        {"4k3/8/8/8/8/8/8/6KR w - -", 0, EvalRooks, 12 - 30, 0, 0, "h1 shut in by the king"},
        {"4k3/R6R/8/8/8/8/8/4K3 w - -", 0, EvalRooks, 2 * (12 + 30 + 16), 1 + 2, 0, "doubled on the seventh"},
        {"4k3/4p3/8/8/8/8/8/4RK2 w - -", 0, EvalRooks, 5, 4, 0, "half-open file, on the king's file"},
        {"4k3/8/8/8/4P3/8/8/4RK2 w - -", 0, EvalRooks, 0, 0, 0, "own pawn ahead: no file tropism"},
        {"4k3/8/8/8/P7/8/8/R3K3 w - -", 1, EvalRooks, 40, 0, 0, "behind its passed pawn"},
        {"4k3/8/8/8/P7/n7/8/R3K3 w - -", 1, EvalRooks, 0, 0, 0, "a piece between rook and pawn"},
        {"4k3/8/8/8/P7/8/8/R3K3 w - -", 0, EvalRooks, 0, 0, 0, "behind the pawn outside the endgame"},
        // Queens.
        {"4k3/8/8/8/8/8/8/Q3K3 w - -", 0, EvalQueens, 6, 0, 0, "corner queen"},
        {"4k3/8/8/8/8/Q7/PP3PPP/6K1 w - -", 0, EvalQueens, 6 - 8, 0, 0, "queen on the far wing"},
        {"4k3/8/4Q3/8/8/8/8/4K3 b - -", 0, EvalQueens, 16, 5, 0, "queen near the king"},
        {"4k3/8/8/8/8/8/8/3qK3 w - -", 0, EvalQueens, -10, 0, 5, "Black's queen beside the White king"},
    };
    // Each term is called exactly once, so the kingAttack values read after it are its whole
    // contribution on top of the zeros set in Prepared.
    for (const Case& c : cases) {
        auto p = Prepared(c.fen, c.endgame);
        EXPECT_EQ(c.term(*p), c.expected) << c.why;
        EXPECT_EQ(p->kingAttack[White], c.attackWhite) << c.why;
        EXPECT_EQ(p->kingAttack[Black], c.attackBlack) << c.why;
    }
}

}  // namespace
