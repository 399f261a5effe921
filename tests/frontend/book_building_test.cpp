// The opening book builders: both games-file formats replayed, counted, pruned, sorted and saved;
// the reports of words and groups that are no move; the line limits of each format.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/board/position_text.h"
#include "core/engine/opening_book.h"
#include "core/io/log_file.h"
#include "frontend/book_building.h"
#include "frontend/command_loop.h"
#include "frontend/game.h"
#include "tests/support/book_file.h"
#include "tests/support/fixtures.h"
#include "tests/support/game_fixture.h"
#include "tests/support/scratch.h"
#include "tests/support/session.h"

namespace {

// The Immortal Game (Anderssen-Kieseritzky, London 1851): 45 plies without a repeated position.
const std::string ImmortalSan =
    "e4 e5 f4 exf4 Bc4 Qh4 Kf1 b5 Bxb5 Nf6 Nf3 Qh6 d3 Nh5 Nh4 Qg5 Nf5 c6 g4 Nf6 Rg1 cxb5 h4 Qg6 h5 Qg5 "
    "Qf3 Ng8 Bxf4 Qf6 Nc3 Bc5 Nd5 Qxb2 Bd6 Bxg1 e5 Qxa1 Ke2 Na6 Nxg7 Kd8 Qf6 Nxf6 Be7";
const std::string ImmortalCoordinates =
    "e2e4 e7e5 f2f4 e5f4 f1c4 d8h4 e1f1 b7b5 c4b5 g8f6 g1f3 h4h6 d2d3 f6h5 f3h4 h6g5 h4f5 c7c6 g2g4 h5f6 "
    "h1g1 c6b5 h2h4 g5g6 h4h5 g6g5 d1f3 f6g8 c1f4 g5f6 b1c3 f8c5 c3d5 f6b2 f4d6 c5g1 e4e5 b2a1 f1e2 b8a6 "
    "f5g7 e8d8 f3f6 g8f6 d6e7";

// The first `count` blank-separated words of a text.
std::string FirstWords(const std::string& text, int count)
{
    std::size_t end = 0;
    for (int i = 0; i < count && end != std::string::npos; ++i)
        end = text.find(' ', end + (i ? 1 : 0));
    return text.substr(0, end);
}

std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

const std::string BookReports =
    "The unused entries have been removed.\nThe opening book has been sorted.\nThe opening book has been created.\n";

class BookBuildingTest : public GameFixture {
protected:
    void TearDown() override
    {
        OpeningBook.Allocate(0);
        GameFixture::TearDown();
    }

    // Writes the games file, runs the command through the command table and returns what it
    // printed; the book goes to book.bk.
    std::string Build(const char* command, const std::string& games)
    {
        WriteFileBytes(scratch.Path("games.txt"), games);
        const std::string line = std::string(command) + " " + scratch.Path("games.txt") + " " + scratch.Path("book.bk");
        CommandOutcome outcome = CommandOutcome::NoRow;
        const std::string printed = Run(line, &outcome);
        EXPECT_EQ(outcome, CommandOutcome::Done) << line;
        return printed;
    }

    std::string BookBytes() const { return ReadFileBytes(scratch.Path("book.bk")); }
};

TEST_F(BookBuildingTest, GoldenBookFromBothFormats)
{
    // After 1.e4 four games, after 1.e4 e5 three: the two book positions. 1.e4 e5 2.Nf3 twice and
    // the rest once are pruned.
    const std::vector<std::string> games = {"e2e4 e7e5 g1f3 b8c6", "e2e4 e7e5 g1f3 g8f6", "e2e4 e7e5 b1c3", "e2e4 c7c5"};
    // The keys are the engine's own hash keys of the two positions, as every book file built for
    // this program holds them; a change of the key tables shows here. Little-endian, key order.
    const std::string golden(
        "\x02\x00\x00\x00"
        "\x68\x10\xe6\xaa\xe4\xc8\x8d\xc0\x03\x00\x00\x00\x00\x00\x00\x00"
        "\x2b\x4f\x38\xe3\xe6\xf8\x68\xd2\x04\x00\x00\x00\x00\x00\x00\x00",
        36);
    ASSERT_EQ(ExpectedBookBytes(games, MaxBookPlies), golden);

    EXPECT_EQ(Build("create_opening_book", "e4 e5 Nf3 Nc6\ne4 e5 Nf3 Nf6\ne4 e5 Nc3\ne4 c5\n"), BookReports);
    EXPECT_EQ(BookBytes(), golden);
    std::string coordinates;
    for (const std::string& game : games)
        coordinates += CoordinateLine(game) + "\n";
    EXPECT_EQ(Build("create_opening_book_old", coordinates), BookReports);
    EXPECT_EQ(BookBytes(), golden);

    // The new book is the one in memory, ready for the probe.
    ASSERT_EQ(OpeningBook.Size(), 2);
    auto position = std::make_unique<CPosition>();
    SetInitialPosition(*position);
    PlayMoves(*position, "e2e4");
    const CBookEntry* entry = OpeningBook.Find(position->hashKey);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->count, 4);
}

struct BuildCase {
    const char* name;
    const char* command;
    std::string games;                    // the games file
    std::string printed;                  // standard output before the three book reports
    std::vector<std::string> counted;     // the moves each line plays, in coordinates
};

TEST_F(BookBuildingTest, LinesAndTheirLimits)
{
    const std::string immortal40 = FirstWords(ImmortalSan, 40);
    const std::string coordinates = CoordinateLine(ImmortalCoordinates);
    const std::vector<BuildCase> cases = {
        {"only the first 40 words of a line count: the positions after plies 41 to 45 stay out, and a "
         "word past the 40th is never read",
         "create_opening_book", Lines({ImmortalSan, ImmortalSan, ImmortalSan, immortal40 + " Zz9 Qxb2"}), "",
         {ImmortalCoordinates, ImmortalCoordinates, ImmortalCoordinates, ImmortalCoordinates}},
        {"only the first 160 characters of a coordinate line count", "create_opening_book_old",
         Lines({coordinates, coordinates, coordinates, coordinates.substr(0, 160) + "zzzz"}), "",
         {ImmortalCoordinates, ImmortalCoordinates, ImmortalCoordinates, ImmortalCoordinates}},
        {"two blanks give an empty word that ends the line", "create_opening_book",
         Lines({"e4  e5", "e4  e5", "e4  e5"}), "e4 WRONG MOVE: \ne4 WRONG MOVE: \ne4 WRONG MOVE: \n",
         {"e2e4", "e2e4", "e2e4"}},
        {"a leading blank ends the line at once", "create_opening_book", Lines({" e4"}), "WRONG MOVE: \n", {}},
        {"a check sign ends the line at that word; the positions before it stay counted", "create_opening_book",
         Lines({"e4 e5 Bc4 Nc6 Qh5 Nf6 Qxf7+ Ke7", "e4 e5 Bc4 Nc6 Qh5 Nf6 Qxf7", "e4 e5 Bc4 Nc6"}),
         "e4 e5 Bc4 Nc6 Qh5 Nf6 WRONG MOVE: Qxf7+\n",
         {"e2e4 e7e5 f1c4 b8c6 d1h5 g8f6", "e2e4 e7e5 f1c4 b8c6 d1h5 g8f6 h5f7", "e2e4 e7e5 f1c4 b8c6"}},
        {"a move that leaves the own king attacked is no move of the position", "create_opening_book",
         Lines({"e4 f6 Qh5 Nc6", "e4 f6 Qh5 g6", "e4 f6 Qh5 g6"}), "e4 f6 Qh5 WRONG MOVE: Nc6\n",
         {"e2e4 f7f6 d1h5", "e2e4 f7f6 d1h5 g7g6", "e2e4 f7f6 d1h5 g7g6"}},
        {"a position reached twice in one game and once in another is kept; one of two games is not",
         "create_opening_book", Lines({"Nf3 Nf6 Ng1 Ng8 Nf3", "Nf3", "e4 e5", "e4 e5"}), "",
         {"g1f3 g8f6 f3g1 f6g8 g1f3", "g1f3", "e2e4 e7e5", "e2e4 e7e5"}},
        {"a coordinate line of 10 characters plays two moves; one of 3 plays none", "create_opening_book_old",
         Lines({"e2e4e7e5g1", "e2e4e7e5g1", "e2e4e7e5g1", "e2e"}), "", {"e2e4 e7e5", "e2e4 e7e5", "e2e4 e7e5"}},
        {"coordinate groups off the board, in upper case or with a blank: the whole line, and the rest "
         "of it skipped",
         "create_opening_book_old",
         Lines({"e2e4i7i5e7e5", "e2e4e7e9", "e2e4E7E5", "e2e4e7e5 g1f3", "e2e4e7e5g1f3"}),
         "e2e4i7i5e7e5\ne2e4e7e9\ne2e4E7E5\ne2e4e7e5 g1f3\n",
         {"e2e4", "e2e4", "e2e4", "e2e4 e7e5", "e2e4 e7e5 g1f3"}},
        {"coordinate moves the position does not allow: an empty from-square, a knight that does not "
         "jump so, the king into check, a promotion",
         "create_opening_book_old",
         Lines({"e3e4", "e2e4e7e5g1g3", "e2e4f7f6d1h5e8f7", "a2a4b7b5a4b5a7a6b5a6c8b7a6b7b8c6b7a8", "e2e4e7e5"}),
         "e3e4\ne2e4e7e5g1g3\ne2e4f7f6d1h5e8f7\na2a4b7b5a4b5a7a6b5a6c8b7a6b7b8c6b7a8\n",
         {"e2e4 e7e5", "e2e4 f7f6 d1h5", "a2a4 b7b5 a4b5 a7a6 b5a6 c8b7 a6b7 b8c6", "e2e4 e7e5"}},
    };
    for (const BuildCase& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(Build(test.command, test.games), test.printed + BookReports);
        EXPECT_EQ(BookBytes(), ExpectedBookBytes(test.counted, MaxBookPlies));
    }
}

TEST_F(BookBuildingTest, BookCheckedEntryByEntry)
{
    Build("create_opening_book", Lines({ImmortalSan, ImmortalSan, ImmortalSan, FirstWords(ImmortalSan, 10)}));
    const std::vector<BookFileEntry> entries = BookFileEntries(BookBytes());
    // 40 distinct positions, the first ten of them reached by all four games.
    ASSERT_EQ(entries.size(), 40u);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_TRUE(entries[i].count == 3 || entries[i].count == 4) << entries[i].count;
        if (i > 0) {
            EXPECT_LT(entries[i - 1].key, entries[i].key);
        }
    }
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(), [](const BookFileEntry& e) { return e.count == 4; }), 10);
    ASSERT_EQ(OpeningBook.Size(), 40);
    for (i32 i = 0; i < OpeningBook.Size(); ++i)
        EXPECT_EQ(OpeningBook.Entry(i).key, entries[static_cast<std::size_t>(i)].key);
}

TEST_F(BookBuildingTest, ProgressLineEveryHundredGames)
{
    std::string games;
    for (int i = 0; i < 250; ++i)
        games += i % 2 ? "e4\n" : "d4\n";
    EXPECT_EQ(Build("create_opening_book", games), "100\n200\n" + BookReports);
    const std::vector<BookFileEntry> entries = BookFileEntries(BookBytes());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].count + entries[1].count, 250);
}

TEST_F(BookBuildingTest, FilesThatCannotBeReadOrCreated)
{
    // A games file that cannot be read leaves the book as it was, in memory and on disk, and the game
    // where it stood: a mistyped name must not wipe the user's book.
    Build("create_opening_book", Lines({ImmortalSan, ImmortalSan, ImmortalSan}));
    const std::string book = BookBytes();
    ASSERT_EQ(OpeningBook.Size(), MaxBookPlies);
    const u64 firstKey = OpeningBook.Entry(0).key;
    SetInitialPosition(game->position);
    PlayMoves(game->position, "d2d4");
    std::filesystem::create_directories(scratch.Path("a-directory"));
    for (const char* command : {"create_opening_book", "create_opening_book_old"}) {
        for (const std::string& games : {scratch.Path("absent.txt"), scratch.Path("a-directory"),
                                         std::string("/proc/self/mem")}) {
            SCOPED_TRACE(std::string(command) + " " + games);
            const std::string line = std::string(command) + " " + games + " " + scratch.Path("book.bk");
            testing::internal::CaptureStdout();
            RunCommand(*game, line.c_str());
            EXPECT_EQ(testing::internal::GetCapturedStdout(), "Cannot read the games file: " + games + "\n");
            EXPECT_EQ(BookBytes(), book);
            ASSERT_EQ(OpeningBook.Size(), MaxBookPlies);
            EXPECT_EQ(OpeningBook.Entry(0).key, firstKey);
            EXPECT_EQ(game->position.ply, 1);
        }
    }

    // A readable file without games: an empty book, in memory and on disk.
    for (const char* command : {"create_opening_book", "create_opening_book_old"}) {
        Build("create_opening_book", "e4\ne4\ne4\n");
        ASSERT_EQ(OpeningBook.Size(), 1);
        EXPECT_EQ(Build(command, ""), BookReports) << command;
        EXPECT_EQ(BookBytes(), std::string(4, '\0'));
        EXPECT_EQ(OpeningBook.Size(), 0);
    }

    // A book file that cannot be created: the error line, and the new book still in memory.
    WriteFileBytes(scratch.Path("games.txt"), "e2e4\ne2e4\ne2e4\n");
    const std::string bookPath = scratch.Path("no-such-directory/book.bk");
    testing::internal::CaptureStdout();
    CreateOpeningBookOld(*game, scratch.Path("games.txt").c_str(), bookPath.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "The unused entries have been removed.\nThe opening book has been sorted.\n"
              "Error while creating the file " + bookPath + ".\n");
    EXPECT_EQ(OpeningBook.Size(), 1);
}

TEST_F(BookBuildingTest, TheReportsInTheLog)
{
    LogFile.Open(scratch.Path("marox.log").c_str());
    Build("create_opening_book", "e4 e5  Nf3\n");
    Build("create_opening_book_old", "e2e4i7i5\n");
    const std::vector<std::string> expected = {
        "O: e4", "O:  ", "O: e5", "O:  ", "O: WRONG MOVE: ", "O: The unused entries have been removed.",
        "O: The opening book has been sorted.", "O: The opening book has been created.", "O: e2e4i7i5",
        "O: The unused entries have been removed.", "O: The opening book has been sorted.",
        "O: The opening book has been created."};
    EXPECT_EQ(LogLines(ReadFileBytes(scratch.Path("marox.log"))), expected);
}

TEST_F(BookBuildingTest, TheGameIsLeftAtTheLastPositionReplayed)
{
    RecordSetboardPosition(*game);
    game->mode = Force;
    game->engineColor = 1;
    Build("create_opening_book", "d4 d5\ne4 e5 Nf3 Zz9 Nc6\n");
    EXPECT_EQ(PositionToSetboard(game->position),
              "setboard rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 0 1");
    EXPECT_EQ(game->position.ply, 3);
    // It began at the initial position, not at a set-up one; mode and colour stay.
    EXPECT_EQ(game->setboardPosition, nullptr);
    EXPECT_EQ(game->mode, Force);
    EXPECT_EQ(game->engineColor, 1);
}

}  // namespace
