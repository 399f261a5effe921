#include "tests/support/game_fixture.h"

#include <atomic>

#include "core/config_store.h"
#include "core/evaluate.h"
#include "core/fen.h"
#include "core/log_file.h"
#include "core/move_order.h"
#include "core/opening_book.h"
#include "core/pawn_hash.h"
#include "core/search_clock.h"
#include "core/trans_table.h"
#include "frontend/command_loop.h"
#include "platform/system.h"
#include "tests/support/fixtures.h"
#include "tests/support/session.h"

namespace {

std::atomic<u32> Ticks{0};
std::atomic<u32> TickStep{0};

u32 ReadTicks()
{
    return Ticks.fetch_add(TickStep.load());
}

}  // namespace

void SetTestClock(u32 ticks, u32 step)
{
    Ticks = ticks;
    TickStep = step;
    platform::SetTickSource(&ReadTicks);
}

void UseRealClock()
{
    platform::SetTickSource(nullptr);
}

void GameFixture::SetUp()
{
    EnsureTables();
    if (TransTable.primaryCount == 0)
        TransTable.Allocate(65535);
    if (PawnHash.count == 0)
        PawnHash.Allocate(4095);
    OpeningBook.Allocate(0);
    LastPrincipalVariation.RemoveAll();
    SearchControl.Reset();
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
    SearchControl.Reset();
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
    game->xboardMode = 1;
}

void GameFixture::SetFen(const std::string& fen)
{
    const FenResult read = ReadFen(fen, game->position);
    ASSERT_TRUE(read.ok) << fen << ": " << read.reason;
    SearchControl.Reset();
}

void GameFixture::SetMoves(const char* moves)
{
    SetInitialPosition(game->position);
    PlayMoves(game->position, moves);
    SearchControl.Reset();
}

std::string GameFixture::Run(const std::string& line, bool* matched)
{
    testing::internal::CaptureStdout();
    const bool ran = RunCommand(*game, line.c_str());
    if (matched)
        *matched = ran;
    return testing::internal::GetCapturedStdout();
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
