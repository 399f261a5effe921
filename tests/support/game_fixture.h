// A test fixture for the game's commands and the engine's turn in the test program itself: a game
// object on the global tables a search needs (transposition table, pawn hash, history, an empty
// book), a log file in a scratch directory and the ponder record cleared. No reader thread runs:
// tests that let the engine move keep pondering from starting (SearchControl's endOfInput set).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frontend/game.h"
#include "tests/support/scratch.h"

class GameFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new game with the settings of `ini` (none when empty), in protocol mode.
    void BuildGame(const std::string& ini = "");
    // The game position becomes the FEN's (ply 0, as after setboard), or the initial position
    // after the moves; the ponder record is cleared.
    void SetFen(const std::string& fen);
    void SetMoves(const char* moves);

    // Runs the line as the command loop would and returns what it printed; `matched` tells
    // whether a row ran.
    std::string Run(const std::string& line, bool* matched = nullptr);
    // What the function writes to standard output.
    static std::string Capture(const std::function<void()>& run);
    // The log's lines since the fixture began, without their tick stamps ("O: text").
    std::vector<std::string> LoggedLines() const;

    ScratchDirectory scratch;
    std::unique_ptr<CGame> game;
};

// The clock of the tests: every read returns the ticks and then adds the step.
void SetTestClock(u32 ticks, u32 step = 0);
// The real clock again.
void UseRealClock();
