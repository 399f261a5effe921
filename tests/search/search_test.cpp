#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/board/attacks.h"
#include "core/board/makemove.h"
#include "core/board/movegen.h"
#include "core/board/verify.h"
#include "core/eval/evaluate.h"
#include "core/search/move_order.h"
#include "core/search/search.h"
#include "core/search/search_clock.h"
#include "core/search/trans_table.h"
#include "tests/support/evaluation.h"
#include "tests/support/fixtures.h"
#include "tests/support/perft.h"
#include "tests/support/search_runner.h"
#include "tests/support/search_signature.h"

namespace {

class SearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Small tables: these tests compare no node counts.
        EnsureSearchTables(1);
        ClearSearchTables();
        SearchClock.Start(std::numeric_limits<i32>::max());
        RootAlpha = -FullWindow;
        RootBeta = FullWindow;
    }
    void TearDown() override
    {
        ClearSearchTables();
        RootAlpha = -FullWindow;
        RootBeta = FullWindow;
    }
};

std::unique_ptr<CSearchPosition> SearchPositionOf(const CPosition& p, i32 rootDepth = 1)
{
    auto s = std::make_unique<CSearchPosition>();
    CopyPosition(*s, p);
    s->bestMove = 0;
    s->rootDepth = rootDepth;
    s->nodes = 0;
    s->useTablebases = 1;
    return s;
}

std::unique_ptr<CSearchPosition> SearchPositionFromFen(const char* fen, i32 rootDepth = 1)
{
    return SearchPositionOf(*PositionFromFen(fen), rootDepth);
}

// An independent judge over legal moves only: the side to move mates within `moves` of its moves.
bool LosesWithin(CPosition& p, int moves);
bool WinsWithin(CPosition& p, int moves)
{
    if (moves == 0)
        return false;
    CMove list[MaxMoves];
    const int count = GenerateLegalMoves(p, list);
    for (int i = 0; i < count; ++i) {
        const u32 oldFlags = MakeMove(p, list[i]);
        const bool mates = LosesWithin(p, moves - 1);
        UnmakeMove(p, list[i], oldFlags);
        if (mates)
            return true;
    }
    return false;
}

// The side to move is mated now, or within `moves` more moves of the other side whatever it does.
bool LosesWithin(CPosition& p, int moves)
{
    CMove list[MaxMoves];
    const int count = GenerateLegalMoves(p, list);
    if (count == 0)
        return InCheck(p);
    for (int i = 0; i < count; ++i) {
        const u32 oldFlags = MakeMove(p, list[i]);
        const bool mated = WinsWithin(p, moves);
        UnmakeMove(p, list[i], oldFlags);
        if (!mated)
            return false;
    }
    return true;
}

struct MateCase {
    const char* name;
    const char* fen;
    int mateIn;
    i32 score;  // 20034 - 2N, or 20033 - 2N when the mated side is left only illegal pseudo-evasions
};

const MateCase MateCases[] = {
    {"back-rank rook", "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -", 1, 20032},
    {"knight with the king's squares covered", "7k/7p/8/6N1/8/8/8/6RK w - -", 1, 20031},
    {"pawn", "7k/5K1p/6P1/8/8/8/8/8 w - -", 1, 20031},
    {"smothered knight", "6rk/6pp/8/6N1/8/8/8/6K1 w - -", 1, 20032},
    {"king and rook", "k7/8/2K5/8/8/8/8/7R w - -", 2, 20030},
    {"queen sacrifice, then a knight", "5r1k/7p/7P/3QN3/2B5/8/8/1K6 w - -", 2, 20029},
    {"king and rook, longer", "2k5/8/8/3K4/8/8/8/7R w - -", 3, 20028},
    {"past two stalemates", "7k/7p/4KP1P/8/8/8/8/8 w - -", 3, 20028},
};

TEST_F(SearchTest, MatesInN)
{
    for (const MateCase& c : MateCases) {
        for (int flipped = 0; flipped < 2; ++flipped) {
            SCOPED_TRACE(std::string(c.name) + (flipped ? ", colours flipped" : ""));
            auto original = PositionFromFen(c.fen);
            std::unique_ptr<CPosition> p = flipped ? ColourFlipped(*original) : std::move(original);
            auto before = std::make_unique<CPosition>();
            CopyPosition(*before, *p);

            const CFixedSearchResult result = SearchFixedDepth(*p, 2 * c.mateIn - 1, true);
            EXPECT_EQ(result.score, c.score);
            EXPECT_TRUE(result.restored);
            EXPECT_TRUE(SamePosition(*p, *before));
            // The mate is no shorter than N, and the move chosen forces it within N.
            EXPECT_FALSE(WinsWithin(*p, c.mateIn - 1));
            ASSERT_NE(result.bestMove, 0u);
            const u32 oldFlags = MakeMove(*p, result.bestMove);
            EXPECT_TRUE(LosesWithin(*p, c.mateIn - 1)) << CoordinateText(result.bestMove);
            UnmakeMove(*p, result.bestMove, oldFlags);
        }
    }
}


struct Window {
    i32 alpha;
    i32 beta;
};
// Open, round the true score, wholly below or above it.
const Window Windows[] = {{-FullWindow, FullWindow}, {-500, 500}, {-500, -499}, {-30000, -29999}, {100, 101},
                          {150, 900}};

// A result of the window is true to the real score: a fail high is a lower bound of it, a fail low
// an upper bound, and anything inside the window is the score itself.
::testing::AssertionResult Sound(i32 result, const Window& w, i32 truth)
{
    const bool sound = result >= w.beta ? truth >= result : result <= w.alpha ? truth <= result : result == truth;
    if (sound)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "result " << result << " in " << w.alpha << ".." << w.beta
                                         << " for a score of " << truth;
}

// A side without a legal move scores as mated (in check) or 0 (stalemate) at the root of the
// search, in every window and at every depth, however far ahead the other side is: its illegal
// moves score as captured kings before the child can stand pat or pass, so no window yields a bound
// that the real score breaks.
TEST_F(SearchTest, CheckmateAndStalemateAtPlyZero)
{
    struct Case {
        const char* fen;
        i32 score;
        int fromDepth;  // a quiet stalemate is seen from depth 1; the frontier only evaluates
    };
    const Case cases[] = {
        {"7k/6Q1/6K1/8/8/8/8/8 b - -", -MateScore, 0},
        {"7k/5Q2/6K1/8/8/8/8/8 b - -", 0, 1},
        {"7k/5K1p/5P1P/8/8/8/8/8 b - -", 0, 1},   // after Kf7 of the stalemate traps below
        {"7k/5P1p/4K2P/8/8/8/8/8 b - -", 0, 1},   // after f7
        {"k7/P7/1K6/8/8/8/8/6R1 b - -", 0, 1},
    };
    for (const Case& c : cases) {
        for (int flipped = 0; flipped < 2; ++flipped) {
            auto original = PositionFromFen(c.fen);
            auto p = SearchPositionOf(flipped ? *ColourFlipped(*original) : *original);
            auto before = std::make_unique<CPosition>();
            CopyPosition(*before, *p);
            for (int depth = c.fromDepth; depth <= 4; ++depth) {
                for (const Window& w : Windows) {
                    SCOPED_TRACE(std::string(c.fen) + (flipped ? " flipped" : "") + ", depth " +
                                 std::to_string(depth) + ", window " + std::to_string(w.alpha) + ".." +
                                 std::to_string(w.beta));
                    ClearSearchTables();
                    EXPECT_TRUE(Sound(Search(*p, w.alpha, w.beta, depth, 0, 0, true, false), w, c.score));
                    EXPECT_TRUE(SamePosition(*p, *before));
                }
            }
        }
    }
}

// Ply 31 is the last full-width ply: there quiescence runs even in check, and mate goes unseen.
TEST_F(SearchTest, PlyThirtyOneUsesQuiescenceEvenInCheck)
{
    auto p = SearchPositionFromFen("7k/6Q1/6K1/8/8/8/8/8 b - -");
    auto copy = SearchPositionFromFen("7k/6Q1/6K1/8/8/8/8/8 b - -");
    const i32 stand = Evaluate(*copy, -FullWindow, FullWindow, MaxSearchPly - 1);
    EXPECT_EQ(Search(*p, -FullWindow, FullWindow, 3, MaxSearchPly - 1, 0, true, false), stand);
    EXPECT_GT(stand, -MateBound);
    EXPECT_EQ(Search(*p, -FullWindow, FullWindow, 3, MaxSearchPly - 2, 0, true, false), MaxSearchPly - 2 - MateScore);
}

// After a move that leaves the king en prise the side to move takes it: the king-capture score,
// before standing pat and before anything else, even when the window lies far below.
TEST_F(SearchTest, AKingLeftEnPriseScoresAsCaptured)
{
    auto p = SearchPositionFromFen("7k/8/8/8/8/8/6Q1/K7 b - -");
    MakeMove(*p, GeneratedMove(*p, "h8g7"));
    ASSERT_TRUE(OpponentInCheck(*p));
    for (int ply = 0; ply < 4; ++ply) {
        EXPECT_EQ(Quiesce(*p, -FullWindow, -29000, ply), MateScore - ply);
        for (int depth = 0; depth < 4; ++depth)
            EXPECT_EQ(Search(*p, -FullWindow, -29000, depth, ply, 0, true, false), MateScore - ply);
    }
    EXPECT_EQ(p->nodes, 0u);
}

// A position met before in the reversible stretch scores 0 at once: no probe, no store, no node.
TEST_F(SearchTest, RepetitionScoresZeroWithoutTheTable)
{
    auto game = PositionFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    PlayMoves(*game, "g1f3 g8f6 f3g1 f6g8 g1f3");
    auto p = SearchPositionOf(*game);
    const i32 probes = TransTable.probes;
    EXPECT_EQ(Search(*p, -FullWindow, FullWindow, 4, 0, 0, true, false), 0);
    EXPECT_EQ(TransTable.probes, probes);
    EXPECT_EQ(p->nodes, 0u);
    EXPECT_EQ(TransTable.Probe(p->hashKey), -1);
}

// A side a queen down takes the move that repeats a position of the game.
TEST_F(SearchTest, TheLosingSideRepeats)
{
    auto game = PositionFromFen("7k/8/8/3q4/8/8/8/KN6 w - -");
    PlayMoves(*game, "b1c3 h8g8 c3b1 g8h8");
    const CFixedSearchResult result = SearchFixedDepth(*game, 4, true);
    EXPECT_EQ(CoordinateText(result.bestMove), "b1c3");
    EXPECT_EQ(result.score, 0);
    EXPECT_TRUE(result.restored);

    // Without the history the same position is simply lost.
    auto fresh = PositionFromFen("7k/8/8/3q4/8/8/8/KN6 w - -");
    EXPECT_LT(SearchFixedDepth(*fresh, 4).score, -500);
}

// Bare kings and a single minor piece are draws before any move is generated; a rook is not.
TEST_F(SearchTest, TrivialDraws)
{
    struct Case {
        const char* fen;
        bool draw;
    };
    const Case cases[] = {
        {"8/8/4k3/8/8/3K4/8/8 w - -", true},
        {"8/8/4k3/8/8/3K4/5B2/8 w - -", true},
        {"8/8/4k3/8/8/3K4/8/5n2 b - -", true},
        {"8/8/4k3/8/8/3K4/8/5R2 w - -", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        ClearSearchTables();
        auto p = SearchPositionFromFen(c.fen);
        const i32 score = Search(*p, -FullWindow, FullWindow, 3, 0, 0, true, false);
        if (!c.draw) {
            EXPECT_GT(score, 300);
            continue;
        }
        EXPECT_EQ(score, 0);
        EXPECT_EQ(p->nodes, 0u);
        const i32 index = TransTable.Probe(p->hashKey);
        ASSERT_GE(index, 0);
        EXPECT_EQ(TransTable.Entry(index).Bound(), BoundExact);
        EXPECT_EQ(TransTable.Entry(index).depth, 3);
        EXPECT_EQ(TransTable.Score(index), 0);
    }
}

// The node's end: a quiet move at beta is stored as a lower bound with the node's depth, grows its
// history entry by depth squared and becomes the ply's first killer.
TEST_F(SearchTest, TheNodeEndStoresAndRecordsTheCutoffMove)
{
    auto p = SearchPositionFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    const i32 score = Search(*p, -FullWindow, -FullWindow + 1, 3, 2, 0, false, false);
    EXPECT_GE(score, -FullWindow + 1);
    const CMove move = p->bestMove;
    ASSERT_NE(move, 0u);
    EXPECT_TRUE(IsQuiet(move));
    const i32 index = TransTable.Probe(p->hashKey);
    ASSERT_GE(index, 0);
    EXPECT_EQ(TransTable.Entry(index).move, move);
    EXPECT_EQ(TransTable.Entry(index).Bound(), BoundLower);
    EXPECT_EQ(TransTable.Entry(index).depth, 3);
    EXPECT_EQ(HistoryTable[MoveFrom(move)][MoveTo(move)], 9);
    EXPECT_EQ(KillerMoves.first[2], move);
}

// A node in check at negative depth (searched full width) records its quiet cutoff move as a killer;
// its history grows by the square of the depth it stores, 0.
TEST_F(SearchTest, ACutoffBelowTheFrontierAddsNoHistory)
{
    auto p = SearchPositionFromFen("4k3/8/8/8/8/4r3/8/4K3 w - -");
    ASSERT_TRUE(InCheck(*p));
    EXPECT_GE(Search(*p, -FullWindow, -FullWindow + 1, -1, 2, 0, false, false), -FullWindow + 1);
    const CMove move = p->bestMove;
    ASSERT_NE(move, 0u);
    EXPECT_TRUE(IsQuiet(move));
    EXPECT_EQ(KillerMoves.first[2], move);
    EXPECT_EQ(HistoryTable[MoveFrom(move)][MoveTo(move)], 0);
    const i32 index = TransTable.Probe(p->hashKey);
    ASSERT_GE(index, 0);
    EXPECT_EQ(TransTable.Entry(index).depth, 0);
}

// Check (60), the single reply (45) and a passed-pawn push to the third rank (45) make 150
// sixtieths: two extra plies and 30 handed down, halved beyond the iteration depth, quartered beyond
// twice it and gone beyond three times it. The child's stored depth shows the plies it got.
TEST_F(SearchTest, ExtensionsAddUpAndFadeWithTheRootDepth)
{
    // The rook on a3 checks along the third rank; d2-d3 is the only reply generated.
    const char* fen = "k7/8/2b5/8/1r6/r6K/3P3P/8 w - -";
    struct Case {
        i32 ply;
        i32 rootDepth;
        i32 fraction;    // handed down by the parent
        i32 childDepth;  // of a node of depth 1
    };
    const Case cases[] = {
        {0, 5, 0, 2},   // 150: 2 plies
        {0, 5, 30, 3},  // 180
        {3, 3, 0, 2},
        {3, 2, 0, 1},   // 75: 1 ply
        {3, 2, 45, 2},  // 120
        {4, 2, 0, 1},
        {3, 1, 0, 0},   // 37: none
        {3, 1, 22, 0},  // 59
        {3, 1, 23, 1},  // 60
        {4, 1, 59, 0},  // beyond three times the depth only the fraction is left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("ply " + std::to_string(c.ply) + ", root depth " + std::to_string(c.rootDepth) + ", fraction " +
                     std::to_string(c.fraction));
        ClearSearchTables();
        auto p = SearchPositionFromFen(fen, c.rootDepth);
        ASSERT_TRUE(InCheck(*p));
        CMove evasions[MaxMoves];
        ASSERT_EQ(GenerateEvasions(*p, evasions), 1u);
        ASSERT_EQ(CoordinateText(evasions[0]), "d2d3");
        Search(*p, -FullWindow, FullWindow, 1, c.ply, c.fraction, true, false);
        const u32 oldFlags = MakeMove(*p, evasions[0]);
        const i32 index = TransTable.Probe(p->hashKey);
        UnmakeMove(*p, evasions[0], oldFlags);
        ASSERT_GE(index, 0);
        EXPECT_EQ(TransTable.Entry(index).depth, c.childDepth);
    }
}

// Every move but the first skipped as futile and the first one walking into mate: the mate score
// is only an upper bound on the node and is stored as one, not as exact.
TEST_F(SearchTest, AFailLowMateWithSkippedMovesIsStoredAsAnUpperBound)
{
    // White, a rook and a queen down, guards e1 with the bishop; Bf4 allows Re1 mate.
    auto p = SearchPositionFromFen("4r1k1/5ppp/1q6/8/8/8/3B1PPP/6K1 w - -", 10);
    const CMove blunder = GeneratedMove(*p, "d2f4");
    TransTable.Store(p->hashKey, blunder, 0, 0, BoundUpper, false);
    // Black finds the mate first, and does not pass instead.
    const u32 oldFlags = MakeMove(*p, blunder);
    TransTable.Store(p->hashKey, GeneratedMove(*p, "e8e1"), 0, 0, BoundExact, false);
    UnmakeMove(*p, blunder, oldFlags);

    const i32 score = Search(*p, -100, -99, 2, 4, 0, true, false);
    EXPECT_EQ(score, 6 - MateScore);
    const i32 index = TransTable.Probe(p->hashKey);
    ASSERT_GE(index, 0);
    EXPECT_EQ(TransTable.Entry(index).move, blunder);
    EXPECT_EQ(TransTable.Entry(index).Bound(), BoundUpper);
    EXPECT_EQ(TransTable.Score(index), 6 - MateScore);
}

TEST_F(SearchTest, QuiescenceWithOnlyLosingCapturesStandsPat)
{
    auto p = SearchPositionFromFen("4k3/8/3p4/4p3/8/8/8/4QK2 w - -");
    auto copy = SearchPositionFromFen("4k3/8/3p4/4p3/8/8/8/4QK2 w - -");
    EXPECT_EQ(Quiesce(*p, -FullWindow, FullWindow, 0), Evaluate(*copy, -FullWindow, FullWindow, 0));
    EXPECT_EQ(p->nodes, 0u);
}

// A queen (or a rook right next to the square) lined up on a square beside the king, with more
// attackers than the king and the defenders hold off, forbids the null move.
TEST_F(SearchTest, NullMoveKingDanger)
{
    struct Case {
        const char* fen;
        bool danger;
    };
    const Case cases[] = {
        {"6k1/8/8/7r/7q/8/5PPP/6K1 w - -", true},      // queen and rook on the h-file
        {"6k1/8/8/7r/7q/5N2/5PPP/6K1 w - -", false},   // a knight defends h2
        {"q5k1/1b6/8/8/8/8/5PPP/6K1 w - -", true},     // bishop and queen on the long diagonal
        {"q5k1/1b6/8/8/8/8/5PPP/5BK1 w - -", false},   // the bishop on f1 defends g2
        {"6k1/8/3b4/8/8/7r/5PPP/6K1 w - -", true},     // a rook next to h2 counts as heavy
        {"6k1/8/3b4/7r/8/8/5PPP/6K1 w - -", false},    // a rook further away does not
        {"6k1/8/8/7b/8/8/5PPP/6K1 w - -", false},      // no queen, no rook
        {"6k1/8/8/8/7q/8/5PPP/6K1 w - -", false},      // a lone queen: the king holds one off
        {"6k1/8/8/8/8/7q/6p1/RN4K1 w - -", true},      // the pawn on g2 adds to the queen on h1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        auto p = PositionFromFen(c.fen);
        EXPECT_EQ(NullMoveKingDangerWhite(*p), c.danger);
        EXPECT_FALSE(NullMoveKingDangerBlack(*p));
        EXPECT_EQ(NullMoveKingDangerBlack(*ColourFlipped(*p)), c.danger);
    }
}

TEST_F(SearchTest, HashCutoff)
{
    struct Case {
        u8 bound;
        i32 score;
        i32 alpha;
        i32 beta;
        i32 rootAlpha;
        i32 rootBeta;
        bool cuts;
    };
    const Case cases[] = {
        {BoundExact, 37, -10, 10, -FullWindow, FullWindow, true},
        {BoundLower, 120, -10, 100, -FullWindow, FullWindow, true},
        {BoundLower, 80, -10, 100, -FullWindow, FullWindow, false},
        {BoundUpper, -50, -40, 100, -FullWindow, FullWindow, true},
        {BoundUpper, -30, -40, 100, -FullWindow, FullWindow, false},
        // Root window open above only: upper bounds only.
        {BoundLower, 120, -10, 100, -50, FullWindow, false},
        {BoundUpper, -50, -40, 100, -50, FullWindow, true},
        // Open below only: lower bounds only.
        {BoundLower, 120, -10, 100, -FullWindow, 50, true},
        {BoundUpper, -50, -40, 100, -FullWindow, 50, false},
        // An aspiration window: both.
        {BoundLower, 120, -10, 100, -20, 40, true},
        {BoundUpper, -50, -40, 100, -20, 40, true},
    };
    auto p = SearchPositionFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bound) + " " + std::to_string(c.score) + " root " +
                     std::to_string(c.rootAlpha) + ".." + std::to_string(c.rootBeta));
        ClearSearchTables();
        TransTable.Store(p->hashKey, 0, static_cast<std::int16_t>(c.score), 5, c.bound, false);
        RootAlpha = c.rootAlpha;
        RootBeta = c.rootBeta;
        i32 score = 12345;
        EXPECT_EQ(HashCutoff(*p, TransTable.Probe(p->hashKey), c.bound, c.alpha, c.beta, score), c.cuts);
        if (c.cuts) {
            EXPECT_EQ(score, c.score);
        }
    }
}

// In an ending, an exact entry whose table line runs into a repetition is believed only as a draw.
TEST_F(SearchTest, HashCutoffDistrustsARepeatingLineInTheEnding)
{
    auto p = SearchPositionFromFen("6k1/8/8/8/8/8/8/R5K1 w - -");
    const char* cycle[] = {"g1h1", "g8h8", "h1g1", "h8g8"};
    const u64 key = p->hashKey;
    for (const char* text : cycle) {
        const CMove move = GeneratedMove(*p, text);
        TransTable.Store(p->hashKey, move, 0, 0, BoundExact, false);
        MakeMove(*p, move);
    }
    ASSERT_EQ(p->hashKey, key);
    auto root = SearchPositionFromFen("6k1/8/8/8/8/8/8/R5K1 w - -");
    for (const i32 stored : {15, 0}) {
        TransTable.Store(key, GeneratedMove(*root, "g1h1"), static_cast<std::int16_t>(stored), 0, BoundExact, false);
        i32 score = 12345;
        EXPECT_EQ(HashCutoff(*root, TransTable.Probe(key), BoundExact, -10, 10, score), stored == 0);
        if (stored == 0) {
            EXPECT_EQ(score, 0);
        }
    }
}

TEST_F(SearchTest, TheNodeCounterSaturates)
{
    auto p = SearchPositionFromFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
    p->nodes = std::numeric_limits<u32>::max() - 5;
    Search(*p, -FullWindow, FullWindow, 2, 0, 0, true, false);
    EXPECT_EQ(p->nodes, std::numeric_limits<u32>::max());
}

// A stop makes the node return 0 and store nothing.
TEST_F(SearchTest, AStoppedSearchReturnsZeroAndStoresNothing)
{
    auto p = SearchPositionFromFen("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -");
    SearchClock.stopRequested = 1;
    EXPECT_EQ(Search(*p, -FullWindow, FullWindow, 3, 0, 0, true, false), 0);
    SearchClock.stopRequested = 0;
    EXPECT_EQ(TransTable.Probe(p->hashKey), -1);
    EXPECT_EQ(p->nodes, 0u);
}

TEST_F(SearchTest, Signature)
{
    CheckSearchSignature("quick");
}

}  // namespace
