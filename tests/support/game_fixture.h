// A test fixture for the game's commands and the engine's turn in the test program itself: a game
// object on the global tables a search needs (transposition table, pawn hash, history, an empty
// book), a log file in a scratch directory and the ponder record cleared. No reader thread runs:
// tests that let the engine move keep pondering from starting (SearchControl's endOfInput set).
#pragma once

#include "tests/support/test_clock.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frontend/command_loop.h"
#include "frontend/game.h"
#include "tests/support/scratch.h"

// Runs the line through the command table as the command loop would and returns what it printed;
// `outcome` tells whether a row ran and whether its handler refused the line.
std::string RunCaptured(CGame& game, const std::string& line, CommandOutcome* outcome = nullptr);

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

    // RunCaptured on the fixture's game.
    std::string Run(const std::string& line, CommandOutcome* outcome = nullptr);
    // What the function writes to standard output.
    static std::string Capture(const std::function<void()>& run);
    // The log's lines since the fixture began, without their tick stamps ("O: text").
    std::vector<std::string> LoggedLines() const;

    ScratchDirectory scratch;
    std::unique_ptr<CGame> game;
};

