// The console tools run through the real program: books built from hand-written games in both
// games-file formats (the formats made by pgn-extract from the same PGN), a game saved, checked
// by pgn-extract and annotated (to a file and to a full disk), the generator timing, and each tool
// writing over a file that stands under its name, with room and past a file-size limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "core/board/verify.h"
#include "core/io/config_store.h"
#include "core/search/move_order.h"
#include "core/search/search_clock.h"
#include "frontend/book_building.h"
#include "frontend/game.h"
#include "frontend/test_generators.h"
#include "tests/support/book_file.h"
#include "tests/support/fixtures.h"
#include "tests/support/pgn_extract.h"
#include "tests/support/play_session.h"
#include "tests/support/scratch.h"
#include "tests/support/session.h"

namespace {

// Known openings and two famous short games, written as a person writes PGN (move numbers, check
// and mate signs, results). Many share their first moves, so that positions reach the book.
const char* const OpeningGames[] = {
    "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 8. c3 O-O 9. h3 Nb8 10. d4 Nbd7 *",
    "1. e4 e5 2. Nf3 Nc6 3. Bb5 Nf6 4. O-O Nxe4 5. d4 Nd6 6. Bxc6 dxc6 7. dxe5 Nf5 8. Qxd8+ Kxd8 *",
    "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Bxc6 dxc6 5. O-O f6 *",
    "1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. c3 Nf6 5. d4 exd4 6. cxd4 Bb4+ 7. Bd2 Bxd2+ 8. Nbxd2 d5 *",
    "1. e4 e5 2. Nf3 Nc6 3. Bc4 Nf6 4. Ng5 d5 5. exd5 Na5 6. Bb5+ c6 7. dxc6 bxc6 8. Be2 h6 *",
    "1. e4 c5 2. Nf3 d6 3. d4 cxd4 4. Nxd4 Nf6 5. Nc3 a6 6. Be3 e5 7. Nb3 Be6 8. f3 Be7 *",
    "1. e4 c5 2. Nf3 d6 3. d4 cxd4 4. Nxd4 Nf6 5. Nc3 g6 6. Be3 Bg7 7. f3 O-O 8. Qd2 Nc6 *",
    "1. e4 c5 2. Nf3 d6 3. d4 cxd4 4. Nxd4 Nf6 5. Nc3 a6 6. Bg5 e6 7. f4 Be7 8. Qf3 Qc7 *",
    "1. e4 e6 2. d4 d5 3. Nc3 Nf6 4. Bg5 Be7 5. e5 Nfd7 6. Bxe7 Qxe7 7. f4 O-O 8. Nf3 c5 *",
    "1. e4 e6 2. d4 d5 3. Nc3 Bb4 4. e5 c5 5. a3 Bxc3+ 6. bxc3 Ne7 7. Qg4 Qc7 *",
    "1. e4 c6 2. d4 d5 3. Nc3 dxe4 4. Nxe4 Bf5 5. Ng3 Bg6 6. h4 h6 7. Nf3 Nd7 8. h5 Bh7 *",
    "1. d4 d5 2. c4 e6 3. Nc3 Nf6 4. Bg5 Be7 5. e3 O-O 6. Nf3 Nbd7 7. Rc1 c6 8. Bd3 dxc4 9. Bxc4 Nd5 *",
    "1. d4 d5 2. c4 e6 3. Nc3 Nf6 4. Bg5 Be7 5. e3 O-O 6. Nf3 h6 7. Bh4 b6 *",
    "1. d4 d5 2. c4 c6 3. Nf3 Nf6 4. Nc3 dxc4 5. a4 Bf5 6. e3 e6 7. Bxc4 Bb4 8. O-O O-O *",
    "1. d4 Nf6 2. c4 g6 3. Nc3 Bg7 4. e4 d6 5. Nf3 O-O 6. Be2 e5 7. O-O Nc6 8. d5 Ne7 *",
    "1. d4 Nf6 2. c4 e6 3. Nc3 Bb4 4. Qc2 O-O 5. a3 Bxc3+ 6. Qxc3 b6 7. Bg5 Bb7 *",
    // Morphy's Opera game (Paris 1858): queen-side castling and a mate.
    "1. e4 e5 2. Nf3 d6 3. d4 Bg4 4. dxe5 Bxf3 5. Qxf3 dxe5 6. Bc4 Nf6 7. Qb3 Qe7 8. Nc3 c6 9. Bg5 b5 "
    "10. Nxb5 cxb5 11. Bxb5+ Nbd7 12. O-O-O Rd8 13. Rxd7 Rxd7 14. Rd1 Qe6 15. Bxd7+ Nxd7 16. Qb8+ Nxb8 "
    "17. Rd8# 1-0",
    // The Immortal Game (London 1851): 45 plies, past the 40 that count.
    "1. e4 e5 2. f4 exf4 3. Bc4 Qh4+ 4. Kf1 b5 5. Bxb5 Nf6 6. Nf3 Qh6 7. d3 Nh5 8. Nh4 Qg5 9. Nf5 c6 "
    "10. g4 Nf6 11. Rg1 cxb5 12. h4 Qg6 13. h5 Qg5 14. Qf3 Ng8 15. Bxf4 Qf6 16. Nc3 Bc5 17. Nd5 Qxb2 "
    "18. Bd6 Bxg1 19. e5 Qxa1+ 20. Ke2 Na6 21. Nxg7+ Kd8 22. Qf6+ Nxf6 23. Be7# 1-0",
};

// The non-empty lines of pgn-extract's output, blanks at their ends removed; one line per game.
std::vector<std::string> GameLines(const std::string& output)
{
    std::vector<std::string> lines;
    for (std::string line : TextLines(output)) {
        line.erase(line.find_last_not_of(' ') + 1);
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

std::string JoinLines(const std::vector<std::string>& lines, const char* separator)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + separator;
    return text;
}

// The index of the first line equal to `wanted` at or after `from`; lines.size() when none.
std::size_t FindLine(const std::vector<std::string>& lines, const std::string& wanted, std::size_t from = 0)
{
    return static_cast<std::size_t>(std::find(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end(), wanted) -
                                    lines.begin());
}

// "GENERATE_CAPTURES/GENERATE_NON_CAPTURES, 10mln. generations: " + milliseconds + "msec.".
bool IsTimingLine(const std::string& line)
{
    const std::string head = "GENERATE_CAPTURES/GENERATE_NON_CAPTURES, 10mln. generations: ";
    const std::string tail = "msec.";
    if (line.size() <= head.size() + tail.size() || line.rfind(head, 0) != 0 ||
        line.compare(line.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    const std::string digits = line.substr(head.size(), line.size() - head.size() - tail.size());
    return digits.find_first_not_of("0123456789") == std::string::npos;
}

TEST(ConsoleTools, BooksGamesAndTheGeneratorTimingThroughTheProgram)
{
    ScratchDirectory scratch;
    const std::string directory = scratch.Path("");

    // 1. The games in PGN, and pgn-extract's SAN (without check signs and numbers) and coordinates.
    std::string pgn;
    for (const char* game : OpeningGames)
        pgn += std::string("[Event \"?\"]\n\n") + game + "\n\n";
    WriteFileBytes(scratch.Path("games.pgn"), pgn);
    const std::size_t gameCount = std::size(OpeningGames);
    const ToolRun san =
        RunPgnExtract("--nochecks --nomovenumbers --notags --noresults -w1000 games.pgn", directory);
    const ToolRun coordinates = RunPgnExtract("-Wuci --notags --noresults -w1000 games.pgn", directory);
    ASSERT_NE(san.errors.find(std::to_string(gameCount) + " games matched"), std::string::npos) << san.errors;
    const std::vector<std::string> sanGames = GameLines(san.output);
    const std::vector<std::string> coordinateGames = GameLines(coordinates.output);
    ASSERT_EQ(sanGames.size(), gameCount);
    ASSERT_EQ(coordinateGames.size(), gameCount);
    WriteFileBytes(scratch.Path("games.san"), JoinLines(sanGames, "\n"));
    std::vector<std::string> coordinateLines;
    for (const std::string& game : coordinateGames)
        coordinateLines.push_back(CoordinateLine(game));
    WriteFileBytes(scratch.Path("games.crd"), JoinLines(coordinateLines, "\r\n"));

    // 2. One run of the program: both books, a game saved, the generator timing and the position
    //    shown again.
    WriteFileBytes(scratch.Path("Marox.ini"), "log_file=marox.log\n");
    SessionOptions options;
    options.program = MAROX_PROGRAM_PATH;
    options.workDirectory = directory;
    const SessionResult result = RunSession(
        {"create_opening_book games.san book-san.bk", "create_opening_book_old games.crd book-crd.bk", "new",
         "force", "e2e4", "c7c5", "g1f3", "d7d6", "f1b5", "save_game game.pgn", "annotate game.pgn notes.txt 5 0",
         "test_generators", "display", "annotate game.pgn /dev/full 5 -30000", "quit"},
        options);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.errors, "");
    const std::vector<std::string> output = TextLines(result.output);

    // 3. Every game replayed to its end or its 40th ply: no report but the book's own, twice.
    EXPECT_EQ(result.output.find("WRONG MOVE"), std::string::npos);
    EXPECT_EQ(std::count(output.begin(), output.end(), "The opening book has been created."), 2);
    const std::string expected = ExpectedBookBytes(coordinateGames, MaxBookPlies);
    const std::string sanBook = ReadFileBytes(scratch.Path("book-san.bk"));
    EXPECT_EQ(sanBook, expected);
    EXPECT_EQ(ReadFileBytes(scratch.Path("book-crd.bk")), expected);
    // Counted by hand from the move lists: sixteen move sequences are shared by three games or more
    // (1.e4 by thirteen, 1.e4 e5 by seven, 1.e4 e5 2.Nf3 by six, 1.d4 and 1.e4 e5 2.Nf3 Nc6 by five,
    // eleven others by three), and no two of them reach the same position.
    const std::vector<BookFileEntry> entries = BookFileEntries(sanBook);
    std::vector<i32> counts;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        counts.push_back(entries[i].count);
        if (i > 0) {
            EXPECT_LT(entries[i - 1].key, entries[i].key);
        }
    }
    std::sort(counts.begin(), counts.end());
    EXPECT_EQ(counts, (std::vector<i32>{3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 5, 5, 6, 7, 13}));

    // 4. The saved game, as written: pgn-extract reads one game and makes every move, and annotate
    //    reads it back whole.
    const std::size_t created = FindLine(output, "The PGN file has been created.");
    EXPECT_NE(created, output.size());
    const std::string saved = ReadFileBytes(scratch.Path("game.pgn"));
    EXPECT_NE(saved.find("\n[Result \"*\"]\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\n\n1. e4 c5 2. Nf3 d6 3. Bb5+ *\n"), std::string::npos) << saved;
    EXPECT_TRUE(PgnExtractAcceptsOneGame(scratch.Path("game.pgn"), directory));
    const std::size_t finished = FindLine(output, "Annotate finished.", created);
    EXPECT_LT(finished, output.size()) << result.output;
    // A full disk is told, and the run is not called finished.
    EXPECT_LT(FindLine(output, "Cannot write the output file: /dev/full", finished), output.size()) << result.output;
    EXPECT_EQ(std::count(output.begin(), output.end(), "Annotate finished."), 1);
    EXPECT_EQ(result.output.find("Wrong move"), std::string::npos);
    EXPECT_EQ(result.output.find("The input file should have exactly one line."), std::string::npos);

    // 5. The generator timing: the usual position printed, the position in play shown and timed,
    //    and the same position shown by "display" afterwards.
    const std::size_t famous = FindLine(output, "The famous test position is:");
    ASSERT_LT(famous + 1, output.size());
    EXPECT_EQ(output[famous + 1], FamousTestPosition);
    const std::string inPlay = "setboard rnbqkbnr/pp2pppp/3p4/1Bp5/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 0 1";
    const std::size_t shown = FindLine(output, inPlay, famous);
    const std::size_t title = FindLine(output, "Test of move generators:", famous);
    ASSERT_LT(title + 2, output.size());
    EXPECT_LT(shown, title);
    EXPECT_TRUE(IsTimingLine(output[title + 1])) << output[title + 1];
    EXPECT_EQ(output[title + 2], "End of the test");
    EXPECT_EQ(output[shown + 1], output[FindLine(output, inPlay, title) + 1]) << "the hash key after the test";

    // 6. The log keeps the test's own lines, not the two lines for the console.
    const std::vector<std::string> log = LogLines(ReadFileBytes(scratch.Path("marox.log")));
    EXPECT_EQ(FindLine(log, "O: The famous test position is:"), log.size());
    EXPECT_EQ(FindLine(log, "O: " + std::string(FamousTestPosition)), log.size());
    const std::size_t logged = FindLine(log, "O: Test of move generators");
    ASSERT_LT(logged + 2, log.size());
    EXPECT_EQ(log[logged + 1].rfind("O: GENERATE_CAPTURES/GENERATE_NON_CAPTURES, 10mln. generations: ", 0), 0u);
    EXPECT_EQ(log[logged + 2], "O: End of the test");
}

TEST(ConsoleTools, AFileWrittenAgainIsReplacedOnlyOnceTheNewOneIsWhole)
{
    // Each tool writes over a file that stands under the name already. With room, the new file
    // takes its place. When a write fails on the way (the file-size limit of the run stands for a
    // full disk or a quota), the error is told, no success line comes, the old file stays as it was
    // and nothing is left beside it; the engine goes on.
    struct Case {
        const char* name;
        std::vector<std::string> commands;
        const char* file;
        const char* done;
        const char* failed;
        long limit;  // below the size of the new file, above that of any other file the run writes
    };
    const std::vector<Case> cases = {
        {"create_opening_book", {"create_opening_book games.san book.bk"}, "book.bk",
         "The opening book has been created.", "Error while creating the file book.bk.", 98},
        {"create_opening_book_old", {"create_opening_book_old games.crd book.bk"}, "book.bk",
         "The opening book has been created.", "Error while creating the file book.bk.", 98},
        {"save_game", {"new", "force", "e2e4", "e7e5", "save_game game.pgn"}, "game.pgn",
         "The PGN file has been created.", "Error while creating the file game.pgn.", 100},
        {"annotate", {"annotate game.pgn notes.txt 5 -30000"}, "notes.txt", "Annotate finished.",
         "Cannot write the output file: notes.txt", 1000},
    };
    std::string old;
    for (int i = 0; i < 14; ++i)
        old += "written before\n";  // 196 bytes
    for (const Case& c : cases) {
        for (const bool limited : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (limited ? ", limited" : ", with room"));
            PlaySession play("max_transp_size=1\nmax_pawns_size=1\n");
            const ScratchDirectory& scratch = play.scratch;
            // Eight plies reached by three games each: a book of 132 bytes.
            std::string san, coordinates;
            for (int i = 0; i < 3; ++i) {
                san += "e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6\n";
                coordinates += "e2e4e7e5g1f3b8c6f1b5a7a6b5a4g8f6\n";
            }
            WriteFileBytes(scratch.Path("games.san"), san);
            WriteFileBytes(scratch.Path("games.crd"), coordinates);
            // Moves the engine would not play: a block for each.
            WriteFileBytes(scratch.Path("game.pgn"), "1. a3 h6 2. h3 a6 3. g4 b6 4. f3 e5 *\n");
            WriteFileBytes(scratch.Path(c.file), old);
            const std::vector<std::string> before = DirectoryNames(scratch.Path(""));

            play.options.fileSizeBytes = limited ? c.limit : 0;
            std::vector<std::string> lines = c.commands;
            lines.push_back("ping 7");
            lines.push_back("quit");
            const SessionResult result = RunSession(lines, play.options);
            ExpectCleanEnd(result);
            const std::vector<std::string> output = TextLines(result.output);
            EXPECT_LT(FindLine(output, "pong 7"), output.size()) << result.output;

            const std::string now = ReadFileBytes(scratch.Path(c.file));
            if (limited) {
                EXPECT_LT(FindLine(output, c.failed), output.size()) << result.output;
                EXPECT_EQ(FindLine(output, c.done), output.size()) << result.output;
                EXPECT_EQ(now, old);
            } else {
                EXPECT_LT(FindLine(output, c.done), output.size()) << result.output;
                EXPECT_EQ(FindLine(output, c.failed), output.size()) << result.output;
                EXPECT_GT(now.size(), static_cast<std::size_t>(c.limit));
                EXPECT_EQ(now.find("written before"), std::string::npos);
            }
            EXPECT_EQ(DirectoryNames(scratch.Path("")), before);
        }
    }
}

TEST(ConsoleTools, GeneratorTestLeavesThePositionAndEmptiesTheTables)
{
    EnsureTables();
    ScratchDirectory scratch;
    InitConfigStore(scratch.Path("absent.ini"));
    InitSearchControl();
    auto game = std::make_unique<CGame>();
    // Protocol mode: only the test's own lines reach standard output, not the board.
    game->xboardMode = 1;
    PlayMoves(game->position, "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6");
    // A whole copy: CopyPosition would not keep the contempt ply.
    auto before = std::make_unique<CPosition>(game->position);
    HistoryTable[12][28] = 77;
    KillerMoves.first[0] = game->position.moveHistory[0];
    KillerMoves.second[5] = game->position.moveHistory[1];

    testing::internal::CaptureStdout();
    TestGenerators(*game, 1000);
    const std::vector<std::string> output = TextLines(testing::internal::GetCapturedStdout());

    ASSERT_EQ(output.size(), 5u);
    EXPECT_EQ(output[0], "The famous test position is:");
    EXPECT_EQ(output[1], FamousTestPosition);
    EXPECT_EQ(output[2], "Test of move generators:");
    EXPECT_TRUE(IsTimingLine(output[3])) << output[3];
    EXPECT_EQ(output[4], "End of the test");
    std::string why;
    EXPECT_TRUE(SamePosition(*before, game->position, &why)) << why;
    EXPECT_EQ(game->position.ply, 6);
    for (const auto& row : HistoryTable)
        for (const i32 value : row)
            ASSERT_EQ(value, 0);
    for (int ply = 0; ply < KillerPlies; ++ply) {
        ASSERT_EQ(KillerMoves.first[ply], 0u);
        ASSERT_EQ(KillerMoves.second[ply], 0u);
    }
}

}  // namespace
