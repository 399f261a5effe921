// Thousands of random and malformed lines fed to the real program: it must answer or ignore each,
// never crash or hang, and end with exit code 0 at "quit".
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/support/scratch.h"
#include "tests/support/session.h"

namespace {

// Commands that start a search, or leave Force so that a move would start one, or run a tool on
// files: left out so that the input stays a test of the command reader, whatever later commands do.
const std::set<std::string> Excluded = {
    "go", "analyze", "new", "result", "annotate", "save_game", "create_opening_book",
    "create_opening_book_old", "test_generators", "test_epd", "quit", "hard", "playother"};

const char* const Words[] = {
    "?", "black", "computer", "display", "easy", "exit", "force", "ics", "level", "nopost", "otim", "ping", "post",
    "protover", "remove", "setboard", "time", "undo", "usermove", "white", "xboard", "accepted", "rejected",
    "random", "st", "sd", "name", "rating", "draw", "bk", "hint", "memory", "cores", "egtpath", "option"};

std::string RandomMoveText(std::mt19937& random)
{
    std::string text;
    text += static_cast<char>('a' + random() % 9);
    text += static_cast<char>('0' + random() % 10);
    text += static_cast<char>('a' + random() % 9);
    text += static_cast<char>('0' + random() % 10);
    if (random() % 4 == 0)
        text += "qrbnkx"[random() % 6];
    return text;
}

std::string RandomNumber(std::mt19937& random)
{
    static const char* const Numbers[] = {"0", "-1", "1", "40", "5:30", "99999999999999999999", "-99999999999999999999",
                                          "2147483647", "-2147483648", "1e99", "+7", "--3", "", "x", "0x10", "12abc"};
    return Numbers[random() % (sizeof Numbers / sizeof Numbers[0])];
}

std::string RandomBytes(std::mt19937& random, std::size_t length)
{
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
        char c = static_cast<char>(random() % 256);
        if (c == '\n')
            c = ' ';
        text += c;
    }
    return text;
}

std::string RandomLine(std::mt19937& random)
{
    switch (random() % 8) {
    case 0:  // a command word with a random number of arguments
    case 1: {
        std::string line = Words[random() % (sizeof Words / sizeof Words[0])];
        const int arguments = static_cast<int>(random() % 5);
        for (int i = 0; i < arguments; ++i) {
            line += ' ';
            line += random() % 2 ? RandomNumber(random) : RandomMoveText(random);
        }
        return line;
    }
    case 2:  // a move, bare or after usermove, mostly not legal
        return (random() % 2 ? "usermove " : "") + RandomMoveText(random);
    case 3:  // binary bytes
        return RandomBytes(random, random() % 80);
    case 4:  // a long line, sometimes far beyond the reader's buffer
        return std::string(random() % 3000, "x q"[random() % 3]) + (random() % 2 ? "quit" : "go");
    case 5:  // a setboard with random fields
        return "setboard " + RandomBytes(random, random() % 30) + " w KQkq - 0 1";
    case 6:  // blanks in odd places
        return std::string(random() % 3, ' ') + "level" + std::string(random() % 3, ' ') + "1 2 3";
    default:  // an empty line, or a carriage return only
        return random() % 2 ? "" : "\r";
    }
}

bool IsExcluded(const std::string& line)
{
    const std::string first = line.substr(0, line.find(' '));
    std::string bare = first;
    while (!bare.empty() && (bare.back() == '\r'))
        bare.pop_back();
    return Excluded.count(first) != 0 || Excluded.count(bare) != 0;
}

TEST(ProgramRobustness, RandomAndMalformedLines)
{
    for (const char* first : {"force", "xboard"}) {
        SCOPED_TRACE(first);
        std::mt19937 random(first[0] == 'f' ? 20261212 : 7);
        std::vector<std::string> input = {first};
        if (input[0] == "xboard")
            input.push_back("force");
        while (input.size() < 4000) {
            const std::string line = RandomLine(random);
            if (!IsExcluded(line))
                input.push_back(line);
        }
        input.push_back("quit");

        ScratchDirectory scratch;
        WriteFileBytes(scratch.Path("Marox.ini"), "log_file=fuzz.log\nmax_transp_size=1\nmax_pawns_size=1\n");
        SessionOptions options;
        options.program = MAROX_PROGRAM_PATH;
        options.workDirectory = scratch.Path("");
        options.timeoutSeconds = 300;
        options.linesPerPause = 200;
        options.pauseMilliseconds = 20;
        const SessionResult result = RunSession(input, options);
        ASSERT_FALSE(result.timedOut) << "the program hung";
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.exitCode, 0) << result.errors.substr(0, 4000);
        // Standard error carries nothing but the queue's own message (a sanitizer report would).
        for (const std::string& line : TextLines(result.errors))
            EXPECT_EQ(line.rfind("CQueue is full. Element \"", 0), 0u) << line;
        // Every line read was logged, the last of them the final quit.
        const std::vector<std::string> log = LogLines(ReadFileBytes(scratch.Path("fuzz.log")));
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), "I: quit");
    }
}

// The kinds of path that name no readable file: missing, a directory, and a file whose reading
// fails (the process's own memory image opens, but reading its first page gives an I/O error).
struct UnreadablePath {
    const char* kind;
    std::string path;
};

std::vector<UnreadablePath> UnreadablePaths(const ScratchDirectory& scratch)
{
    std::filesystem::create_directories(scratch.Path("a-directory"));
    return {{"missing", scratch.Path("missing.txt")}, {"directory", scratch.Path("a-directory")},
            {"unreadable", "/proc/self/mem"}};
}

// The text with every "@" replaced by the path.
std::string WithPath(const std::string& text, const std::string& path)
{
    std::string result;
    for (const char c : text)
        result += c == '@' ? path : std::string(1, c);
    return result;
}

// Every tool that reads a file, given each kind of path that cannot be read, answers with its own
// lines; after all of them the program still answers ping and ends with exit code 0.
TEST(ProgramRobustness, ToolsAnswerFilesThatCannotBeRead)
{
    const struct {
        std::string command;  // "@" stands for the path
        std::vector<std::string> answer;
    } tools[] = {
        {"test_epd @ 10 0", {"Cannot read the EPD file: @", "Solved: 0", "Unsolved: 0"}},
        {"create_opening_book @ book.bk", {"Cannot read the games file: @"}},
        {"create_opening_book_old @ book.bk", {"Cannot read the games file: @"}},
        {"annotate @ notes.txt 10 0", {"Cannot read the PGN file: @"}},
    };
    ScratchDirectory scratch;
    WriteFileBytes(scratch.Path("Marox.ini"), "max_transp_size=1\nmax_pawns_size=1\n");
    std::vector<std::string> input = {"xboard"};
    std::vector<std::string> expected;
    int ping = 0;
    for (const UnreadablePath& path : UnreadablePaths(scratch)) {
        for (const auto& tool : tools) {
            input.push_back(WithPath(tool.command, path.path));
            for (const std::string& line : tool.answer)
                expected.push_back(WithPath(line, path.path));
            input.push_back("ping " + std::to_string(++ping));
            expected.push_back("pong " + std::to_string(ping));
        }
    }
    // The output file of annotate, where none can be created: named before any search.
    WriteFileBytes(scratch.Path("fool.pgn"), "1. f3 e5 2. g4 Qh4# 0-1\n");
    for (const char* output : {"a-directory", "no-such-directory/notes.txt"}) {
        input.push_back("annotate fool.pgn " + std::string(output) + " 10 0");
        expected.push_back("Cannot create the output file: " + std::string(output));
        input.push_back("ping " + std::to_string(++ping));
        expected.push_back("pong " + std::to_string(ping));
    }
    input.push_back("quit");
    SessionOptions options;
    options.program = MAROX_PROGRAM_PATH;
    options.workDirectory = scratch.Path("");
    const SessionResult result = RunSession(input, options);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.errors, "");
    EXPECT_TRUE(ContainsInOrder(TextLines(result.output), expected)) << result.output;
}

// The files read at start-up: the configuration, the book, the log and the tablebase files, each
// given as something that cannot be read. The program starts with what it has and plays on.
TEST(ProgramRobustness, StartUpFilesThatCannotBeRead)
{
    const struct {
        const char* name;
        const char* ini;  // the content of Marox.ini; none: Marox.ini is a directory
    } cases[] = {
        {"Marox.ini is a directory", nullptr},
        {"the book is a directory", "opening_book=a-directory\n"},
        {"the book cannot be read", "opening_book=/proc/self/mem\n"},
        {"the log is a directory", "log_file=a-directory\n"},
        {"tablebase files that are directories", "nalimov_database=tables\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDirectory scratch;
        std::filesystem::create_directories(scratch.Path("a-directory"));
        for (const char* table : {"kqk.nbw", "kqk.nbb", "krk.nbw.emd", "krk.nbb.emd"})
            std::filesystem::create_directories(scratch.Path("tables/") + table);
        if (c.ini)
            WriteFileBytes(scratch.Path("Marox.ini"), std::string("max_transp_size=1\nmax_pawns_size=1\n") + c.ini);
        else
            std::filesystem::create_directories(scratch.Path("Marox.ini"));
        SessionOptions options;
        options.program = MAROX_PROGRAM_PATH;
        options.workDirectory = scratch.Path("");
        const SessionResult result = RunSession({"xboard", "ping 1", "quit"}, options);
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.errors, "");
        EXPECT_TRUE(ContainsInOrder(TextLines(result.output), {"pong 1"})) << result.output;
    }
}

}  // namespace
