// A test fixture for the engine's move choice: an engine on its own game position, the global
// tables a search needs (transposition table, pawn hash, history, book), a log file in a scratch
// directory, and a clock the test drives.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/engine/engine.h"
#include "tests/support/scratch.h"

class EngineFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new engine on the game position (the settings come from `ini`, none when empty).
    void BuildEngine(u8 xboardMode, u8 post, const std::string& ini = "");
    // The game position becomes the FEN's (ply 0) or the initial position after the moves.
    void SetFen(const std::string& fen);
    void SetMoves(const char* moves);

    // The book becomes these entries: each the position after a move of the game position
    // (coordinates) with its count; an empty move names the game position itself.
    void SetBook(const std::vector<std::pair<std::string, i32>>& entries);

    // What the function writes to standard output.
    static std::string CaptureOutput(const std::function<void()>& run);
    // The log's lines since the fixture began, without their tick stamps ("O: text").
    std::vector<std::string> LoggedLines() const;

    // The clock: every read returns `ticks` and then adds `step` to it.
    static void SetClock(u32 ticks, u32 step = 0);
    static u32 ClockTicks();

    ScratchDirectory scratch;
    std::unique_ptr<CPosition> position;
    std::unique_ptr<CEngine> engine;
};
