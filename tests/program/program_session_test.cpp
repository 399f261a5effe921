// Scripted sessions against the real program: input lines through a pipe, the expected standard
// output and log lines, the exit code.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/board/position_text.h"
#include "core/eval/evaluate.h"
#include "core/io/text_helpers.h"
#include "tests/support/fixtures.h"
#include "tests/support/line_scanner.h"
#include "tests/support/scratch.h"
#include "tests/support/session.h"

namespace {

// The first line the program prints, before any input is read; the tests also expect it as the
// first log line, prefixed with "O: ".
const std::string Banner = "Marox 9.32 (c) 2026 the Marox authors";

// Runs the program with the scratch directory as its working directory, so the Marox.ini each test
// writes there is read and any log file is created there.
SessionOptions ProgramIn(const ScratchDirectory& scratch)
{
    SessionOptions options;
    options.program = MAROX_PROGRAM_PATH;
    options.workDirectory = scratch.Path("");
    return options;
}

// One scripted run: the lines sent to standard input, the standard output expected after the
// banner and "feature done=0", and log lines that must appear in order with others allowed between
// them.
struct Session {
    const char* name;
    std::vector<std::string> input;
    std::vector<std::string> output;  // the whole of standard output after the banner lines
    std::vector<std::string> log;     // log lines that must appear, in this order
};

// Each session starts the program in a fresh scratch directory whose Marox.ini names session.log,
// so the log can be checked after the program exits.
TEST(ProgramSession, ScriptedSessions)
{
    // 999 characters of 'x', the most the program keeps from a line. With "quit" appended, that
    // line's tail is dropped and never runs, so the next line, "bar", is still read.
    const std::string longLine(999, 'x');
    // In console mode the program echoes each unknown line after "Bad command: ", including stray
    // blanks and a leading space; the " quit" line shows that only an exact "quit" ends the
    // program. In protocol mode, display and moves write to the log without adding to standard
    // output.
    const std::vector<Session> sessions = {
        {"console mode: unknown commands and wrong word counts",
         {"new", "foo", "go ", "level 40 5", "usermove", "E2E4", "e2e4 ", "e7e8k", "setboard 8/8/8/8/8/8/8/8 w - - 0",
          "result", " quit", "xboard", "quit"},
         {"Bad command: foo", "Bad command: go ", "Bad command: level 40 5", "Bad command: usermove",
          "Bad command: E2E4", "Bad command: e2e4 ", "Bad command: e7e8k",
          "Bad command: setboard 8/8/8/8/8/8/8/8 w - - 0", "Bad command: result", "Bad command:  quit",
          "Bad command: xboard"},
         {"R: new", "R: foo", "I: new", "I: foo", "O: Bad command: foo", "I: xboard", "O: Bad command: xboard",
          "I: quit"}},
        {"protocol mode: only protocol lines on standard output",
         {"xboard", "foo", "display", "new", "force", "usermove e2e5", "e2e4", "usermove e7e5", "level 40 5 0",
          "time 100", "xboard", "quit"},
         {"Bad move: e2e5"},
         {"I: xboard", "I: foo", "O: Bad command: foo", "I: display", "O: ",
          "O: setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "I: usermove e2e5",
          "O: Bad move: e2e5", "I: e2e4", "O: setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
          "O: setboard rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 1", "O: Bad command: xboard",
          "I: quit"}},
        {"quit as the first line", {"quit"}, {}, {"R: quit", "I: quit"}},
        {"the end of input ends the program like quit", {"foo"}, {"Bad command: foo"}, {"R: foo", "I: quit"}},
        {"an over-long line keeps 999 characters and drops the rest, which never runs",
         {longLine + "quit", "bar", "quit"},
         {"Bad command: " + longLine, "Bad command: bar"},
         {"R: " + longLine, "I: bar"}},
        {"moves the position does not allow",
         {"xboard", "force", "usermove e2", "usermove i2i4", "usermove e2e9", "usermove a1a1", "g1g4", "e2e4q", "e1g1",
          "e7e8q", "e2e4", "f7f6", "d1h5", "a7a6", "e8f7", "usermove g7g6", "quit"},
         {"Bad move: e2", "Bad move: i2i4", "Bad move: e2e9", "Bad move: a1a1", "Bad move: g1g4",
          "Bad move: e2e4q", "Bad move: e1g1", "Bad move: e7e8q", "Bad move: a7a6", "Bad move: e8f7"},
         {"O: setboard rnbqkbnr/ppppp1pp/5p2/7Q/4P3/8/PPPP1PPP/RNB1KBNR b KQkq - 0 1",
          "O: setboard rnbqkbnr/ppppp2p/5pp1/7Q/4P3/8/PPPP1PPP/RNB1KBNR w KQkq - 0 1"}},
        {"carriage returns are stripped", {"foo\r", "e2e4\r", "quit\r"}, {"Bad command: foo"},
         {"R: foo", "O: setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"}},
    };
    for (const Session& session : sessions) {
        SCOPED_TRACE(session.name);
        ScratchDirectory scratch;
        WriteFileBytes(scratch.Path("Marox.ini"), "log_file=session.log\n");
        // A modifiable copy of the input, because the session table is const.
        std::vector<std::string> lines = session.input;
        const SessionResult result = RunSession(lines, ProgramIn(scratch));
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.errors, "");
        std::vector<std::string> output = TextLines(result.output);
        // Even a session that is only "quit" prints the banner and "feature done=0", so at least
        // two lines are always present.
        ASSERT_GE(output.size(), 2u);
        EXPECT_EQ(output[0], Banner);
        EXPECT_EQ(output[1], "feature done=0");
        // Drops those two lines so that what is left can be compared with the session's expected
        // output.
        output.erase(output.begin(), output.begin() + 2);
        // Protocol sessions (first line "xboard") and sessions that expect no output must match
        // standard output exactly. Console sessions also print other lines, such as board
        // diagrams, so only the listed lines in order are checked.
        if (session.output.empty() || session.input[0] == "xboard")
            EXPECT_EQ(output, session.output);
        else
            EXPECT_TRUE(ContainsInOrder(output, session.output));
        // Log prefixes are matched literally, as recorded in each session's log list.
        EXPECT_TRUE(ContainsInOrder(LogLines(ReadFileBytes(scratch.Path("session.log"))), session.log));
    }
}

TEST(ProgramSession, ConsoleShowsThePositionAfterEachMove)
{
    // Prepares the tables used here before a position is built and evaluated inside the test
    // process.
    EnsureTables();
    CPosition position;
    SetInitialPosition(position);
    PlayMoves(position, "e2e4");
    // The key and evaluation are computed in-process for the same position after e2e4; the
    // program's output is then compared with them as text.
    const std::string key = Int64ToText(position.hashKey).Str();
    const std::string eval = IntToText(Evaluate(position, -30000, 30000, -1)).Str();
    // The key has its top bit set: it must print as an unsigned number.
    ASSERT_GT(position.hashKey, 0x8000000000000000ull);

    ScratchDirectory scratch;
    WriteFileBytes(scratch.Path("Marox.ini"), "log_file=session.log\n");
    // The first line is "force" and not "xboard", so the program stays in console mode, where each
    // move prints a diagram, the setboard line, the hash code and the evaluation.
    const SessionResult result = RunSession({"force", "e2e4", "quit"}, ProgramIn(scratch));
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0);
    const std::vector<std::string> diagram = TextLines(ShowBoard(position).Str());
    // The whole of standard output is compared, so any extra line printed after the move fails the
    // test.
    std::vector<std::string> expected = {Banner, "feature done=0"};
    expected.insert(expected.end(), diagram.begin(), diagram.end());
    expected.push_back("setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    expected.push_back("Hash code = " + key);
    expected.push_back("Evaluation = " + eval);
    EXPECT_EQ(TextLines(result.output), expected);
    // The log holds the same, the diagram starting on a line of its own.
    std::vector<std::string> logged = {"I: e2e4", "O: "};
    logged.insert(logged.end(), diagram.begin(), diagram.end());
    logged.push_back("O: setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    logged.push_back("O: Hash code = " + key);
    logged.push_back("O: Evaluation = " + eval);
    logged.push_back("I: quit");
    const std::vector<std::string> log = LogLines(ReadFileBytes(scratch.Path("session.log")));
    ASSERT_GE(log.size(), logged.size());
    // Compares only the tail of the log, as long as the expected list, because the log starts with
    // start-up lines that this test does not list.
    EXPECT_EQ(std::vector<std::string>(log.end() - static_cast<std::ptrdiff_t>(logged.size()), log.end()), logged);
}

// Raw bytes with CRLF endings: "quit\r" ends the program like "quit", so "bar" never runs and
// prints nothing.
TEST(ProgramSession, CarriageReturnLinesEndTheProgramLikeTheirText)
{
    ScratchDirectory scratch;
    const SessionResult result = RunSessionBytes("foo\r\nquit\r\nbar\r\n", ProgramIn(scratch));
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(TextLines(result.output), (std::vector<std::string>{Banner, "feature done=0", "Bad command: foo"}));
}

// "bar" has no newline and comes just before end of input; it must still run and be reported.
TEST(ProgramSession, ALastLineWithoutLineEndStillRuns)
{
    ScratchDirectory scratch;
    const SessionResult result = RunSessionBytes("foo\nbar", ProgramIn(scratch));
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(TextLines(result.output),
              (std::vector<std::string>{Banner, "feature done=0", "Bad command: foo", "Bad command: bar"}));
}

// For both modes, the banner and "feature done=0" must arrive before any input is sent. A zero
// signal with exit code 0 shows that the interrupt sent first did not end the process.
TEST(ProgramSession, BannerComesBeforeAnyInputAndTheInterruptIsIgnored)
{
    for (const char* first : {"xboard", "foo"}) {
        SCOPED_TRACE(first);
        ScratchDirectory scratch;
        SessionOptions options = ProgramIn(scratch);
        options.waitForBanner = true;
        options.interruptFirst = true;
        const SessionResult result = RunSession({first, "quit"}, options);
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.outputBeforeInput, Banner + "\nfeature done=0\n");
    }
}

TEST(ProgramSession, MovesBeyondTheHistoryAreRefused)
{
    // 1,024 plies of knights going out and back, then one more, and the engine asked to move. A ping
    // after every hundred moves keeps the input queue short however slow the machine is.
    ScratchDirectory scratch;
    ProgramSession session(ProgramIn(scratch));
    session.Send("xboard");
    session.Send("force");
    // Knights out and back: every four plies the position repeats, so each move stays legal
    // however long the cycle runs.
    const char* cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int ply = 0; ply < 1024; ++ply) {
        session.Send(cycle[ply % 4]);
        // Pings after plies 99, 199, …, 999, ten in all, each numbered by its ply. WaitFor blocks
        // until the matching pong arrives.
        if (ply % 100 == 99) {
            const std::string n = std::to_string(ply);
            session.Send("ping " + n);
            ASSERT_TRUE(session.WaitFor("pong " + n + "\n"));
        }
    }
    // The 1,025th ply: this move is refused with "Bad move: g1f3", and the following go is
    // answered with a tellusererror rather than a search.
    session.Send("g1f3");
    session.Send("go");
    session.Send("quit");
    const SessionResult result = session.Finish();
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.errors, "");
    std::vector<std::string> lines;
    // The ten pong lines are dropped, so the comparison only covers the banner and the two
    // refusals.
    for (const std::string& line : TextLines(result.output))
        if (line.rfind("pong ", 0) != 0)
            lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{Banner, "feature done=0", "Bad move: g1f3",
                                               "tellusererror The game is too long"}));
}

// One start-up configuration and the report lines it must produce in the log.
struct ConfigurationCase {
    const char* name;
    std::string ini;
    bool bookFile;                         // a sound empty book named book.bk is in the directory
    std::vector<std::string> reportLines;  // from the header to the tablebase line
};

TEST(ProgramSession, ConfigurationReport)
{
    // The tablebase line the report shows when Marox.ini sets no nalimov_database.
    const std::string tablebases = "nalimov_database=C:\\Users\\Qelt\\TB3;C:\\Users\\Qelt\\TB4;C:\\Users\\Qelt\\TB5;D:\\TB5";
    const std::vector<std::string> defaults = {
        "level_moves=1", "level_time=100", "level_increment=0", "pondering=easy"};
    const std::vector<ConfigurationCase> cases = {
        {"defaults, the book missing",
         "log_file=engine.log\n",
         false,
         {"O: Marox's configuration:", "O: MaroxBook.bk does not exist!", "O: " + tablebases, "O: log_file=engine.log",
          "O: number_of_processors=1", "O: give_up_margin=-30000", "O: transp_size=128", "O: pawns_size=16",
          "O: level_moves=1", "O: level_time=100", "O: level_increment=0", "O: pondering=easy",
          "O: opening_book=MaroxBook.bk", "O: use_hints=on", "O: show_detailed_thinking=on", "O: optimize_time=on",
          "O: beep_after_move=off", "O: claim_time_exceed=on", "O: tell_command=",
          "O: 0 pieces Nalimov's database found."}},
        {"every key set, hash sizes clamped, the book present",
         "; a comment\nlog_file=engine.log\nopening_book=book.bk\nnalimov_database=/tb\nnumber_of_processors=-1\n"
         "give_up_margin=-500\nmax_transp_size=0\nmax_pawns_size=2\nlevel_moves=40\nlevel_time=5\n"
         "level_increment=2\npondering=hard\nuse_hints=On\nshow_detailed_thinking=off\noptimize_time=off\n"
         "beep_after_move=on\nclaim_time_exceed=off\ntell_command=tellics say\nmax_transp_size=64\n",
         true,
         {"O: Marox's configuration:", "O: nalimov_database=/tb", "O: log_file=engine.log",
          "O: number_of_processors=-1", "O: give_up_margin=-500", "O: transp_size=1", "O: pawns_size=2",
          "O: level_moves=40", "O: level_time=5", "O: level_increment=2", "O: pondering=hard",
          "O: opening_book=book.bk", "O: use_hints=On", "O: show_detailed_thinking=off", "O: optimize_time=off",
          "O: beep_after_move=on", "O: claim_time_exceed=off", "O: tell_command=tellics say",
          "O: 0 pieces Nalimov's database found."}},
        {"hash sizes below the range", "log_file=engine.log\nmax_transp_size=-5\nmax_pawns_size=0\n", false,
         {"O: transp_size=1", "O: pawns_size=1"}},
        // The settings before the long line hold, the one after it falls back to its default, and
        // the report says why.
        {"a line over the length limit",
         "log_file=engine.log\n\nlevel_time=5\n" + std::string(MaxTextLineLength + 1, 'x') + "\nlevel_moves=40\n",
         false,
         {"O: Marox's configuration:", "O: MaroxBook.bk does not exist!",
          "O: Line 4 of Marox.ini is longer than 9999 characters: it and the lines after it were not read.",
          "O: " + tablebases, "O: log_file=engine.log", "O: number_of_processors=1", "O: give_up_margin=-30000",
          "O: transp_size=128", "O: pawns_size=16", "O: level_moves=1", "O: level_time=5",
          "O: level_increment=0", "O: pondering=easy", "O: opening_book=MaroxBook.bk", "O: use_hints=on",
          "O: show_detailed_thinking=on", "O: optimize_time=on", "O: beep_after_move=off",
          "O: claim_time_exceed=on", "O: tell_command=", "O: 0 pieces Nalimov's database found."}},
    };
    for (const ConfigurationCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDirectory scratch;
        WriteFileBytes(scratch.Path("Marox.ini"), c.ini);
        if (c.bookFile)
            WriteFileBytes(scratch.Path("book.bk"), std::string(4, '\0'));
        // Only quit is sent: the report is written at start-up, before any command is read.
        const SessionResult result = RunSession({"quit"}, ProgramIn(scratch));
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0);
        const std::vector<std::string> log = LogLines(ReadFileBytes(scratch.Path("engine.log")));
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log[0], "O: " + Banner);
        EXPECT_EQ(log[1], "O: feature done=0");
        EXPECT_TRUE(ContainsInOrder(log, c.reportLines));
        // Only lists of more than two lines describe a whole report; shorter lists are checked
        // only for order.
        if (c.reportLines.size() > 2) {
            // The report is one block: header, the listed lines and nothing else, then the two
            // lines about the machine.
            const auto header = std::find(log.begin(), log.end(), "O: Marox's configuration:");
            ASSERT_NE(header, log.end());
            // Takes as many lines from the header as the list holds, clamped to the end of the log
            // so the range never runs past it.
            const std::vector<std::string> block(header, header + std::min<std::ptrdiff_t>(log.end() - header, c.reportLines.size()));
            EXPECT_EQ(block, c.reportLines);
            // The index just past the block. The two lines there carry machine-dependent numbers,
            // so they are checked by shape with CLineScanner rather than by text.
            const std::size_t after = static_cast<std::size_t>(header - log.begin()) + c.reportLines.size();
            ASSERT_GE(log.size(), after + 2);
            CLineScanner memory(log[after]);
            EXPECT_TRUE(memory.Literal("O: Total RAM: ") && memory.Digits() && memory.Literal("MB, free RAM: ") &&
                        memory.Digits() && memory.Literal("MB.") && memory.AtEnd())
                << log[after];
            CLineScanner processors(log[after + 1]);
            EXPECT_TRUE(processors.Literal("O: Number of processors: ") && processors.Digits() &&
                        processors.Literal(".") && processors.AtEnd())
                << log[after + 1];
        }
    }
}

// With no Marox.ini, display still prints the start position's setboard line, while neither
// engine.log nor Marox.log appears in the directory.
TEST(ProgramSession, WithoutConfigurationFileNoLogIsKept)
{
    ScratchDirectory scratch;
    const SessionResult result = RunSession({"display", "quit"}, ProgramIn(scratch));
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0);
    const std::vector<std::string> output = TextLines(result.output);
    EXPECT_NE(std::find(output.begin(), output.end(),
                        "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"),
              output.end());
    // Nothing was written into the working directory.
    EXPECT_EQ(ReadFileBytes(scratch.Path("engine.log")), "");
    EXPECT_FALSE(PathExists(scratch.Path("Marox.log")));
}

}  // namespace
