// The engine's turn: the time budget, the clock after the move, the report lines, and the turn
// itself on the game object (ponder results, analysis, positions the engine must not play in).
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

#include "core/board/legal_move.h"
#include "core/board/makemove.h"
#include "core/board/move_text.h"
#include "core/board/verify.h"
#include "core/eval/pawn_hash.h"
#include "core/search/search_clock.h"
#include "core/search/trans_table.h"
#include "frontend/think_and_move.h"
#include "tests/support/fixtures.h"
#include "tests/support/game_fixture.h"

namespace {

constexpr i32 IntMax = std::numeric_limits<i32>::max();

using ThinkAndMoveTest = GameFixture;

bool Logged(const std::vector<std::string>& log, const std::string& line)
{
    return std::find(log.begin(), log.end(), line) != log.end();
}

// The number of the log's last "Number of nodes = " line.
long LastNodeCount(const std::vector<std::string>& log)
{
    long nodes = -1;
    for (const std::string& line : log) {
        if (line.rfind("O: Number of nodes = ", 0) == 0)
            nodes = std::stol(line.substr(21));
    }
    return nodes;
}

TEST_F(ThinkAndMoveTest, MoveTimeBudgets)
{
    struct Case {
        const char* name;
        i32 levelMoves, levelIncrement, ownTime, opponentTime, ply;
        bool ponder;
        EngineMode mode;
        i32 budget;
    };
    const Case cases[] = {
        {"defaults, first move", 1, 0, 6000, 0, 0, false, Play, 3000000},
        {"40 moves in 5 minutes, ply 0", 40, 0, 300, 0, 0, false, Play, 7317},
        {"40 moves in 5 minutes, ply 78", 40, 0, 300, 0, 78, false, Play, 150000},
        {"ply 81 is move 40: a new period of 40", 40, 0, 300, 0, 81, false, Play, 7317},
        {"no periods, no increment", 0, 0, 300, 0, 0, false, Play, 10000},
        {"the same with pondering", 0, 0, 300, 0, 0, true, Play, 12500},
        {"below a minute the share is halved", 0, 0, 50, 0, 0, false, Play, 833},
        {"increment, 120 s on the clock", 0, 12, 120, 0, 0, false, Play, 16000},
        {"increment, 20 s", 0, 12, 20, 0, 0, false, Play, 12000},
        {"increment, 10 s", 0, 12, 10, 0, 0, false, Play, 6000},
        {"an opponent with twice the time", 0, 0, 100, 200, 0, false, Play, 1666},
        {"periods never look at the opponent", 40, 0, 100, 200, 0, false, Play, 2439},
        {"an opponent with less time changes nothing", 0, 0, 100, 50, 0, false, Play, 3333},
        {"analysis", 40, 0, 300, 0, 0, false, Analyze, 86400000},
        {"a clock at zero", 0, 0, 0, 0, 0, false, Play, 0},
        {"a clock below zero", 0, 0, -30, 0, 0, false, Play, 0},
        {"below zero with increment and an opponent with more time", 0, 12, -5, 100, 0, false, Play, 0},
        {"a huge clock overflows 32 bits, held at the limit", 0, 0, IntMax, 0, 0, false, Play, MaxMoveTimeMs},
        {"a huge clock with periods", 1, 0, IntMax, 0, 0, false, Play, MaxMoveTimeMs},
        {"a huge increment", 0, IntMax, 10, 0, 0, false, Play, MaxMoveTimeMs},
        {"a huge opponent clock", 0, 0, 100, IntMax, 0, false, Play, 0},
        {"a negative number of moves counts the clock as one move's", -1, 0, 300, 0, 0, false, Play, 300000},
        {"the smallest number of moves", std::numeric_limits<i32>::min(), 0, 300, 0, 10, false, Play, 300000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->levelMoves = c.levelMoves;
        game->levelIncrement = c.levelIncrement;
        game->ownTime = c.ownTime;
        game->opponentTime = c.opponentTime;
        game->position.ply = c.ply;
        game->ponderEnabled = c.ponder ? 1 : 0;
        game->mode = c.mode;
        EXPECT_EQ(ComputeMoveTime(*game), c.budget);
    }
}

TEST_F(ThinkAndMoveTest, OwnClockAfterTheMove)
{
    struct Case {
        const char* name;
        i32 levelMoves, levelBase, levelIncrement, ownTime, ply;
        u32 elapsedMs;
        i32 expected;
        const char* clockLine;
    };
    const Case cases[] = {
        {"1,499 ms round down to one second", 0, 6000, 0, 6000, 1, 1499, 5999, "On my clock is: 99min. 59s."},
        {"500 ms round up", 0, 6000, 0, 10, 1, 500, 9, "On my clock is: 0min. 9s."},
        {"a clock below zero", 0, 6000, 0, -74, 1, 600, -75, "On my clock is: -1min. -15s."},
        {"increment added", 0, 120, 12, 100, 1, 2500, 109, "On my clock is: 1min. 49s."},
        {"ply 80 starts period 41..80: base time, nothing deducted", 40, 300, 0, 10, 80, 5000, 300,
         "On my clock is: 5min. 0s."},
        {"inside the period the time is deducted", 40, 300, 0, 10, 82, 5000, 5, "On my clock is: 0min. 5s."},
        {"one move a period: reset after every move", 1, 6000, 0, 100, 5, 90000, 6000,
         "On my clock is: 100min. 0s."},
        {"held at the i32 limit", 0, 0, IntMax, IntMax, 1, 0, IntMax, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->xboardMode = 0;
        game->levelMoves = c.levelMoves;
        game->levelBase = c.levelBase;
        game->levelIncrement = c.levelIncrement;
        game->ownTime = c.ownTime;
        game->position.ply = c.ply;
        SetTestClock(1000 + c.elapsedMs);
        const std::string printed = Capture([&] { UpdateOwnClock(*game, 1000); });
        EXPECT_EQ(game->ownTime, c.expected);
        if (c.clockLine != nullptr) {
            EXPECT_EQ(printed, std::string(c.clockLine) +
                                   "\nIf there is a difference use the time command to correct the remaining time.\n");
        }
        // Protocol mode keeps the lines in the log only.
        game->xboardMode = 1;
        game->ownTime = c.ownTime;
        EXPECT_EQ(Capture([&] { UpdateOwnClock(*game, 1000); }), "");
    }
}

TEST_F(ThinkAndMoveTest, ReportLines)
{
    const CMove move = BuildMove(E7, E8, Pawn, 0, Queen);
    EXPECT_EQ(Capture([&] { SendMove(*game, move); }), "move e7e8q\n");
    game->xboardMode = 0;
    EXPECT_EQ(Capture([&] { SendMove(*game, move); }), "move e7e8q <<<<<<<<<<<<<<<<<<<<<<<\n");

    // Counters cleared: -1 for both ratios.
    TransTable.probes = TransTable.hits = 0;
    PawnHash.probes = PawnHash.hits = 0;
    game->engine.nodeTotal = 1234;
    EXPECT_EQ(Capture([&] { ReportSearchStatistics(*game); }),
              "Number of nodes = 1234\nTransp hit ratio = -1\nPawns hit ratio = -1\n");
    TransTable.probes = 3;
    TransTable.hits = 2;
    PawnHash.probes = 7;
    PawnHash.hits = 7;
    EXPECT_EQ(Capture([&] { ReportSearchStatistics(*game); }),
              "Number of nodes = 1234\nTransp hit ratio = 66\nPawns hit ratio = 100\n");

    // The move time line needs post; the predicted answer is SAN with the check sign.
    SetFen("4k3/8/8/8/8/8/8/R3K3 b - - 0 1");
    SearchControl.SetExpectedMove(BuildMove(E8, D8, King));
    SetTestClock(5000);
    SearchClock.Start(3000);
    SetTestClock(5200);
    game->post = 1;
    EXPECT_EQ(Capture([&] { ReportMoveTime(*game); }),
              "Move time = 3000ms., used time = 200ms., saved time = 2800ms.\nPredicted answer = Kd8\n");
    game->post = 0;
    SearchControl.SetExpectedMove(0);
    SetTestClock(9000);
    EXPECT_EQ(Capture([&] { ReportMoveTime(*game); }), "Predicted answer = \n");
    EXPECT_TRUE(Logged(LoggedLines(), "O: Move time = 3000ms., used time = 4000ms., saved time = 0ms."));
    game->xboardMode = 1;
    EXPECT_EQ(Capture([&] { ReportMoveTime(*game); }), "");
}

// A position without hints or book entries and with many legal moves.
const char* const MiddleGame = "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2N2N2/PPPP1PPP/R1BQK2R w KQkq - 0 1";

// Short searches: no periods, 3 seconds on the clock.
void ShortClock(CGame& game)
{
    game.levelMoves = 0;
    game.levelIncrement = 0;
    game.ownTime = 3;
    game.opponentTime = 0;
}

TEST_F(ThinkAndMoveTest, APonderHitPlaysTheKeptMoveForThatPositionOnly)
{
    struct Case {
        const char* name;
        bool ponderHit;
        bool keyMatches;
        bool kept;  // the kept move is played without a search
    };
    const Case cases[] = {
        {"a hit for this position", true, true, true},
        {"a result kept for another position", true, false, false},
        {"no hit", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetFen(MiddleGame);
        ShortClock(*game);
        game->ponderEnabled = 1;
        game->mode = Play;
        // No reader thread: the ponder search after the move must not start.
        SearchControl.SetEndOfInput(true);
        // A legal move the search would not choose.
        const CMove kept = LegalMove(game->position, "a2a3");
        const u64 key = game->position.hashKey ^ (c.keyMatches ? 0 : 1);
        SearchControl.SetPonderResult(kept, key);
        CPosition before;
        CopyPosition(before, game->position);

        const std::string printed = Capture([&] { ThinkAndMove(*game, c.ponderHit); });
        ASSERT_EQ(game->position.ply, 1);
        const CMove played = game->position.moveHistory[0];
        EXPECT_TRUE(IsLegalMove(before, played));
        EXPECT_NE(printed.find("move " + std::string(MoveToCoordinates(played).GetString()) + "\n"), std::string::npos);
        if (c.kept) {
            EXPECT_EQ(played, kept);
            EXPECT_EQ(LastNodeCount(LoggedLines()), 0);
        } else {
            EXPECT_NE(played, kept);
            EXPECT_GT(LastNodeCount(LoggedLines()), 1000);
        }
        // The turn spent the old prediction.
        EXPECT_EQ(SearchControl.PonderResult(), 0u);
        EXPECT_FALSE(SearchControl.PonderActive());
        EXPECT_TRUE(VerifyPosition(game->position));
    }
}

TEST_F(ThinkAndMoveTest, AfterRemoveTheOldPredictionIsNotPlayed)
{
    // The engine, White, played b2b3, predicted h7h6 and kept a3a4 from its ponder search for the
    // position after it. "remove" goes back to the position after a2a3, where the user plays the
    // predicted text: that is no ponder hit, and the engine searches this position afresh.
    SetFen(MiddleGame);
    ShortClock(*game);
    game->ponderEnabled = 1;
    game->mode = Play;
    game->engineColor = 1;
    SearchControl.SetEndOfInput(true);
    PlayMoves(game->position, "a2a3 a7a6 b2b3");
    SearchControl.SetExpectedMove(LegalMove(game->position, "h7h6"));
    const CMove predicted = LegalMove(game->position, "h7h6");
    const u32 oldFlags = MakeMove(game->position, predicted);
    const CMove kept = LegalMove(game->position, "a3a4");
    SearchControl.SetPonderResult(kept, game->position.hashKey);
    UnmakeMove(game->position, predicted, oldFlags);

    Run("remove");
    ASSERT_EQ(game->position.ply, 1);
    Run("h7h6");
    ASSERT_EQ(game->position.ply, 3);
    EXPECT_NE(game->position.moveHistory[2], kept);
    EXPECT_GT(LastNodeCount(LoggedLines()), 1000);
    EXPECT_TRUE(VerifyPosition(game->position));
}

TEST_F(ThinkAndMoveTest, NoMoveWherePlayCannotGoOn)
{
    struct Case {
        const char* name;
        const char* fen;
        const char* command;  // run before the turn
        bool console;
        EngineMode mode;
        const char* output;
    };
    const Case cases[] = {
        {"White to move is mated", "4k3/8/8/8/8/8/5PPP/3r2K1 w - - 0 1", nullptr, false, Play, "0-1 {Black mates}\n"},
        {"Black to move is mated", "3R2k1/5ppp/8/8/8/8/8/4K3 b - - 0 1", nullptr, false, Play, "1-0 {White mates}\n"},
        {"stalemate", "k7/2Q5/1K6/8/8/8/8/8 b - - 0 1", nullptr, false, Play, "1/2-1/2 {Stalemate}\n"},
        {"analysis of a mated position", "3R2k1/5ppp/8/8/8/8/8/4K3 b - - 0 1", nullptr, false, Analyze,
         "1-0 {White mates}\n"},
        {"analysis of a stalemate", "k7/2Q5/1K6/8/8/8/8/8 b - - 0 1", nullptr, false, Analyze, "1/2-1/2 {Stalemate}\n"},
        {"the side not to move in check, protocol", "4k3/4r3/8/8/8/8/8/4K3 w - - 0 1", "black", false, Play,
         "tellusererror Illegal position\n"},
        {"the same at the console", "4k3/4r3/8/8/8/8/8/4K3 w - - 0 1", "black", true, Play,
         "Illegal position: 4k3/4r3/8/8/8/8/8/4K3 b - - 0 1\n"},
        {"the same in analysis", "4k3/4r3/8/8/8/8/8/4K3 w - - 0 1", "black", false, Analyze,
         "tellusererror Illegal position\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetFen(c.fen);
        if (c.command != nullptr)
            Run(c.command);
        game->mode = c.mode;
        game->xboardMode = c.console ? 0 : 1;
        CPosition before;
        CopyPosition(before, game->position);
        EXPECT_EQ(Capture([&] { ThinkAndMove(*game, false); }), c.output);
        EXPECT_TRUE(SamePosition(game->position, before));
        EXPECT_EQ(game->mode, c.mode);
        game->xboardMode = 1;
    }
}

TEST_F(ThinkAndMoveTest, AnalysisSendsNothing)
{
    // A mate in one ends the analysis by itself.
    SetFen("6k1/5ppp/8/8/8/8/8/R3K3 w - - 0 1");
    game->mode = Analyze;
    CPosition before;
    CopyPosition(before, game->position);
    const std::string printed = Capture([&] { ThinkAndMove(*game, false); });
    EXPECT_EQ(printed.find("move "), std::string::npos) << printed;
    EXPECT_NE(printed.find("Ra8"), std::string::npos) << printed;  // the thinking line shows the mate
    EXPECT_TRUE(SamePosition(game->position, before));
    EXPECT_EQ(game->mode, Analyze);
}

TEST_F(ThinkAndMoveTest, TheLastMoveOfTheGameLeavesNoPonderingBehind)
{
    // The white king can only step between a1 and b1; its move repeats the position a third time.
    // The table holds a reply for the position after it, so a reply is predicted and pondering
    // announced, and the end of the game must withdraw it.
    SetFen("2r4k/8/8/8/8/8/7r/K7 w - - 0 1");
    PlayMoves(game->position, "a1b1 c8c7 b1a1 c7c8 a1b1 c8c7 b1a1 c7c8");
    game->ponderEnabled = 1;
    game->mode = Play;
    const CMove move = LegalMove(game->position, "a1b1");
    const u32 oldFlags = MakeMove(game->position, move);
    TransTable.Store(game->position.hashKey, LegalMove(game->position, "c8c7"), 0, 1, BoundExact, false);
    UnmakeMove(game->position, move, oldFlags);

    const std::string printed = Capture([&] { ThinkAndMove(*game, false); });
    EXPECT_NE(printed.find("move a1b1\n1/2-1/2 {Draw by triple repetition}\n"), std::string::npos) << printed;
    EXPECT_EQ(SearchControl.ExpectedMove(), LegalMove(game->position, "c8c7"));
    EXPECT_FALSE(SearchControl.PonderActive());
}

TEST_F(ThinkAndMoveTest, AfterQuitOrAnInterruptionNoPonderSearchStarts)
{
    // endOfInput set, or an interruption read and not yet taken by the command loop: pondering is
    // not even announced, and the turn ends after the move. Once the line is taken, it is again.
    // A request to move now leaves pondering alone.
    enum Kind { Quit, Interruption, MoveNow };
    for (const Kind kind : {Quit, Interruption, MoveNow}) {
        SCOPED_TRACE(kind == Quit ? "quit" : kind == Interruption ? "an interruption" : "a request to move now");
        SetFen(MiddleGame);
        ShortClock(*game);
        game->ponderEnabled = 1;
        game->mode = Play;
        if (kind == Quit)
            SearchControl.SetEndOfInput(true);
        else
            SearchControl.InterruptionRead(kind == MoveNow);
        if (kind == MoveNow) {
            // No turn here: with no reader thread the ponder search would never end.
            EXPECT_TRUE(SearchControl.SetPonderActiveUnlessStopped());
            SearchControl.SetPonderActive(false);
            SearchControl.InterruptionTaken(true);
            continue;
        }
        // A ponder search announced here would run without a time limit: the turn must not start.
        ASSERT_FALSE(SearchControl.SetPonderActiveUnlessStopped());
        Capture([&] { ThinkAndMove(*game, false); });
        EXPECT_EQ(game->position.ply, 1);
        EXPECT_FALSE(SearchControl.PonderActive());
        if (kind == Quit)
            SearchControl.SetEndOfInput(false);
        else
            SearchControl.InterruptionTaken(false);
        EXPECT_TRUE(SearchControl.SetPonderActiveUnlessStopped());
        EXPECT_TRUE(SearchControl.PonderActive());
        SearchControl.SetPonderActive(false);
    }
}

TEST_F(ThinkAndMoveTest, AnInterruptionWaitingInTheQueueEndsTheSearchAtOnce)
{
    // The line that raised the stop was read before the search started (a burst: "go" and "force"
    // in one write): the stop is kept, the engine moves without searching. Once the line is taken,
    // the same turn searches again.
    for (const bool moveNow : {false, true}) {
        SCOPED_TRACE(moveNow ? "?" : "force");
        for (const bool pending : {true, false}) {
            SCOPED_TRACE(pending ? "pending" : "taken");
            SetFen(MiddleGame);
            game->levelMoves = 0;
            game->levelIncrement = 0;
            game->ownTime = 60;  // 2 s for the move
            game->mode = Play;
            SearchControl.InterruptionRead(moveNow);
            StopThinking();
            if (!pending)
                SearchControl.InterruptionTaken(moveNow);
            Capture([&] { ThinkAndMove(*game, false); });
            EXPECT_EQ(game->position.ply, 1);
            const long nodes = LastNodeCount(LoggedLines());
            if (pending) {
                // Only the depth-0 scores of the root moves, which come before the first stop test.
                EXPECT_LE(nodes, game->engine.rootCount);
            } else {
                EXPECT_GT(nodes, 1000);
            }
            SearchControl.InterruptionTaken(moveNow);
        }
    }
}

}  // namespace
