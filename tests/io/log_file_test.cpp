/*
 * Tests the log writer: each line it writes is a kind letter ("R", "I" or "O"), the tick in
 * parentheses and the text, appended to the file named by Open or by the log_file setting. The
 * fixture replaces the platform tick source with a counter the tests set directly, so every tick
 * in the expected text is known in advance. The threaded test swaps in a counter that advances on
 * each read, which makes tick order and line order checkable against each other.
 * Configuration-based tests reset the config store at their end so later tests see defaults.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/io/config_store.h"
#include "core/io/log_file.h"
#include "core/io/output_line.h"
#include "platform/system.h"
#include "tests/support/line_scanner.h"
#include "tests/support/scratch.h"
#include "tests/support/session.h"

namespace {

// Atomic because the threaded test reads the clock from two threads at once; the other tests
// simply store a value before writing.
std::atomic<u32> FakeTicks{0};
u32 ReadFakeTicks() { return FakeTicks.load(); }
// Every read moves the clock on, so two lines never share a tick; the yield widens the window in
// which a tick read outside the lock would let the other thread's line overtake it.
u32 CountingTicks()
{
    const u32 tick = FakeTicks.fetch_add(1);
    std::this_thread::yield();
    return tick;
}

class LogFileTest : public testing::Test {
protected:
    // Installed before any test body runs, so no line is stamped by the real clock.
    void SetUp() override { platform::SetTickSource(&ReadFakeTicks); }
    void TearDown() override
    {
        // Runs before the scratch member is destroyed, so the log is reopened with an empty name
        // while this test's file still exists.
        platform::SetTickSource(nullptr);
        LogFile.Open("");
    }
    ScratchDirectory scratch;
};

TEST_F(LogFileTest, LineFormatByKind)
{
    const std::string path = scratch.Path("marox.log");
    LogFile.Open(path.c_str());
    FakeTicks = 1234;
    LogText("usermove e2e4", LogRead);
    LogText("usermove e2e4", LogTaken);
    LogText("move e7e5", LogOutput);
    // An empty text still gets its prefix and the blank after the tick.
    LogText("", LogRead);
    // The tick is printed as a signed 32-bit number, so 0xFFFFFFFF shows as -1.
    FakeTicks = 0xFFFFFFFFu;  // past 24.8 days of uptime the count prints negative
    LogFile.Write("late", LogOutput);
    EXPECT_EQ(ReadFileBytes(path),
              "R: (1234) usermove e2e4\n"
              "I: (1234) usermove e2e4\n"
              "O: (1234) move e7e5\n"
              "R: (1234) \n"
              "O: (-1) late\n");
}

TEST_F(LogFileTest, AppendsToAnExistingFile)
{
    const std::string path = scratch.Path("marox.log");
    WriteFileBytes(path, "O: (1) from the last run\n");
    LogFile.Open(path.c_str());
    // Opening keeps the old content; the new line goes after it.
    EXPECT_EQ(ReadFileBytes(path), "O: (1) from the last run\n");  // the test open truncates nothing
    FakeTicks = 2;
    LogText("new line", LogOutput);
    EXPECT_EQ(ReadFileBytes(path), "O: (1) from the last run\nO: (2) new line\n");
}

TEST_F(LogFileTest, TheNameComesFromTheConfiguration)
{
    const std::string config = scratch.Path("Marox.ini");
    const std::string path = scratch.Path("engine.log");
    WriteFileBytes(config, "log_file=" + path + "\n");
    InitConfigStore(config.c_str());
    InitLogFile();
    EXPECT_TRUE(LogFile.IsEnabled());
    // Checked before any line is written: opening alone creates the file.
    EXPECT_TRUE(PathExists(path));  // created by the test open

    // Without the setting, or with an empty value, there is no log at all.
    for (const char* text : {"", "log_file=\n"}) {
        WriteFileBytes(config, text);
        InitConfigStore(config.c_str());
        InitLogFile();
        EXPECT_FALSE(LogFile.IsEnabled()) << '"' << text << '"';
        // With the log disabled this write must leave the file empty, as checked after the loop.
        LogText("nowhere", LogOutput);
    }
    EXPECT_EQ(ReadFileBytes(path), "");
    // Points the store at a missing file so later tests read defaults, not this test's setting.
    InitConfigStore(scratch.Path("missing.ini").c_str());
}

TEST_F(LogFileTest, MissingDirectoryStaysSilentForTheWholeRun)
{
    const std::string directory = scratch.Path("later");
    const std::string path = directory + "/marox.log";
    LogFile.Open(path.c_str());
    EXPECT_TRUE(LogFile.IsEnabled());
    LogText("lost", LogOutput);
    // Enabled only means a name was set; the failed write creates nothing.
    EXPECT_FALSE(PathExists(path));

    // A failed log stays failed, even once the file could be written.
    std::filesystem::create_directories(directory);
    LogText("lost too", LogOutput);
    EXPECT_FALSE(PathExists(path));
}

TEST_F(LogFileTest, OutputPiecesShareOnePhysicalLine)
{
    const std::string path = scratch.Path("marox.log");
    LogFile.Open(path.c_str());
    FakeTicks = 7;
    // Each piece gets its own prefix but no line end; the following LogText ends the physical
    // line, and the newlines inside the last piece get no prefix of their own.
    LogFile.WriteOutputLine("e4 ");
    LogFile.WriteOutputLine("e5 ");
    LogFile.WriteOutputLine("WRONG MOVE: Kf9");
    LogText("done", LogOutput);
    LogFile.WriteOutputLine("\n+---+\n| P |\n");
    EXPECT_EQ(ReadFileBytes(path),
              "O: (7) e4 O: (7) e5 O: (7) WRONG MOVE: Kf9O: (7) done\n"
              "O: (7) \n+---+\n| P |\n");
}

TEST_F(LogFileTest, TwoThreadsWriteWholeLinesInTickOrder)
{
    // Each line gets a distinct tick, so a strictly rising tick in the file shows each line was
    // stamped and written under one lock.
    platform::SetTickSource(&CountingTicks);
    const std::string path = scratch.Path("marox.log");
    LogFile.Open(path.c_str());
    constexpr int Lines = 1500;
    auto writer = [](i32 kind, const char* name) {
        for (int i = 0; i < Lines; ++i)
            LogText(CString(name) + " line " + std::to_string(i).c_str(), kind);
    };
    std::thread reader(writer, LogRead, "reader");
    writer(LogOutput, "main");
    reader.join();

    const std::vector<std::string> lines = TextLines(ReadFileBytes(path));
    ASSERT_EQ(lines.size(), 2u * Lines);
    long long lastTick = -1;
    // Next expected number per writer, indexed by fromReader: 0 for main, 1 for reader; a skipped
    // or repeated number shows a lost or doubled line.
    int next[2] = {0, 0};
    for (const std::string& line : lines) {
        // "<kind>: (<tick>) <writer> line <number>"
        CLineScanner s(line);
        char kind = 0;
        std::string tickText, writer, number;
        ASSERT_TRUE(s.OneOf("RO", &kind) && s.Literal(": (") && s.SignedDigits(&tickText) && s.Literal(") ") &&
                    s.RunWithout(" ", &writer) && (writer == "reader" || writer == "main") && s.Literal(" line ") &&
                    s.Digits(&number) && s.AtEnd())
            << line;
        const bool fromReader = writer == "reader";
        EXPECT_EQ(kind, fromReader ? 'R' : 'O') << line;
        const long long tick = std::stoll(tickText);
        EXPECT_GT(tick, lastTick) << line;
        lastTick = tick;
        EXPECT_EQ(std::stoi(number), next[fromReader]++) << line;
    }
}

TEST_F(LogFileTest, PrintLineWritesStandardOutputAndTheLog)
{
    const std::string path = scratch.Path("marox.log");
    LogFile.Open(path.c_str());
    FakeTicks = 55;
    testing::internal::CaptureStdout();
    PrintLine("feature done=0");
    // The second argument false keeps the line off standard output but it is still logged.
    PrintLine("Bad command: foo", false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "feature done=0\n");
    EXPECT_EQ(ReadFileBytes(path), "O: (55) feature done=0\nO: (55) Bad command: foo\n");
}

}  // namespace
