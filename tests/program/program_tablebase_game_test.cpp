// Games through the real program with Nalimov files in nalimov_database: the engine plays both
// sides of a rook ending from the tables, and by search when the directory holds none.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/board/attacks.h"
#include "core/board/makemove.h"
#include "tests/support/fixtures.h"
#include "tests/support/perft.h"
#include "tests/support/play_session.h"
#include "tests/support/scratch.h"
#include "tests/support/session.h"
#include "tests/support/tablebase_outcome.h"
#include "tests/support/tablebase_positions.h"

namespace {

// White mates in 16 moves, the longest rook mate; Black resists as long as it can.
const char* const RookEnding = "8/8/8/8/8/3k4/4R3/K7 w - - 0 1";

struct CProgramGame {
    SessionResult result;
    std::vector<std::string> lines;  // standard output, line by line
};

// Runs the program with the tables of `directory`: setboard, then "go" for every ply until the
// engine has played `plies` moves (each awaited), then quit.
CProgramGame PlayFromTheProgram(const ScratchDirectory& scratch, const std::string& directory, const std::string& fen,
                                int plies, const std::vector<std::string>& settings)
{
    WriteFileBytes(scratch.Path("Marox.ini"), "log_file=game.log\nmax_transp_size=1\nmax_pawns_size=1\nnalimov_database=" +
                                                  directory + "\n");
    SessionOptions options;
    options.program = MAROX_PROGRAM_PATH;
    options.workDirectory = scratch.Path("");
    options.timeoutSeconds = 120;
    ProgramSession session(options);
    session.Send("xboard");
    session.Send("post");
    for (const std::string& line : settings)
        session.Send(line);
    session.Send("setboard " + fen);
    for (int ply = 0; ply < plies; ++ply) {
        session.Send("go");
        if (!session.WaitFor("\nmove ")) {
            ADD_FAILURE() << "no move at ply " << ply << "\n" << session.Output();
            break;
        }
    }
    session.Send("quit");
    CProgramGame game;
    game.result = session.Finish();
    game.lines = TextLines(game.result.output);
    return game;
}

// From the tables the engine mates at exactly the solver's distance, every move of either side
// keeping the distance as short or as long as it can be.
TEST(ProgramTablebaseGame, BothSidesFromTheTables)
{
    EnsureTablebaseTables();
    ScratchDirectory scratch;
    WriteSolvedClasses(scratch.Path("tb"), CTableSpelling::Plain);
    auto position = PositionFromFen(RookEnding);
    const int n = SolvedMoves(SolvedPositionByte(*position));
    ASSERT_EQ(n, 16);

    const CProgramGame game = PlayFromTheProgram(scratch, scratch.Path("tb"), RookEnding, 2 * n - 1, {});
    EXPECT_FALSE(game.result.timedOut);
    EXPECT_EQ(game.result.exitCode, 0);

    // Every move comes from the tables: a depth-0 thinking line with the list of replies.
    int tableLines = 0;
    for (const std::string& line : game.lines)
        tableLines += line.rfind("0 ", 0) == 0 && line.find(" Nalimov's moves: ") != std::string::npos;
    EXPECT_EQ(tableLines, 2 * n - 1);

    const std::vector<std::string> moves = MovesSent(game.lines);
    ASSERT_EQ(static_cast<int>(moves.size()), 2 * n - 1);
    for (const std::string& text : moves) {
        SCOPED_TRACE(text);
        const i8 before = SolvedPositionByte(*position);
        const CMove move = LegalMove(*position, text.c_str());
        ASSERT_NE(move, 0u);
        MakeMove(*position, move);
        const i8 after = SolvedPositionByte(*position);
        // The winner comes one move nearer to the mate; the loser puts it off as long as it can.
        if (before > 0) {
            ASSERT_LE(after, 0);
            EXPECT_EQ(SolvedMoves(after), SolvedMoves(before) - 1);
        } else {
            ASSERT_GT(after, 0);
            EXPECT_EQ(SolvedMoves(after), SolvedMoves(before));
        }
    }
    CMove replies[MaxMoves];
    EXPECT_EQ(GenerateLegalMoves(*position, replies), 0);
    EXPECT_TRUE(InCheck(*position));
    EXPECT_NE(std::find(game.lines.begin(), game.lines.end(), "1-0 {White mates}"), game.lines.end());
}

// Without files the same position is played by the search: thinking lines of real depths, no
// tablebase line, and a move that keeps the win.
TEST(ProgramTablebaseGame, BySearchWithoutFiles)
{
    EnsureTablebaseTables();
    ScratchDirectory scratch;
    std::filesystem::create_directories(scratch.Path("empty"));
    const CProgramGame game =
        PlayFromTheProgram(scratch, scratch.Path("empty"), RookEnding, 1, {"level 0 1 0", "time 200", "otim 200"});
    EXPECT_FALSE(game.result.timedOut);
    EXPECT_EQ(game.result.exitCode, 0);
    int thinkingLines = 0;
    for (const std::string& line : game.lines) {
        EXPECT_EQ(line.find("Nalimov"), std::string::npos) << line;
        thinkingLines += line.rfind(" 1 ", 0) == 0 || line.rfind("1 ", 0) == 0;
    }
    EXPECT_GE(thinkingLines, 1);
    const std::vector<std::string> moves = MovesSent(game.lines);
    ASSERT_EQ(moves.size(), 1u);
    auto position = PositionFromFen(RookEnding);
    const CMove move = LegalMove(*position, moves[0].c_str());
    ASSERT_NE(move, 0u);
    MakeMove(*position, move);
    EXPECT_LT(SolvedPositionByte(*position), 0);
}

}  // namespace
