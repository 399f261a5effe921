/*
 * Tests the text forms of a position: the boxed diagram in both orientations, the three-character
 * text of one cell and the setboard line. The setboard line is also read back with ReadFen to
 * check that it round-trips. The round-trip test makes every legal move from each perft position,
 * writes and reads the line, then unmakes the move before trying the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/board/fen.h"
#include "core/board/makemove.h"
#include "core/board/move_text.h"
#include "core/board/position_text.h"
#include "tests/support/fixtures.h"
#include "tests/support/perft.h"
#include "tests/support/perft_positions.h"

namespace {

// Seventeen lines of 33 characters plus a newline, so line k starts at offset 34 × k; rank 8 is
// the top row and Black pieces carry an asterisk.
const char* const InitialDiagram =
    "+---+---+---+---+---+---+---+---+\n"
    "| *R| *N| *B| *Q| *K| *B| *N| *R|\n"
    "+---+---+---+---+---+---+---+---+\n"
    "| *P| *P| *P| *P| *P| *P| *P| *P|\n"
    "+---+---+---+---+---+---+---+---+\n"
    "|   |   |   |   |   |   |   |   |\n"
    "+---+---+---+---+---+---+---+---+\n"
    "|   |   |   |   |   |   |   |   |\n"
    "+---+---+---+---+---+---+---+---+\n"
    "|   |   |   |   |   |   |   |   |\n"
    "+---+---+---+---+---+---+---+---+\n"
    "|   |   |   |   |   |   |   |   |\n"
    "+---+---+---+---+---+---+---+---+\n"
    "| P | P | P | P | P | P | P | P |\n"
    "+---+---+---+---+---+---+---+---+\n"
    "| R | N | B | Q | K | B | N | R |\n"
    "+---+---+---+---+---+---+---+---+\n";

TEST(PositionText, DiagramsOfTheInitialPosition)
{
    EnsureTables();
    CPosition position;
    SetInitialPosition(position);
    EXPECT_EQ(ShowBoard(position).Str(), InitialDiagram);

    const std::string flipped = ShowBoardFlipped(position).Str();
    // Offset 34 is the first row of squares and 15 × 34 the last; flipped, rank 1 is on top and
    // read from file h to a, so king and queen swap places.
    ASSERT_EQ(flipped.size(), 17u * 34u);
    EXPECT_EQ(flipped.substr(34, 34), "| R | N | B | K | Q | B | N | R |\n");
    EXPECT_EQ(flipped.substr(15 * 34, 34), "| *R| *N| *B| *K| *Q| *B| *N| *R|\n");

    // A diagram that tells the files apart: turned, a1 lands at the top right.
    auto corner = PositionFromFen("7k/8/8/8/8/8/8/R3K3 w - -");
    // Unflipped, the bottom row starts with the rook on a1; flipped, the top row ends with it and
    // the black king from h8 lands at the bottom left.
    EXPECT_EQ(ShowBoard(*corner).Str().substr(15 * 34, 34), "| R |   |   |   | K |   |   |   |\n");
    EXPECT_EQ(ShowBoardFlipped(*corner).Str().substr(34, 34), "|   |   |   | K |   |   |   | R |\n");
    EXPECT_EQ(ShowBoardFlipped(*corner).Str().substr(15 * 34, 34), "| *K|   |   |   |   |   |   |   |\n");
}

TEST(PositionText, CellTexts)
{
    // Negative values are Black and get an asterisk, 0 is blank, and values beyond the six piece
    // types in either sign print as a question mark.
    EXPECT_EQ(BoardCellText(-6).Str(), " *K");
    EXPECT_EQ(BoardCellText(-1).Str(), " *P");
    EXPECT_EQ(BoardCellText(0).Str(), "   ");
    EXPECT_EQ(BoardCellText(2).Str(), " N ");
    EXPECT_EQ(BoardCellText(7).Str(), " ? ");
    EXPECT_EQ(BoardCellText(-100).Str(), " ? ");
}

TEST(PositionText, SetboardLines)
{
    EnsureTables();
    CPosition position;
    SetInitialPosition(position);
    // The half-move clock and move number come out as 0 1, and they still do after the two moves
    // below.
    EXPECT_EQ(PositionToSetboard(position).Str(), "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");

    // The en-passant square is written whenever the flag is set, even with no pawn to take.
    const CMove e4 = MoveFromSquares(E2, E4, 0, position);
    MakeMove(position, e4);
    EXPECT_EQ(PositionToSetboard(position).Str(),
              "setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    const CMove c5 = MoveFromSquares(C7, C5, 0, position);
    MakeMove(position, c5);
    EXPECT_EQ(PositionToSetboard(position).Str(),
              "setboard rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq c6 0 1");

    // An empty position writes no castling or en-passant field and White to move.
    SetEmptyPosition(position);
    EXPECT_EQ(PositionToSetboard(position).Str(), "setboard 8/8/8/8/8/8/8/8 w - - 0 1");

    // Each perft FEN is stored without the two counters, so the expected line is that FEN with 0 1
    // appended.
    for (const char* fen : PerftPositionFens) {
        auto perft = PositionFromFen(fen);
        EXPECT_EQ(PositionToSetboard(*perft).Str(), std::string("setboard ") + fen + " 0 1");
    }
}

TEST(PositionText, SetboardReadsBackToTheSamePosition)
{
    // Every position one ply from the perft positions: en-passant rights, lost castling rights
    // and both sides to move.
    for (const char* fen : PerftPositionFens) {
        auto position = PositionFromFen(fen);
        CMove moves[MaxMoves];
        const int count = GenerateLegalMoves(*position, moves);
        for (int i = 0; i < count; ++i) {
            const u32 oldFlags = MakeMove(*position, moves[i]);
            const std::string line = PositionToSetboard(*position).Str();
            // rfind from position 0 can only match at the start, so this asserts the prefix;
            // substr(9) then drops the nine characters of "setboard ".
            ASSERT_EQ(line.rfind("setboard ", 0), 0u);
            CPosition read;
            const FenResult result = ReadFen(line.substr(9), read);
            ASSERT_TRUE(result.ok) << line << ": " << result.reason;
            // The board itself is compared only through the key; flags and side to move are
            // checked directly.
            EXPECT_EQ(read.hashKey, position->hashKey) << line;
            EXPECT_EQ(read.flags, position->flags) << line;
            EXPECT_EQ(read.whiteToMove, position->whiteToMove) << line;
            // Unmaking with the flags MakeMove returned restores the position before the next move
            // is tried.
            UnmakeMove(*position, moves[i], oldFlags);
        }
    }
}

}  // namespace
