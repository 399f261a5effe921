// The end of the game: the draw rules on the game history, the resignation test and the result
// lines before and after the engine's move.
#include <gtest/gtest.h>

#include <string>

#include "core/search/search_clock.h"
#include "frontend/game_end.h"
#include "frontend/startup.h"
#include "tests/support/fixtures.h"
#include "tests/support/game_fixture.h"

namespace {

using GameEndTest = GameFixture;

// Knights out and back: four plies that bring the position back.
const char* const KnightCycle = "g1f3 g8f6 f3g1 f6g8";

// Joins `times` copies of a move list with single blanks between them and none at either end. With
// KnightCycle and 2 this gives eight plies, from g1f3 through the second f6g8. With 0 it gives an
// empty string.
std::string Repeat(const std::string& moves, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i)
        all += (all.empty() ? "" : " ") + moves;
    return all;
}

// Each case sets a position from its FEN, plays the moves and asks both draw rules about the final
// position. From the start, one KnightCycle brings the start back once more, so it has stood there
// twice and there is no repetition. Two cycles make three times.
TEST_F(GameEndTest, DrawRulesOnTheHistory)
{
    struct Case {
        const char* name;
        const char* fen;
        std::string moves;
        bool repetition, fiftyMoves;
    };
    const char* const start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    // The kings' placement comes back after 7 and 14 plies, with the other side to move at 7.
    const char* const kings = "4k3/8/8/8/8/8/8/4K3 w - - 0 1";
    // Seven plies that end with the kings back on e1 and e8 with Black to move. The case then adds
    // seven more that end on the same squares with White to move. The placement thus stands three
    // times, but only twice with the same side to move, so it is no repetition.
    const std::string otherSide = "e1d1 e8d8 d1e1 d8d7 e1d1 d7e8 d1e1";
    // A rook's square: a1, a2, b2, b1 and back, the black king between d8 and e8.
    const std::string rookCycle = "a1a2 e8d8 a2b2 d8e8 b2b1 e8d8 b1a1 d8e8";
    // No pawns and a halfmove clock of 0 in the FEN. Twelve rook cycles are 96 plies, so three
    // more plies make 99 and four make 100. Only the 100-ply case is a fifty-move draw. The cycles
    // repeat positions, so repetition holds in both.
    const char* const rookEnding = "4k3/8/8/8/8/8/8/R3K3 w - - 0 1";
    // In the pawn and capture cases the named distance counts the pawn move or capture itself. For
    // example, a7a6 followed by 96 + 3 plies is "100 plies back" but leaves 99 plies after it, so
    // it is not yet a draw.
    const Case cases[] = {
        {"the start, twice", start, KnightCycle, false, false},
        {"the start, three times", start, Repeat(KnightCycle, 2), true, false},
        {"pawn moves between: the walk stops there", start, std::string(KnightCycle) + " e2e3 e7e6 " + KnightCycle,
         false, false},
        {"three times after the pawn moves", start, std::string(KnightCycle) + " e2e3 e7e6 " + Repeat(KnightCycle, 2),
         true, false},
        {"the same placement with the other side to move does not count", kings,
         otherSide + " e8d8 e1d2 d8e8 d2d1 e8d8 d1e1 d8e8", false, false},
        {"99 plies without a pawn move or capture", rookEnding, Repeat(rookCycle, 12) + " a1a2 e8d8 a2b2", true, false},
        {"100 plies", rookEnding, Repeat(rookCycle, 12) + " a1a2 e8d8 a2b2 d8e8", true, true},
        {"a pawn move 100 plies back", "4k3/p7/8/8/8/8/8/R3K3 b - - 0 1",
         "a7a6 " + Repeat(rookCycle, 12) + " a1a2 e8d8 a2b2", true, false},
        {"a pawn move 101 plies back", "4k3/p7/8/8/8/8/8/R3K3 b - - 0 1",
         "a7a6 " + Repeat(rookCycle, 12) + " a1a2 e8d8 a2b2 d8e8", true, true},
        {"a capture 100 plies back", "4k3/8/8/8/8/8/r7/R3K3 w - - 0 1",
         "a1a2 " + Repeat("e8d8 a2b2 d8e8 b2b1 e8d8 b1a1 d8e8 a1a2", 12) + " e8d8 a2b2 d8e8", true, false},
        {"a capture 101 plies back", "4k3/8/8/8/8/8/r7/R3K3 w - - 0 1",
         "a1a2 " + Repeat("e8d8 a2b2 d8e8 b2b1 e8d8 b1a1 d8e8 a1a2", 12) + " e8d8 a2b2 d8e8 b2b1", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Setting the FEN anew each case starts a fresh history, so no positions carry over from
        // the previous case.
        SetFen(c.fen);
        PlayMoves(game->position, c.moves.c_str());
        EXPECT_EQ(IsThreefoldRepetition(game->position), c.repetition);
        EXPECT_EQ(IsFiftyMoveDraw(game->position), c.fiftyMoves);
    }
}

// Bare kings, a lone knight and a lone bishop of either colour are insufficient. Two knights, a
// bishop on each side, a pawn or a rook are not.
TEST_F(GameEndTest, InsufficientMaterial)
{
    const std::pair<const char*, bool> cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true},
        {"4k3/8/8/8/8/8/8/4KN2 w - - 0 1", true},
        {"4k3/8/8/8/8/8/8/4Kb2 w - - 0 1", true},
        {"4k3/8/8/8/8/8/8/3NKN2 w - - 0 1", false},
        {"4kb2/8/8/8/8/8/8/4KB2 w - - 0 1", false},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", false},
        {"4k3/8/8/8/8/8/8/4KR2 w - - 0 1", false},
    };
    for (const auto& [fen, draw] : cases) {
        SetFen(fen);
        EXPECT_EQ(IsInsufficientMaterial(game->position), draw) << fen;
    }
}

// The engine resigns only when prevScore is strictly below GiveUpMargin: -600 resigns, while -500
// and -499 do not. The result line names the side to move as the one that resigned. In these cases
// only the opponent at 50 against the engine's 100 holds the resignation back. At 50 against 40,
// at 60 and at 70 the engine resigns.
TEST_F(GameEndTest, Resignation)
{
    struct Case {
        const char* name;
        i32 score, opponentTime, ownTime;
        bool whiteToMove;
        const char* line;  // nullptr: no resignation
    };
    const Case cases[] = {
        {"below the margin", -600, 100, 100, true, "0-1 {White resigned}\n"},
        {"Black resigns", -600, 100, 100, false, "1-0 {Black resigned}\n"},
        {"at the margin", -500, 100, 100, true, nullptr},
        {"above it", -499, 100, 100, true, nullptr},
        {"the opponent short of time", -600, 50, 100, true, nullptr},
        {"short of time, but with less than the engine", -600, 50, 40, true, "0-1 {White resigned}\n"},
        {"a minute and more is not short", -600, 60, 100, true, "0-1 {White resigned}\n"},
        {"70 seconds", -600, 70, 100, true, "0-1 {White resigned}\n"},
    };
    // GiveUpMargin is global state, so it is saved here and put back at the end for the other
    // tests.
    const i32 savedMargin = GiveUpMargin;
    GiveUpMargin = -500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetFen(c.whiteToMove ? "4k3/8/8/8/8/8/8/4K3 w - - 0 1" : "4k3/8/8/8/8/8/8/4K3 b - - 0 1");
        game->engine.prevScore = c.score;
        game->opponentTime = c.opponentTime;
        game->ownTime = c.ownTime;
        bool resigned = false;
        const std::string printed = Capture([&] { resigned = CheckResign(*game); });
        EXPECT_EQ(resigned, c.line != nullptr);
        EXPECT_EQ(printed, c.line != nullptr ? c.line : "");
    }
    // The default margin is the bottom of the window: no score falls below it.
    GiveUpMargin = -30000;
    // A score equal to the margin is not below it, as in the case at -500, so nothing resigns.
    game->engine.prevScore = -30000;
    EXPECT_FALSE(CheckResign(*game));
    GiveUpMargin = savedMargin;
}

// The moves end on the engine's move, and the test then judges the position that move left. A mate
// names the side that moved. Taking the rook on d2 leaves king and one knight against a bare king,
// which is a draw. With two knights, play goes on. The repetition case plays KnightCycle twice,
// reaching the start a third time.
TEST_F(GameEndTest, ResultLinesAfterTheEnginesMove)
{
    struct Case {
        const char* name;
        const char* fen;
        const char* moves;  // the last of them is the engine's
        const char* line;   // nullptr: play goes on
    };
    const Case cases[] = {
        {"White has mated", "6k1/5ppp/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", "1-0 {White mates}\n"},
        {"Black has mated", "r3k3/8/8/8/8/8/5PPP/6K1 b - - 0 1", "a8a1", "0-1 {Black mates}\n"},
        {"stalemate", "k7/8/1K6/2Q5/8/8/8/8 w - - 0 1", "c5c7", "1/2-1/2 {Stalemate}\n"},
        {"repetition", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8",
         "1/2-1/2 {Draw by triple repetition}\n"},
        {"insufficient material", "4k3/8/8/8/8/8/3r4/4K1N1 w - - 0 1", "e1d2", "1/2-1/2 {Insufficient material}\n"},
        {"two knights play on", "4k3/8/8/8/8/8/3r4/3NK1N1 w - - 0 1", "e1d2", nullptr},
        {"an ordinary move", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetFen(c.fen);
        PlayMoves(game->position, c.moves);
        bool over = false;
        // Capture returns what the call printed to standard output, so the test checks the result
        // line and the returned flag together.
        const std::string printed = Capture([&] { over = CheckGameOverAfterMove(*game); });
        EXPECT_EQ(over, c.line != nullptr);
        EXPECT_EQ(printed, c.line != nullptr ? c.line : "");
    }
}

// Here the side to move is mated or stalemated before the engine searches, and the result line
// names the side that gave mate. When play goes on, rootCount is 20, the number of legal moves in
// the start position. This shows the root move list was filled by the check.
TEST_F(GameEndTest, TheTestBeforeTheMoveNamesTheSideToMove)
{
    struct Case {
        const char* fen;
        const char* line;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/5PPP/3r2K1 w - - 0 1", "0-1 {Black mates}\n"},
        {"3R2k1/5ppp/8/8/8/8/8/4K3 b - - 0 1", "1-0 {White mates}\n"},
        {"k7/2Q5/1K6/8/8/8/8/8 b - - 0 1", "1/2-1/2 {Stalemate}\n"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        SetFen(c.fen);
        bool over = false;
        const std::string printed = Capture([&] { over = CheckGameOverBeforeMove(*game); });
        EXPECT_EQ(over, c.line != nullptr);
        EXPECT_EQ(printed, c.line != nullptr ? c.line : "");
        if (c.line == nullptr) {
            EXPECT_EQ(game->engine.rootCount, 20);
        }
    }
}

}  // namespace
