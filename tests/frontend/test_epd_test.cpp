// The "test_epd" suite runner: a hand-written suite of mates in one and two, "am" lines, the
// matching rules of the moves part and malformed lines, run on the game object and through the
// real program. Mates end their search as soon as they are found, so they are solved whatever the
// load on the machine; lines that need a real search are checked only for consistency.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/board/position_text.h"
#include "core/board/verify.h"
#include "core/search/search_clock.h"
#include "frontend/test_epd.h"
#include "platform/system.h"
#include "tests/support/game_fixture.h"
#include "tests/support/scratch.h"
#include "tests/support/session.h"

namespace {

struct SuiteLine {
    const char* line;
    const char* verdict;  // "Success", "Failure" or "Wrong"
};

// Generous: a mate ends its search when found, so the time is only a ceiling.
constexpr i32 MateSearchMs = 10000;

// The back-rank mate Ra8 (White), the same for Black, the ladder mate in two (Ra7 or Rb7, each
// followed by the other rook's mate), and a position with a single legal reply.
const SuiteLine Suite[] = {
    {"6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Ra8+; id \"listed with its check sign\";", "Success"},
    {"r5k1/8/8/8/8/8/5PPP/6K1 b - - bm Ra1#; id \"Black mates\";", "Success"},
    {"7k/8/8/8/8/8/R7/1R4K1 w - - bm Ra7 Rb7; id \"mate in two\";", "Success"},
    {"7k/8/8/8/8/8/R7/1R4K1 w - - bm Kf2; id \"not the mate\";", "Failure"},
    {"6k1/5ppp/8/8/8/8/8/R5K1 w - - am Ra8; id \"the mate to avoid\";", "Failure"},
    {"6k1/5ppp/8/8/8/8/8/R5K1 w - - am Ra7 Kf1; id \"moves the engine avoids\";", "Success"},
    // Both opcodes: a bm line, " bm" is looked for first. Read as an am line, " Ra8" would be a
    // move to avoid.
    {"6k1/5ppp/8/8/8/8/8/R5K1 w - - am Ra7; bm Ra8;", "Success"},
    // The move counts anywhere after the opcode, here inside the id string.
    {"6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Rb1; id \"after Ra8\";", "Success"},
    // A prefix of the listed move also counts: Ra8 is the start of Ra8xb8 (no such move here).
    {"6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Ra8xb8;", "Success"},
    // A whole word must follow the blank: Ra8 is not found in "xRa8".
    {"6k1/5ppp/8/8/8/8/8/R5K1 w - - bm xRa8;", "Failure"},
    // Move counters before the opcode are not read.
    {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1 bm Ra8;", "Success"},
    // In check with one legal move: played without a search.
    {"7k/8/8/8/8/8/6q1/7K w - - bm Kxg2; id \"single reply\";", "Success"},
    // Malformed lines: answered, not searched, not counted.
    {"6k1/5ppp/8/8/8/8/8/R5K1 w - - id \"no opcode\";", "Wrong"},
    {"6k1/5ppp/8/8/8/8/8/R5K1 w - bm Ra8;", "Wrong"},                 // three words
    {"bm Ra8;", "Wrong"},                                              // no position at all
    {"6k1/5ppp/8/8/8/8/8/R5KK w - - bm Ra8;", "Wrong"},               // two white kings
    {"6k1/5ppp/8/8/8/8/8/R5K1  w - - bm Ra8;", "Wrong"},              // a doubled blank
    {"6k1/5ppp/8/8/8/8/8/R5K1 w KQkq e9 bm Ra8;", "Wrong"},           // no such square
    {"6k1/5ppp/8/9/8/8/8/R5K1 w - - bm Ra8;", "Wrong"},               // a rank of nine squares
    {"R5k1/5ppp/8/8/8/8/8/6K1 w - - bm Kf1;", "Wrong"},               // the side not to move in check
    {"R5k1/5ppp/8/8/8/8/8/6K1 b - - bm Kh8;", "Wrong"},               // checkmate
    {"7k/5Q2/6K1/8/8/8/8/8 b - - bm Kh7;", "Wrong"},                   // stalemate
};

// The last line of the suite that is searched.
const char* const LastSetUp = "setboard 7k/8/8/8/8/8/6q1/7K w - - 0 1";

std::string SuiteText()
{
    std::string text;
    for (const SuiteLine& s : Suite)
        text += std::string(s.line) + "\n";
    return text;
}

// Each line, then its verdict, then the two counts.
std::vector<std::string> ExpectedReport()
{
    std::vector<std::string> lines;
    int solved = 0;
    int unsolved = 0;
    for (const SuiteLine& s : Suite) {
        lines.push_back(s.line);
        const std::string verdict = s.verdict;
        if (verdict == "Wrong") {
            lines.push_back(std::string("Wrong: ") + s.line);
            continue;
        }
        lines.push_back(verdict);
        (verdict == "Success" ? solved : unsolved) += 1;
    }
    lines.push_back("Solved: " + std::to_string(solved));
    lines.push_back("Unsolved: " + std::to_string(unsolved));
    return lines;
}

bool IsVerdict(const std::string& line)
{
    return line == "Success" || line == "Failure";
}

using TestEpdTest = GameFixture;

// Protocol mode without thinking output: standard output holds the suite's lines only. The log
// holds them too; the game ends in Force at the last position set up, and the time rule is back.
TEST_F(TestEpdTest, SuiteLinesVerdictsAndCounts)
{
    game->post = 0;
    game->engine.optimizeTime = 1;
    WriteFileBytes(scratch.Path("suite.epd"), SuiteText());
    const std::string printed =
        Capture([&] { TestEpd(*game, scratch.Path("suite.epd").c_str(), MateSearchMs, 0); });

    const std::vector<std::string> expected = ExpectedReport();
    EXPECT_EQ(TextLines(printed), expected);
    // The log also holds each set-up's board, key and evaluation between them.
    std::vector<std::string> loggedReport;
    for (const std::string& line : LoggedLines()) {
        if (line.rfind("O: ", 0) == 0 && std::find(expected.begin(), expected.end(), line.substr(3)) != expected.end())
            loggedReport.push_back(line.substr(3));
    }
    EXPECT_EQ(loggedReport, expected);

    EXPECT_EQ(PositionToSetboard(game->position).Str(), LastSetUp);
    EXPECT_EQ(game->mode, Force);
    EXPECT_EQ(game->engine.optimizeTime, 1);
}

// Only malformed lines: the game keeps its position, history and mode; an unreadable file gives
// the two counts alone.
TEST_F(TestEpdTest, WrongLinesAndAMissingFileLeaveTheGameAlone)
{
    game->post = 0;
    SetMoves("e2e4 e7e5 g1f3");
    auto before = std::make_unique<CPosition>(game->position);
    std::string text;
    std::vector<std::string> expected;
    for (const SuiteLine& s : Suite) {
        if (std::string(s.verdict) != "Wrong")
            continue;
        text += std::string(s.line) + "\r\n";
        expected.push_back(s.line);
        expected.push_back(std::string("Wrong: ") + s.line);
    }
    expected.push_back("Solved: 0");
    expected.push_back("Unsolved: 0");
    WriteFileBytes(scratch.Path("wrong.epd"), text);

    EXPECT_EQ(TextLines(Capture([&] { TestEpd(*game, scratch.Path("wrong.epd").c_str(), MateSearchMs, 0); })),
              expected);
    const std::string absent = scratch.Path("absent.epd");
    EXPECT_EQ(TextLines(Capture([&] { TestEpd(*game, absent.c_str(), MateSearchMs, 0); })),
              (std::vector<std::string>{"Cannot read the EPD file: " + absent, "Solved: 0", "Unsolved: 0"}));
    std::string why;
    EXPECT_TRUE(SamePosition(*before, game->position, &why)) << why;
    EXPECT_EQ(game->position.ply, 3);
    EXPECT_EQ(game->mode, Play);
}

// In analyze mode each set-up would start an analysis that only a stop word ends: the suite ends
// the analysis instead. Once input has ended ("quit" read) ordinary searches stop at once, but the
// suite's searches run their time: the mate in two is still found. The pause comes before the
// search clock starts.
TEST_F(TestEpdTest, AnalyzeModeEndOfInputAndThePause)
{
    game->post = 0;
    game->mode = Analyze;
    SearchClock.inputEnded = 1;
    WriteFileBytes(scratch.Path("mate.epd"), "7k/8/8/8/8/8/R7/1R4K1 w - - bm Ra7 Rb7;\n");
    constexpr i32 pauseMs = 200;
    const u32 start = platform::GetTickCount();
    const std::string printed =
        Capture([&] { TestEpd(*game, scratch.Path("mate.epd").c_str(), MateSearchMs, pauseMs); });
    SearchClock.inputEnded = 0;

    EXPECT_EQ(TextLines(printed), (std::vector<std::string>{"7k/8/8/8/8/8/R7/1R4K1 w - - bm Ra7 Rb7;", "Success",
                                                           "Solved: 1", "Unsolved: 0"}));
    EXPECT_EQ(game->mode, Force);
    EXPECT_GE(platform::TickDifference(SearchClock.startTick, start), pauseMs);
    EXPECT_EQ(SearchClock.toolSearches, 0);
}

// A few positions of a public suite, each a real search of a few milliseconds.
const char* const HarderLines[] = {
    "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - bm Qg6; id \"WAC.001\";",
    "8/7p/5k2/5p2/p1p2P2/Pr1pPK2/1P1R3P/8 b - - bm Rxb2; id \"WAC.002\";",
    "r1b1kb1r/3q1ppp/pBp1pn2/8/Np3P2/5B2/PPP3PP/R2Q1RK1 w kq - bm Bxc6; id \"WAC.011\";",
};

// The lines of the output that the suite runner writes, in order: the suite's own lines, the
// verdicts and the counts (the console adds boards, thinking lines and reports between them).
std::vector<std::string> ReportLines(const std::string& output, const std::vector<std::string>& suiteLines)
{
    std::vector<std::string> report;
    for (const std::string& line : TextLines(output)) {
        const bool own = std::find(suiteLines.begin(), suiteLines.end(), line) != suiteLines.end();
        if (own || IsVerdict(line) || line.rfind("Wrong: ", 0) == 0 || line.rfind("Solved: ", 0) == 0 ||
            line.rfind("Unsolved: ", 0) == 0)
            report.push_back(line);
    }
    return report;
}

// The real program at the console, with small tables: the hand-written suite exactly, then harder
// lines with little time and a negative pause (read as none) checked for consistency, then a
// "quit" once the report is out.
TEST(TestEpdProgram, RunsSuitesAtTheConsole)
{
    ScratchDirectory scratch;
    WriteFileBytes(scratch.Path("Marox.ini"), "log_file=marox.log\nmax_transp_size=1\nmax_pawns_size=1\n");
    WriteFileBytes(scratch.Path("suite.epd"), SuiteText());
    std::string harder;
    std::vector<std::string> harderLines;
    for (const char* line : HarderLines) {
        harder += std::string(line) + "\n";
        harderLines.push_back(line);
    }
    WriteFileBytes(scratch.Path("harder.epd"), harder);

    SessionOptions options;
    options.program = MAROX_PROGRAM_PATH;
    options.workDirectory = scratch.Path("");
    ProgramSession session(options);
    session.Send("test_epd suite.epd " + std::to_string(MateSearchMs) + " 0");
    ASSERT_TRUE(session.WaitFor("\nUnsolved: "));
    ASSERT_TRUE(session.WaitFor("\n"));
    session.Send("test_epd harder.epd 30 -5");
    ASSERT_TRUE(session.WaitFor("\nUnsolved: "));
    ASSERT_TRUE(session.WaitFor("\n"));
    session.Send("test_epd harder.epd 30");
    session.Send("quit");
    const SessionResult result = session.Finish();
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.errors, "");

    // 1. The hand-written suite, line for line.
    std::vector<std::string> suiteLines;
    for (const SuiteLine& s : Suite)
        suiteLines.push_back(s.line);
    const std::size_t split = result.output.find("\nUnsolved: ");
    ASSERT_NE(split, std::string::npos);
    const std::size_t firstEnd = result.output.find('\n', split + 1);
    EXPECT_EQ(ReportLines(result.output.substr(0, firstEnd), suiteLines), ExpectedReport());

    // 2. The harder lines: each searched once, one verdict each, and counts that agree.
    const std::vector<std::string> report = ReportLines(result.output.substr(firstEnd + 1), harderLines);
    ASSERT_EQ(report.size(), 2 * harderLines.size() + 2) << result.output.substr(firstEnd + 1);
    int successes = 0;
    for (std::size_t i = 0; i < harderLines.size(); ++i) {
        EXPECT_EQ(report[2 * i], harderLines[i]);
        EXPECT_TRUE(IsVerdict(report[2 * i + 1])) << report[2 * i + 1];
        successes += report[2 * i + 1] == "Success" ? 1 : 0;
    }
    const int count = static_cast<int>(harderLines.size());
    EXPECT_EQ(report[2 * count], "Solved: " + std::to_string(successes));
    EXPECT_EQ(report[2 * count + 1], "Unsolved: " + std::to_string(count - successes));

    // 3. Three words only: not the command.
    EXPECT_NE(result.output.find("Bad command: test_epd harder.epd 30\n"), std::string::npos);

    // 4. The log keeps every report line as output.
    const std::vector<std::string> log = LogLines(ReadFileBytes(scratch.Path("marox.log")));
    for (const std::string& line : ExpectedReport())
        EXPECT_NE(std::find(log.begin(), log.end(), "O: " + line), log.end()) << line;
}

}  // namespace
