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
    struct Case {
        const char* name;
        const char* line;
        CMove expected;       // the engine's prediction while a ponder search runs
        bool queued;
        const char* queuedAs;
        bool stopped;
        bool endsPonderWait;
        bool holdsPondering = false;  // no ponder search may start until the command loop takes the line
    };
    const Case cases[] = {
        {"the predicted reply after usermove is a hit", "usermove e7e5", ExpectedE7E5, true, "usermove e7e5", false, true},
        {"the predicted reply as a bare move is a hit", "e7e5", ExpectedE7E5, true, "e7e5", false, true},
        {"another reply is a miss", "usermove e7e6", ExpectedE7E5, true, "usermove e7e6", true, true},
        {"texts are compared, not moves", "usermove e7e5x", ExpectedE7E5, true, "usermove e7e5x", true, true},
        {"an empty line stands for the predicted reply", "", ExpectedE7E5, true, "e7e5", false, true},
        {"an empty line without a prediction only stops", "", 0, false, "", true, true},
        {"usermove without a move is a miss", "usermove", ExpectedE7E5, true, "usermove", true, true},
        {"any move without a prediction stops", "e2e4", 0, true, "e2e4", true, true},
        {"stop word ?", "?", ExpectedE7E5, true, "?", true, true},
        {"stop word new", "new", ExpectedE7E5, true, "new", true, true, true},
        {"stop word undo", "undo", ExpectedE7E5, true, "undo", true, true, true},
        {"stop word exit", "exit", ExpectedE7E5, true, "exit", true, true, true},
        {"a stop word needs the exact line", "new ", ExpectedE7E5, true, "new ", false, false},
        {"result is a stop word by its first six characters", "result 1-0 {White mates}", 0, true,
         "result 1-0 {White mates}", true, true, true},
        {"setboard is a stop word by its first word", "setboard 8/8/8/8/8/8/8/K6k w - - 0 1", ExpectedE7E5, true,
         "setboard 8/8/8/8/8/8/8/K6k w - - 0 1", true, true, true},
        {"setboard alone is not", "setboard", ExpectedE7E5, true, "setboard", false, false},
        {"other lines pass unchanged", "level 40 5 0", ExpectedE7E5, true, "level 40 5 0", false, false},
        {"upper case is not a move", "E7E6", ExpectedE7E5, true, "E7E6", false, false},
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
        // A stop word but "?" keeps the next ponder search from starting until it is taken.
        EXPECT_EQ(SearchControl.SetPonderActiveUnlessStopped(), !c.holdsPondering);
        SearchControl.StopWordTaken();
        EXPECT_TRUE(SearchControl.SetPonderActiveUnlessStopped());
    }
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

TEST_F(InputReaderTest, ResultWaitsForAPendingStopToBeTaken)
{
    // Nobody takes the stop here: the reader waits the whole 1 + 10 + 100 + 1,000 ms.
    SearchClock.stopRequested = 1;
    const auto start = std::chrono::steady_clock::now();
    CString line = "result 1/2-1/2";
    EXPECT_TRUE(HandleInputLine(line));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(1111));
    EXPECT_EQ(SearchClock.stopRequested.load(), 1);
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
