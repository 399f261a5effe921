#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "core/board/makemove.h"
#include "core/board/move_text.h"
#include "core/board/verify.h"
#include "core/engine/hints.h"
#include "core/engine/opening_book.h"
#include "core/engine/root_moves.h"
#include "platform/random.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/fixtures.h"
#include "tests/support/perft.h"
#include "tests/support/perft_positions.h"

namespace {

using RootMovesTest = EngineFixture;

std::string RootListText(const CEngine& engine)
{
    return MoveListText(engine.rootMoves, engine.rootCount);
}

// The weight BuildRootMoves gave the move, -1 when it is not in the list.
i32 WeightOf(const CEngine& engine, const char* move)
{
    for (int i = 0; i < engine.rootCount; ++i) {
        if (CoordinateText(engine.rootMoves[i]) == move)
            return engine.rootBookWeights[i];
    }
    return -1;
}

// The history is made to say the game stands at `ply`, the position itself unchanged: the book and
// the hints read only the number.
void PretendPly(CPosition& p, i32 ply)
{
    p.keyHistory[ply] = p.hashKey;
    p.ply = ply;
}

TEST_F(RootMovesTest, LegalMovesOfEveryPerftPositionCapturesFirst)
{
    for (const char* fen : PerftPositionFens) {
        SCOPED_TRACE(fen);
        SetFen(fen);
        const auto before = std::make_unique<CPosition>(*position);
        engine->nodeTotal = 0;
        ASSERT_EQ(BuildRootMoves(*engine), RootMovesFound);
        CMove legal[MaxMoves];
        const int count = GenerateLegalMoves(*position, legal);
        EXPECT_EQ(RootListText(*engine), MoveListText(legal, count));
        EXPECT_GE(engine->nodeTotal, count);  // a node for every move tried, the illegal ones too
        EXPECT_TRUE(SamePosition(*position, *before));
    }
}

TEST_F(RootMovesTest, ResultsForMateStalemateAndIllegalPositions)
{
    struct Case {
        const char* fen;
        i32 result;
        i32 count;
    };
    const Case cases[] = {
        {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", RootCheckmate, 0},
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", RootStalemate, 0},
        {"4k3/8/8/8/8/8/8/4RK2 b - - 0 1", RootMovesFound, 4},  // in check: the evasions
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        SetFen(c.fen);
        EXPECT_EQ(BuildRootMoves(*engine), c.result);
        EXPECT_EQ(engine->rootCount, c.count);
    }

    // The side not to move is in check (a pinned knight moved away): the list stays as it was.
    SetFen("4k3/4n3/8/8/8/8/8/4RK2 b - - 0 1");
    MakeMove(*position, BuildMove(E7, C6, Knight));
    engine->rootCount = 3;
    engine->rootMoves[0] = 12345;
    EXPECT_EQ(BuildRootMoves(*engine), RootPositionIllegal);
    EXPECT_EQ(engine->rootCount, 3);
    EXPECT_EQ(engine->rootMoves[0], 12345u);
}

TEST_F(RootMovesTest, BookWeightsAndHintVetoes)
{
    SetBook({{"e2e4", 10}, {"d2d4", 2}, {"g2g4", 50}, {"c2c4", 40}, {"g1f3", 3}});
    struct Case {
        bool hints;
        const char* move;
        i32 weight;
    };
    const Case cases[] = {
        {true, "e2e4", 10},  {true, "d2d4", 0},  // under MinBookCount games
        {true, "g2g4", 0},   {true, "c2c4", 0},  // avoided everywhere; avoided in this position
        {true, "g1f3", 3},   {true, "b1c3", 0},  // not in the book
        {false, "g2g4", 50}, {false, "c2c4", 40}, {false, "d2d4", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move);
        BuildEngine(1, 0, c.hints ? "" : "use_hints=off\n");
        ASSERT_EQ(BuildRootMoves(*engine), RootMovesFound);
        EXPECT_EQ(WeightOf(*engine, c.move), c.weight);
    }

    // g2g4 is avoided in any position, c2c4 only in the initial one.
    SetMoves("e2e4 e7e5");
    SetBook({{"g2g4", 50}, {"c2c4", 40}});
    BuildEngine(1, 0);
    BuildRootMoves(*engine);
    EXPECT_EQ(WeightOf(*engine, "g2g4"), 0);
    EXPECT_EQ(WeightOf(*engine, "c2c4"), 40);
}

TEST_F(RootMovesTest, HintsComeFirstAndStayLegal)
{
    // With hints on, the initial position gets d2d4 whatever the book says, and nothing is written.
    SetBook({{"e2e4", 1000}, {"c2c4", 500}});
    BuildEngine(0, 1);
    BuildRootMoves(*engine);
    CMove move = 0;
    EXPECT_EQ(CaptureOutput([&] { move = ProbeBook(*engine); }), "");
    EXPECT_EQ(CoordinateText(move), "d2d4");

    // Every placed hint is found by its position and is played there.
    const char* lines[] = {"", "d2d4 g7g6", "d2d4", "e2e4 e7e5 g1f3 b8c6 f1b5 g8f6 e1g1", "g1f3"};
    const char* moves[] = {"d2d4", "c2c4", "d7d5", "f6e4", "d7d5"};
    OpeningBook.Allocate(0);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(lines[i]);
        SetMoves(lines[i]);
        ASSERT_EQ(BuildRootMoves(*engine), RootMovesFound);
        EXPECT_EQ(CoordinateText(ProbeBook(*engine)), moves[i]);
    }

    // A hint whose move is not one of the legal moves (a key shared by another position, a wrong
    // word) is never played: the book decides instead.
    SetMoves("");
    CArray<CHintsEntry, CHintsEntry>& list = engine->hints.hintMoves;
    for (int i = 0; i < list.GetSize(); ++i) {
        if (list[i].key == position->hashKey)
            list[i].move = BuildMove(E2, E5, Pawn);
    }
    BuildRootMoves(*engine);
    EXPECT_EQ(ProbeBook(*engine), 0u);
    SetBook({{"e2e4", 30}});
    BuildRootMoves(*engine);
    EXPECT_EQ(CoordinateText(ProbeBook(*engine)), "e2e4");
}

TEST_F(RootMovesTest, BookLineDropsSmallSharesAndGoesOutByMode)
{
    const std::string line = "Book moves: e4 (60%, 60), d4 (40%, 40)";
    struct Case {
        u8 xboard;
        u8 post;
        u8 ics;
        std::string screen;
    };
    const Case cases[] = {
        {0, 1, 0, line + "\n"},
        {1, 1, 0, "0 0 0 0 " + line + "\n"},
        {0, 0, 0, ""},
        {1, 0, 1, "tellothers " + line + "\n"},
        {1, 1, 1, "0 0 0 0 " + line + "\ntellothers " + line + "\n"},
        {0, 1, 1, line + "\n"},  // tells only in protocol mode
    };
    SetBook({{"e2e4", 60}, {"d2d4", 40}, {"g1f3", 3}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        BuildEngine(c.xboard, c.post, "use_hints=off\n");
        engine->icsMode = c.ics;
        ASSERT_EQ(BuildRootMoves(*engine), RootMovesFound);
        const auto logBefore = LoggedLines().size();
        CMove move = 0;
        EXPECT_EQ(CaptureOutput([&] { move = ProbeBook(*engine); }), c.screen);
        const auto logged = LoggedLines();
        ASSERT_GE(logged.size(), logBefore + 1);
        EXPECT_EQ(logged[logBefore], "O: " + line);
        EXPECT_EQ(logged.size(), logBefore + (c.xboard && c.ics ? 2 : 1));
        // The list is cut to the candidates, heaviest first.
        EXPECT_EQ(RootListText(*engine), "e2e4 d2d4");
        EXPECT_TRUE(move == engine->rootMoves[0] || move == engine->rootMoves[1]);
    }

    // A percentage that is not whole is cut, not rounded.
    SetBook({{"e2e4", 1210}, {"d2d4", 862}});
    BuildEngine(0, 1, "use_hints=off\n");
    BuildRootMoves(*engine);
    EXPECT_EQ(CaptureOutput([&] { ProbeBook(*engine); }), "Book moves: e4 (58%, 1210), d4 (41%, 862)\n");
}

TEST_F(RootMovesTest, WhenTheBookHasNoSay)
{
    BuildEngine(1, 1, "use_hints=off\n");
    const auto probe = [&] {
        EXPECT_EQ(BuildRootMoves(*engine), RootMovesFound);
        CMove move = 0;
        EXPECT_EQ(CaptureOutput([&] { move = ProbeBook(*engine); }), "");
        return move;
    };

    // An empty book, and a book whose only reply was seen in fewer than MinBookCount games.
    EXPECT_EQ(probe(), 0u);
    SetBook({{"e2e4", 2}});
    EXPECT_EQ(probe(), 0u);

    // Past the first 21 moves of each side, book and hints are silent.
    SetBook({{"e2e4", 20}, {"", 20}});
    for (const bool hints : {false, true}) {
        BuildEngine(1, 0, hints ? "" : "use_hints=off\n");
        for (const i32 ply : {40, 41, 42, 43}) {
            SCOPED_TRACE(ply);
            PretendPly(*position, ply);
            BuildRootMoves(*engine);
            EXPECT_EQ(CoordinateText(ProbeBook(*engine)), ply < 42 ? (hints ? "d2d4" : "e2e4") : "a1a1");
        }
    }

    // Away from ply 0 the position itself must be a book position.
    SetMoves("e2e4");
    BuildEngine(1, 0, "use_hints=off\n");
    for (const i32 count : {0, 2, 3}) {
        SCOPED_TRACE(count);
        SetBook({{"e7e5", 10}});
        if (count > 0)
            SetBook({{"e7e5", 10}, {"", count}});
        BuildRootMoves(*engine);
        EXPECT_EQ(CoordinateText(ProbeBook(*engine)), count >= MinBookCount ? "e7e5" : "a1a1");
    }

    // A repeated position gets no book move, though it still gets its hint.
    SetMoves("g1f3 g8f6 f3g1 f6g8");
    SetBook({{"e2e4", 20}, {"", 20}});
    BuildEngine(1, 0, "use_hints=off\n");
    BuildRootMoves(*engine);
    EXPECT_EQ(ProbeBook(*engine), 0u);
    BuildEngine(1, 0);
    BuildRootMoves(*engine);
    EXPECT_EQ(CoordinateText(ProbeBook(*engine)), "d2d4");
}

TEST_F(RootMovesTest, WeightedDraw)
{
    BuildEngine(1, 0, "use_hints=off\n");
    // e4 60 %, d4 30 %, Nf3 10 %; c4 is under 5 % and b3 not a book position.
    SetBook({{"e2e4", 600}, {"d2d4", 300}, {"g1f3", 100}, {"c2c4", 40}, {"b2b3", 2}});

    // The mapping of one generator value: r = total x value / 32768, the first running sum above r.
    for (const std::uint32_t seed : {1u, 7u, 99u, 2024u}) {
        platform::SeedRandom(seed);
        const int value = platform::Random15();
        const int r = static_cast<int>(1000.0 * value / 32768);
        const char* expected = r < 600 ? "e2e4" : r < 900 ? "d2d4" : "g1f3";
        platform::SeedRandom(seed);
        BuildRootMoves(*engine);
        EXPECT_EQ(CoordinateText(ProbeBook(*engine)), expected) << seed;
    }

    // Over many draws the shares follow the counts, and nothing outside the book comes out.
    platform::SeedRandom(12345);
    std::map<std::string, int> drawn;
    const int draws = 4000;
    for (int i = 0; i < draws; ++i) {
        BuildRootMoves(*engine);
        ++drawn[CoordinateText(ProbeBook(*engine))];
    }
    EXPECT_EQ(drawn.size(), 3u);
    EXPECT_NEAR(drawn["e2e4"], 0.6 * draws, 0.05 * draws);
    EXPECT_NEAR(drawn["d2d4"], 0.3 * draws, 0.05 * draws);
    EXPECT_NEAR(drawn["g1f3"], 0.1 * draws, 0.04 * draws);
}

TEST_F(RootMovesTest, HugeBookCountsDoNotOverflow)
{
    BuildEngine(0, 1, "use_hints=off\n");
    SetBook({{"e2e4", 2000000000}, {"d2d4", 2000000000}, {"g1f3", 300000000}});
    BuildRootMoves(*engine);
    CMove move = 0;
    const std::string out = CaptureOutput([&] { move = ProbeBook(*engine); });
    EXPECT_EQ(out, "Book moves: e4 (46%, 2000000000), d4 (46%, 2000000000), Nf3 (6%, 300000000)\n");
    EXPECT_NE(move, 0u);
}

}  // namespace
