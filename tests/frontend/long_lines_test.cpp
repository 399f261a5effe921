// A line too long to read in the files of the console tools, first, in the middle and last: each
// tool names the file and the line, and none takes the lines before it for the whole file. The
// book builders keep the book, the EPD suite runs the positions before the line, and annotate,
// whose passes read characters, refuses a game whose moves make one line too long.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/engine/opening_book.h"
#include "core/io/text_helpers.h"
#include "tests/support/game_fixture.h"
#include "tests/support/scratch.h"

namespace {

// A line of exactly one character too many, made of `piece` repeated and cut to length.
std::string TooLong(const std::string& head, const std::string& piece)
{
    std::string line = head;
    while (static_cast<int>(line.size()) <= MaxTextLineLength)
        line += piece;
    return line.substr(0, static_cast<std::size_t>(MaxTextLineLength) + 1);
}

// The PGN of a game of 2,520 plies of knights going out and back, its movetext on one line: the
// moves alone, as annotate's passes leave them, make a line longer than the limit.
std::string LongPgnGame()
{
    std::string movetext;
    for (int move = 1; move <= 1260; ++move)
        movetext += std::to_string(move) + (move % 2 ? ".Nf3 Nf6 " : ".Ng1 Ng8 ");
    return "[Event \"long\"]\n\n" + movetext + "*";
}

// What a tool prints for a file whose record `at` (from 0) is too long, the records before it read.
using ExpectedOutput =
    std::function<std::string(const std::string& file, const std::vector<std::string>& before, int at)>;

struct LongLineTool {
    const char* name;
    const char* command;  // the command word
    std::string rest;     // the words after the file name
    std::vector<std::string> records;  // the short records of the file: lines, or games for PGN
    std::string longRecord;
    const char* separator;  // between records
    ExpectedOutput expected;
};

std::string UnchangedBook(const std::string& file, const std::vector<std::string>&, int at)
{
    return "Line " + std::to_string(at + 1) + " of " + file +
           " is longer than 9999 characters: the book was not changed.\n";
}

using LongLinesTest = GameFixture;

TEST_F(LongLinesTest, EachToolNamesTheLineAndKeepsToWhatItRead)
{
    game->post = 0;
    const std::string annotated = scratch.Path("annotated.txt");
    WriteFileBytes(scratch.Path("known.txt"), "e2e4\ne2e4\ne2e4\n");
    const std::vector<LongLineTool> tools = {
        {"SAN games", "create_opening_book", scratch.Path("book.bk"), {"e4 e5 Nf3", "d4 d5"},
         TooLong("", "Nf3 Nf6 Ng1 Ng8 "), "\n", &UnchangedBook},
        {"coordinate games", "create_opening_book_old", scratch.Path("book.bk"), {"e2e4e7e5", "d2d4d7d5"},
         TooLong("", "g1f3g8f6f3g1f6g8"), "\r\n", &UnchangedBook},
        {"EPD suite", "test_epd", "10000 0",
         {"6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Ra8;", "r5k1/8/8/8/8/8/5PPP/6K1 b - - bm Ra1;"},
         TooLong("6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Ra8; id \"", "x"), "\n",
         [](const std::string& file, const std::vector<std::string>& before, int at) {
             // The mates before the long line are found; the counts follow the line that says where
             // the suite was cut.
             std::string text;
             for (const std::string& line : before)
                 text += line + "\nSuccess\n";
             return text + "Line " + std::to_string(at + 1) + " of " + file +
                    " is longer than 9999 characters: it and the lines after it were not read.\nSolved: " +
                    std::to_string(before.size()) + "\nUnsolved: 0\n";
         }},
        {"PGN games", "annotate", annotated + " 20 0",
         {"[Event \"Fool's mate\"]\n\n1.f3 e5 2.g4 Qh4# 0-1", "[Event \"?\"]\n\n1.e4 e5 2.Nf3 *"}, LongPgnGame(),
         "\n\n",
         [](const std::string& file, const std::vector<std::string>&, int at) {
             return "The moves of game " + std::to_string(at + 1) + " in " + file +
                    " are longer than 9999 characters: nothing was annotated.\n";
         }},
    };
    for (const LongLineTool& tool : tools) {
        for (int at = 0; at <= static_cast<int>(tool.records.size()); ++at) {
            SCOPED_TRACE(std::string(tool.name) + ", the long record at " + std::to_string(at));
            // The long record in its place; the file ends without a line end when it is last.
            std::vector<std::string> records = tool.records;
            records.insert(records.begin() + at, tool.longRecord);
            std::string text;
            for (std::size_t i = 0; i < records.size(); ++i)
                text += records[i] + (i + 1 < records.size() ? tool.separator : "");
            const std::string file = scratch.Path(std::string(tool.command) + ".txt");
            WriteFileBytes(file, text);

            // A book of one position to keep, and a game that has moved.
            Run("create_opening_book_old " + scratch.Path("known.txt") + " " + scratch.Path("book.bk"));
            const std::string book = ReadFileBytes(scratch.Path("book.bk"));
            ASSERT_EQ(OpeningBook.Size(), 1);
            const u64 bookKey = OpeningBook.Entry(0).key;
            SetMoves("c2c4");
            std::remove(annotated.c_str());

            const std::string command = std::string(tool.command) + " " + file + " " + tool.rest;
            CommandOutcome outcome = CommandOutcome::NoRow;
            const std::string printed = Run(command, &outcome);
            EXPECT_EQ(outcome, CommandOutcome::Done);
            const std::vector<std::string> before(tool.records.begin(), tool.records.begin() + at);
            EXPECT_EQ(printed, tool.expected(file, before, at));

            EXPECT_EQ(ReadFileBytes(scratch.Path("book.bk")), book);
            EXPECT_EQ(OpeningBook.Size(), 1);
            if (OpeningBook.Size() == 1) {
                EXPECT_EQ(OpeningBook.Entry(0).key, bookKey);
            }
            EXPECT_FALSE(PathExists(annotated));
            // The game has not moved, unless the suite set up the positions of the lines before.
            if (std::string(tool.command) != "test_epd" || at == 0) {
                EXPECT_EQ(game->position.ply, 1);
            }
        }
    }
}

}  // namespace
