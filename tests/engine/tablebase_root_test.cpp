// The tablebase decision at the root: the value of every reply, the "Nalimov's moves:" line, and the
// move it plays or the drawing moves it leaves to the search.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/board/makemove.h"
#include "core/board/move_text.h"
#include "core/board/tables.h"
#include "core/engine/move_choice.h"
#include "core/engine/root_moves.h"
#include "core/engine/tablebase_root.h"
#include "core/search/search_clock.h"
#include "core/tablebases/tablebase_limit.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/fixtures.h"
#include "tests/support/search_runner.h"
#include "tests/support/tablebase_files.h"
#include "tests/support/tablebase_outcome.h"
#include "tests/support/tablebase_positions.h"

namespace {

class TablebaseRootTest : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        ASSERT_EQ(UseSolvedTablebases(scratch.Path("tb")), 3);
    }
    void TearDown() override
    {
        StopUsingTablebases();
        EngineFixture::TearDown();
    }

    // The root list of the game position as the turn builds it, then the decision.
    CMove Decide()
    {
        engine->ClearSearchCounters();
        BuildRootMoves(*engine);
        return ProbeTablebasesAtRoot(*engine);
    }

    // The solver's byte of the game position after `move`.
    i8 ByteAfter(CMove move)
    {
        const u32 oldFlags = MakeMove(*position, move);
        const i8 b = SolvedPositionByte(*position);
        UnmakeMove(*position, move, oldFlags);
        return b;
    }

    // "Nalimov's moves: Ka2 (-20030), Kb1 (-20028)" from the first `count` entries of the root list.
    std::string ListedMoves(int count)
    {
        std::string line = "Nalimov's moves:";
        for (int i = 0; i < count; ++i)
            line += std::string(i > 0 ? "," : "") + " " + MoveToSan(engine->rootMoves[i], *position, true).GetString() +
                    " (" + std::to_string(engine->rootScores[i]) + ")";
        return line;
    }
};

// Visits every 53rd legal position of a solved class side whose byte `wanted` accepts, every other
// one with the colours exchanged.
void ForSampledPositions(int id, int side, const std::function<bool(i8)>& wanted,
                         const std::function<void(const CPosition&)>& visit)
{
    int counter = 0;
    for (int wk = 0; wk < 64; ++wk)
        for (int bk = 0; bk < 64; ++bk)
            for (int x = 0; x < 64; ++x) {
                const i8 b = SolvedByte(id, side, wk, bk, x);
                if (b == 127 || !wanted(b) || ++counter % 53 != 0)
                    continue;
                visit(*SolvedClassPosition(id, side, wk, bk, x, (counter / 53) % 2 == 1));
            }
}

// A won position: the move played keeps the shortest mate, and the list shows the win first.
TEST_F(TablebaseRootTest, WinKeepsTheShortestMate)
{
    int positions = 0;
    for (int id : {SolverKrk, SolverKqk})
        ForSampledPositions(id, 0, [](i8 b) { return b > 0; }, [&](const CPosition& p) {
            CopyPosition(*position, p);
            const int n = SolvedMoves(SolvedPositionByte(*position));
            const CMove move = Decide();
            ASSERT_NE(move, 0u);
            const i8 after = ByteAfter(move);
            ASSERT_LE(after, 0) << CoordinateText(move);
            ASSERT_EQ(SolvedMoves(after), n - 1) << CoordinateText(move);
            ASSERT_EQ(engine->rootMoves[0], move);
            ASSERT_EQ(engine->rootScores[0], -SolvedScore(after));
            ASSERT_EQ(engine->useTablebasesInSearch, 1);
            ++positions;
        });
    EXPECT_GT(positions, 2000);
}

// Every move loses: the one that puts the mate off longest is played at once.
TEST_F(TablebaseRootTest, LosingSideResistsLongest)
{
    int positions = 0;
    for (int id : {SolverKrk, SolverKqk})
        ForSampledPositions(id, 1, [](i8 b) { return b < 0 && b != -126; }, [&](const CPosition& p) {
            CopyPosition(*position, p);
            const int n = SolvedMoves(SolvedPositionByte(*position));
            const CMove move = Decide();
            ASSERT_NE(move, 0u);
            ASSERT_EQ(SolvedMoves(ByteAfter(move)), n) << CoordinateText(move);
            for (int i = 1; i < engine->rootCount; ++i)
                ASSERT_LE(engine->rootScores[i], engine->rootScores[0]);
            ++positions;
        });
    EXPECT_GT(positions, 1000);
}

// The best result is a draw: only the drawing moves stay, and the tree may not probe.
TEST_F(TablebaseRootTest, DrawKeepsOnlyTheDrawingMoves)
{
    int positions = 0;
    for (int id : {SolverKpk, SolverKrk})
        ForSampledPositions(id, 1, [](i8 b) { return b == 0; }, [&](const CPosition& p) {
            CopyPosition(*position, p);
            engine->rootCount = 0;
            if (BuildRootMoves(*engine) != RootMovesFound)
                return;  // stalemate
            int draws = 0;
            for (int i = 0; i < engine->rootCount; ++i)
                draws += ByteAfter(engine->rootMoves[i]) == 0;
            ASSERT_EQ(ProbeTablebasesAtRoot(*engine), 0u);
            ASSERT_EQ(engine->rootCount, draws);
            for (int i = 0; i < engine->rootCount; ++i)
                ASSERT_EQ(ByteAfter(engine->rootMoves[i]), 0) << CoordinateText(engine->rootMoves[i]);
            ASSERT_EQ(engine->useTablebasesInSearch, 0);
            ++positions;
        });
    EXPECT_GT(positions, 1000);
}

// Kings and pawn: the move that wins among moves that draw is played at once, its number first.
TEST_F(TablebaseRootTest, OneWinAmongDraws)
{
    // White's king in front of its pawn: the king moves that keep the opposition win, the others
    // and the pawn's push draw. Two plies into the game: move 2.
    SetFen("3k4/8/8/3K4/4P3/8/8/8 w - - 0 1");
    PlayMoves(*position, "d5e5 d8e8");
    BuildEngine(0, 1);
    engine->rootCount = 0;
    BuildRootMoves(*engine);
    int wins = 0;
    for (int i = 0; i < engine->rootCount; ++i)
        wins += ByteAfter(engine->rootMoves[i]) < 0;
    ASSERT_GE(wins, 1);
    ASSERT_LT(wins, engine->rootCount);
    CMove move = 0;
    const std::string out = CaptureOutput([&] { move = ProbeTablebasesAtRoot(*engine); });
    ASSERT_NE(move, 0u);
    EXPECT_LT(ByteAfter(move), 0);
    EXPECT_EQ(out, "2. " + std::string(MoveToSan(move, *position, true).GetString()) + " " +
                       ListedMoves(engine->rootCount) + "\n");
}

// The line in both modes, on the screen, in the log and as a tell, with the move number of the game.
TEST_F(TablebaseRootTest, TheLine)
{
    struct Case {
        const char* fen;
        const char* moves;
        u8 xboardMode;
        u8 post;
        u8 icsMode;
        const char* screen;
        const char* logged;
    };
    const Case cases[] = {
        // Every move loses: the move to play stands in front.
        {"k7/8/1K6/8/8/8/8/3R4 b - - 0 1", "", 0, 1, 0, "1. ... Kb8 Nalimov's moves: Kb8 (-20030)\n",
         "1. ... Kb8 Nalimov's moves: Kb8 (-20030)"},
        {"1k6/8/2K5/8/8/8/8/3R4 b - - 0 1", "b8a8 c6b6", 1, 1, 0,
         "0 -20030 0 0 2. ... Kb8 Nalimov's moves: Kb8 (-20030)\n", "2. ... Kb8 Nalimov's moves: Kb8 (-20030)"},
        {"1k6/8/2K5/8/8/8/8/3R4 b - - 0 1", "b8a8 c6b6", 1, 1, 1,
         "0 -20030 0 0 2. ... Kb8 Nalimov's moves: Kb8 (-20030)\ntellothers 2. ... Kb8 Nalimov's moves: Kb8 (-20030)\n",
         "2. ... Kb8 Nalimov's moves: Kb8 (-20030)"},
        {"k7/8/1K6/8/8/8/8/3R4 b - - 0 1", "", 1, 0, 0, "", "1. ... Kb8 Nalimov's moves: Kb8 (-20030)"},
        {"k7/8/1K6/8/8/8/8/3R4 b - - 0 1", "", 0, 0, 0, "", "1. ... Kb8 Nalimov's moves: Kb8 (-20030)"},
        // A draw decides nothing: no move in front. The king takes the pawn without a probe.
        {"8/8/8/8/4P3/3k4/8/7K b - - 0 1", "", 0, 1, 0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.moves);
        SetFen(c.fen);
        if (*c.moves)
            PlayMoves(*position, c.moves);
        BuildEngine(c.xboardMode, c.post);
        engine->icsMode = c.icsMode;
        const size_t logBefore = LoggedLines().size();
        engine->rootCount = 0;
        BuildRootMoves(*engine);
        const int count = engine->rootCount;
        const std::string out = CaptureOutput([&] { ProbeTablebasesAtRoot(*engine); });
        const std::vector<std::string> log = LoggedLines();
        std::vector<std::string> added(log.begin() + static_cast<std::ptrdiff_t>(logBefore), log.end());
        if (c.screen == nullptr) {
            // Kxe4 (0) first, then the king moves that let the pawn run.
            const std::string line = ListedMoves(count);
            EXPECT_EQ(line.rfind("Nalimov's moves: Kxe4 (0)", 0), 0u) << line;
            EXPECT_EQ(out, line + "\n");
            EXPECT_EQ(added, std::vector<std::string>{"O: " + line});
            continue;
        }
        EXPECT_EQ(out, c.screen);
        std::vector<std::string> expected{std::string("O: ") + c.logged};
        if (c.icsMode)
            expected.push_back(std::string("O: tellothers ") + c.logged);
        EXPECT_EQ(added, expected);
    }
}

// A reply the tables cannot answer: the message, and the search decides over the whole list.
TEST_F(TablebaseRootTest, FailedProbeLeavesTheChoiceToTheSearch)
{
    // Only kings and pawn: the promotion reaches a class that is not registered.
    ForgetTablebases();
    std::filesystem::create_directories(scratch.Path("kpk"));
    WriteSolvedTables(scratch.Path("kpk"), SolverKpk, CTableSpelling::Plain);
    MaxTablebasePieces = RegisterAndLayOut(scratch.Path("kpk"));
    for (u8 xboardMode : {0, 1}) {
        SCOPED_TRACE(int(xboardMode));
        SetFen("8/4P3/8/8/8/8/k7/4K3 w - - 0 1");
        BuildEngine(xboardMode, 1);
        engine->rootCount = 0;
        BuildRootMoves(*engine);
        const i32 count = engine->rootCount;
        const size_t logBefore = LoggedLines().size();
        CMove move = 1;
        const std::string out = CaptureOutput([&] { move = ProbeTablebasesAtRoot(*engine); });
        EXPECT_EQ(move, 0u);
        EXPECT_EQ(out, xboardMode ? "" : "Error in Nalimov's databases.\n");
        const std::vector<std::string> log = LoggedLines();
        EXPECT_EQ(std::vector<std::string>(log.begin() + static_cast<std::ptrdiff_t>(logBefore), log.end()),
                  std::vector<std::string>{"O: Error in Nalimov's databases."});
        EXPECT_EQ(engine->rootCount, count);
        EXPECT_EQ(engine->useTablebasesInSearch, 1);
    }
}

// Outside the registered piece counts, and without a move to choose, nothing is probed or written.
TEST_F(TablebaseRootTest, NothingToDecide)
{
    const struct {
        const char* fen;
        i32 maxPieces;
    } cases[] = {
        {"k7/8/1K6/8/8/8/8/3R4 b - - 0 1", 0},    // no tables found
        {"k7/8/1K6/8/8/8/8/2NR4 b - - 0 1", 3},   // four pieces
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 3},    // stalemate: an empty root list
        {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", 3},    // mate
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        SetFen(c.fen);
        BuildEngine(0, 1);
        MaxTablebasePieces = c.maxPieces;
        engine->rootCount = 0;
        BuildRootMoves(*engine);
        const i32 count = engine->rootCount;
        engine->useTablebasesInSearch = 0;
        const size_t logBefore = LoggedLines().size();
        CMove move = 1;
        EXPECT_EQ(CaptureOutput([&] { move = ProbeTablebasesAtRoot(*engine); }), "");
        EXPECT_EQ(move, 0u);
        EXPECT_EQ(engine->rootCount, count);
        EXPECT_EQ(engine->useTablebasesInSearch, 1);
        EXPECT_EQ(LoggedLines().size(), logBefore);
    }
}

// The move choice takes the tablebase move without a search; a draw is searched among the drawing
// moves with the probes of the tree turned off.
TEST_F(TablebaseRootTest, MoveChoice)
{
    // The turn's move choice in the position, under a clock of 2,000 readings.
    const auto choose = [&](const char* fen) {
        SetFen(fen);
        BuildEngine(1, 0);
        SetClock(100000, 0);
        SearchClock.Start(2000);
        SetClock(100000, 1);
        engine->ClearSearchCounters();
        BuildRootMoves(*engine);
        return ChooseMove(*engine, true);
    };
    const CMove move = choose("8/8/8/3k4/8/8/8/Q3K3 w - - 0 1");
    const int n = SolvedMoves(SolvedPositionByte(*position));
    EXPECT_EQ(SolvedMoves(ByteAfter(move)), n - 1);
    EXPECT_EQ(engine->iteration, 0);

    // Black's king in front of the pawn: every move draws, and the tables can say no more.
    const CMove drawn = choose("4k3/8/8/8/8/4P3/8/4K3 b - - 0 1");
    EXPECT_EQ(ByteAfter(drawn), 0) << CoordinateText(drawn);
    EXPECT_GE(engine->iteration, 1);
    EXPECT_EQ(engine->useTablebasesInSearch, 0);
    EXPECT_EQ(engine->searchPos.useTablebases, 0);
    // The tree was scored by the evaluation: probes below the root would have made it the draw's 0,
    // as they do in a search allowed to probe.
    EXPECT_NE(engine->prevScore, 0);
    EnsureSearchTables(BenchTableMegabytes);
    EXPECT_EQ(SearchFixedDepth(*position, 4).score, 0);
}

}  // namespace
