/*
 * Drives a game object through its command table with the global search state prepared around it.
 * SetUp readies the hash tables, clears book, variation and search control, opens a scratch log
 * and builds a protocol-mode game. TearDown destroys the game, closes the log, returns to the real
 * clock and points the settings at an absent file.
 */
#include "tests/support/game_fixture.h"

#include <atomic>

#include "core/board/fen.h"
#include "core/engine/opening_book.h"
#include "core/eval/evaluate.h"
#include "core/eval/pawn_hash.h"
#include "core/io/config_store.h"
#include "core/io/log_file.h"
#include "core/search/move_order.h"
#include "core/search/search_clock.h"
#include "core/search/trans_table.h"
#include "frontend/command_loop.h"
#include "platform/system.h"
#include "tests/support/fixtures.h"
#include "tests/support/session.h"


void GameFixture::SetUp()
{
    EnsureTables();
    // Allocation happens only on first use. Unlike the engine fixture, the table contents are not
    // cleared here.
    if (TransTable.primaryCount == 0)
        TransTable.Allocate(65535);
    if (PawnHash.count == 0)
        PawnHash.Allocate(4095);
    OpeningBook.Allocate(0);
    LastPrincipalVariation.RemoveAll();
    InitSearchControl();
    SearchClock.stopRequested = 0;
    SearchClock.inputEnded = 0;
    LogFile.Open(scratch.Path("marox.log").c_str());
    BuildGame();
}

void GameFixture::TearDown()
{
    game.reset();
    LogFile.Open("");
    UseRealClock();
    LastPrincipalVariation.RemoveAll();
    InitSearchControl();
    SearchClock.stopRequested = 0;
    InitConfigStore(scratch.Path("absent.ini").c_str());
}

void GameFixture::BuildGame(const std::string& ini)
{
    game.reset();
    if (ini.empty()) {
        InitConfigStore(scratch.Path("absent.ini").c_str());
    } else {
        WriteFileBytes(scratch.Path("Marox.ini"), ini);
        InitConfigStore(scratch.Path("Marox.ini").c_str());
    }
    game = std::make_unique<CGame>();
    // Protocol mode is switched on after construction, so every game built by the fixture runs in
    // it.
    game->xboardMode = 1;
}

void GameFixture::SetFen(const std::string& fen)
{
    const FenResult read = ReadFen(fen, game->position);
    ASSERT_TRUE(read.ok) << fen << ": " << read.reason;
    // Search control is reset after the new position is read, which clears any ponder record left
    // from the previous position.
    InitSearchControl();
}

void GameFixture::SetMoves(const char* moves)
{
    SetInitialPosition(game->position);
    PlayMoves(game->position, moves);
    InitSearchControl();
}

std::string RunCaptured(CGame& game, const std::string& line, CommandOutcome* outcome)
{
    // Capture starts before the command runs and ends when the text is collected, so the result
    // holds only what this command printed.
    testing::internal::CaptureStdout();
    const CommandOutcome ran = RunCommand(game, line.c_str());
    // The outcome is copied out only when a place for it was given.
    if (outcome)
        *outcome = ran;
    return testing::internal::GetCapturedStdout();
}

std::string GameFixture::Run(const std::string& line, CommandOutcome* outcome)
{
    return RunCaptured(*game, line, outcome);
}

std::string GameFixture::Capture(const std::function<void()>& run)
{
    testing::internal::CaptureStdout();
    run();
    return testing::internal::GetCapturedStdout();
}

std::vector<std::string> GameFixture::LoggedLines() const
{
    return LogLines(ReadFileBytes(scratch.Path("marox.log")));
}
