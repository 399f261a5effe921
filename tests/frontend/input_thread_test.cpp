#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/board/move.h"
#include "core/search/search_clock.h"
#include "frontend/command_queue.h"
#include "frontend/input_thread.h"
#include "tests/support/fixtures.h"

namespace {

using Lines = std::vector<std::string>;

class InputReaderTest : public testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override
    {
        Reset();
        CommandQueue.Release();
    }
    static void Reset()
    {
        EnsureTables();
        InitCommandQueue();
        InitSearchControl();
        SearchClock.stopRequested = 0;
        SearchClock.inputEnded = 0;
        SearchClock.searchUnderWay = 0;
    }

    // Runs the reader over the bytes and returns every line it queued.
    static Lines Read(const std::string& bytes)
    {
        std::FILE* file = std::tmpfile();
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::rewind(file);
        ReadInputLines(file);
        std::fclose(file);
        Lines lines;
        while (!CommandQueue.IsEmpty())
            lines.push_back(CommandQueue.Pop().Str());
        return lines;
    }
};

const CMove ExpectedE7E5 = BuildMove(E7, E5, Pawn);

TEST_F(InputReaderTest, PredictedRepliesMissesStopWordsAndEmptyLines)
{
    enum Pending { None, Interrupts, MoveNow };
    struct Case {
        const char* name;
        const char* line;
        CMove expected;       // the engine's prediction while a ponder search runs
        bool queued;
        const char* queuedAs;
        bool stopped;
        bool endsPonderWait;
        // Until the command loop takes the line, a search of the game that starts stops at once,
        // and (but behind "?") no ponder search starts.
        Pending pending;
    };
    const Case cases[] = {
        {"the predicted reply after usermove is a hit", "usermove e7e5", ExpectedE7E5, true, "usermove e7e5", false, true,
         Interrupts},
        {"the predicted reply as a bare move is a hit", "e7e5", ExpectedE7E5, true, "e7e5", false, true, Interrupts},
        {"another reply is a miss", "usermove e7e6", ExpectedE7E5, true, "usermove e7e6", true, true, Interrupts},
        {"texts are compared, not moves", "usermove e7e5x", ExpectedE7E5, true, "usermove e7e5x", true, true,
         Interrupts},
        {"an empty line stands for the predicted reply", "", ExpectedE7E5, true, "e7e5", false, true, Interrupts},
        {"an empty line without a prediction only stops", "", 0, false, "", true, true, None},
        {"usermove without a move is a miss", "usermove", ExpectedE7E5, true, "usermove", true, true, Interrupts},
        {"any move without a prediction stops", "e2e4", 0, true, "e2e4", true, true, Interrupts},
        {"stop word ?", "?", ExpectedE7E5, true, "?", true, true, MoveNow},
        {"stop word new", "new", ExpectedE7E5, true, "new", true, true, Interrupts},
        {"stop word undo", "undo", ExpectedE7E5, true, "undo", true, true, Interrupts},
        {"stop word exit", "exit", ExpectedE7E5, true, "exit", true, true, Interrupts},
        {"a stop word needs the exact line", "new ", ExpectedE7E5, true, "new ", false, false, None},
        {"result is a stop word by its first six characters", "result 1-0 {White mates}", 0, true,
         "result 1-0 {White mates}", true, true, Interrupts},
        {"setboard is a stop word by its first word", "setboard 8/8/8/8/8/8/8/K6k w - - 0 1", ExpectedE7E5, true,
         "setboard 8/8/8/8/8/8/8/K6k w - - 0 1", true, true, Interrupts},
        {"setboard alone is not", "setboard", ExpectedE7E5, true, "setboard", false, false, None},
        {"other lines pass unchanged", "level 40 5 0", ExpectedE7E5, true, "level 40 5 0", false, false, None},
        {"upper case is not a move", "E7E6", ExpectedE7E5, true, "E7E6", false, false, None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        SearchControl.SetExpectedMove(c.expected);
        SearchControl.SetPonderActive(true);
        CString line = c.line;
        EXPECT_EQ(HandleInputLine(line), c.queued);
        if (c.queued) {
            EXPECT_EQ(line, c.queuedAs);
        }
        EXPECT_EQ(SearchClock.stopRequested.load() != 0, c.stopped);
        // A move or a stop word ends the wait of the ponder search; other lines leave it.
        EXPECT_EQ(SearchControl.PonderActive(), !c.endsPonderWait);
        // The command loop sees in the line it takes what the reader counted.
        EXPECT_EQ(IsInterruption(line), c.pending != None);
        EXPECT_EQ(IsMoveNowRequest(line), c.pending == MoveNow);
        // While the line waits: a search of the game started now stops at once ...
        SearchClock.StartUnlessInterrupted(100000);
        EXPECT_EQ(SearchMustStop(), c.pending != None);
        // ... and a ponder search may start only behind "?".
        EXPECT_EQ(SearchControl.SetPonderActiveUnlessStopped(), c.pending != Interrupts);
        // Once it is taken, neither holds any more.
        SearchControl.InterruptionTaken(IsMoveNowRequest(line));
        SearchControl.SetPonderActive(false);
        SearchClock.StartUnlessInterrupted(100000);
        EXPECT_FALSE(SearchMustStop());
        EXPECT_TRUE(SearchControl.SetPonderActiveUnlessStopped());
    }
}

TEST_F(InputReaderTest, EveryLineOfABurstStopsTheSearchesStartedBeforeItIsTaken)
{
    // Three interruptions read at once: the searches started for the first two stop at once, the
    // one started after the last has been taken runs.
    for (const char* line : {"undo", "e2e4", "?"}) {
        CString text = line;
        ASSERT_TRUE(HandleInputLine(text));
        ASSERT_TRUE(CommandQueue.Push(text));
    }
    for (int taken = 0; taken < 3; ++taken) {
        SearchClock.StartUnlessInterrupted(100000);
        EXPECT_TRUE(SearchMustStop()) << taken;
        const CString line = CommandQueue.Pop();
        SearchControl.InterruptionTaken(IsMoveNowRequest(line));
    }
    SearchClock.StartUnlessInterrupted(100000);
    EXPECT_FALSE(SearchMustStop());
    EXPECT_FALSE(SearchControl.InterruptionPending());
}

TEST_F(InputReaderTest, QuitIsQueuedTwiceAndEndsTheInputForGood)
{
    EXPECT_EQ(Read("force\nquit\nnot read\n"), (Lines{"force", "quit", "quit"}));
    EXPECT_TRUE(SearchControl.EndOfInput());
    EXPECT_EQ(SearchClock.inputEnded.load(), 1);
    EXPECT_EQ(SearchClock.stopRequested.load(), 1);
    EXPECT_TRUE(SearchMustStop());
}

TEST_F(InputReaderTest, EndOfInputCountsAsQuit)
{
    SearchControl.SetExpectedMove(ExpectedE7E5);
    SearchControl.SetPonderActive(true);
    // The predicted move is not queued for the missing line; the last line lacks its line end.
    EXPECT_EQ(Read("level 40 5 0\ndisplay"), (Lines{"level 40 5 0", "display", "quit", "quit"}));
    EXPECT_TRUE(SearchControl.EndOfInput());
    EXPECT_FALSE(SearchControl.PonderActive());
    EXPECT_EQ(SearchClock.inputEnded.load(), 1);
    EXPECT_EQ(Read(""), (Lines{"quit", "quit"}));
}

TEST_F(InputReaderTest, LongLinesAndCarriageReturns)
{
    const std::string kept(MaxInputLineLength, 'a');
    const std::string exact(MaxInputLineLength - 1, 'b');
    const Lines lines = Read(kept + "quit\n" + exact + "\r\n" + kept + "\r\nfoo\r\nquit\r\n");
    EXPECT_EQ(lines, (Lines{kept, exact, kept, "foo", "quit", "quit"}));
}

TEST_F(InputReaderTest, ResultWaitsForThePendingStopOfASearchOnly)
{
    // A stop raised for a search under way that nobody takes here: the reader waits the whole
    // 1 + 10 + 100 + 1,000 ms. A stop raised while no search ran ("new" or "force" while idle,
    // a move in force mode) has nobody to take it: no wait.
    for (const bool searching : {true, false}) {
        SCOPED_TRACE(searching ? "a search under way" : "idle");
        Reset();
        SearchClock.searchUnderWay = searching ? 1 : 0;
        SearchClock.stopRequested = 1;
        const auto start = std::chrono::steady_clock::now();
        CString line = "result 1/2-1/2";
        EXPECT_TRUE(HandleInputLine(line));
        const auto waited = std::chrono::steady_clock::now() - start;
        if (searching) {
            EXPECT_GE(waited, std::chrono::milliseconds(1111));
        } else {
            EXPECT_LT(waited, std::chrono::milliseconds(1000));
        }
        EXPECT_EQ(SearchClock.stopRequested.load(), 1);
        SearchClock.searchUnderWay = 0;
    }
}

TEST(LooksLikeMove, Texts)
{
    const std::pair<const char*, bool> cases[] = {
        {"e2e4", true}, {"a1h8", true}, {"e7e8q", true}, {"e7e8r", true}, {"e7e8b", true}, {"e7e8n", true},
        {"e7e8k", false}, {"e7e8Q", false}, {"E2E4", false}, {"e2e", false}, {"e2e4e5", false}, {"i2i4", false},
        {"e0e4", false}, {"e2e9", false}, {"", false}, {"e2e4 ", false},
    };
    for (const auto& [text, looks] : cases)
        EXPECT_EQ(LooksLikeMove(text), looks) << text;
}

}  // namespace
