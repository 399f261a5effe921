/*
 * Runs each engine test on fresh global search state and an engine built on the fixture's own
 * position. SetUp builds the lookup tables, fixes the test clock, readies the hash tables, resets
 * evaluation, history, book and search control, opens a scratch log and builds the engine.
 * TearDown drops the engine first and then resets the shared state it used.
 */
#include "tests/support/engine_fixture.h"

#include <atomic>

#include "core/board/makemove.h"
#include "core/engine/opening_book.h"
#include "core/eval/evaluate.h"
#include "core/eval/pawn_hash.h"
#include "core/io/config_store.h"
#include "core/io/log_file.h"
#include "core/search/move_order.h"
#include "core/search/search_clock.h"
#include "core/search/trans_table.h"
#include "platform/system.h"
#include "tests/support/fixtures.h"
#include "tests/support/session.h"
#include "tests/support/test_clock.h"


void EngineFixture::SetUp()
{
    EnsureTables();
    InitConfigStore(scratch.Path("absent.ini"));
    SetTestClock(0, 0);
    // The tables are allocated only while their count is zero, so one allocation serves the whole
    // test program and each test only clears the contents.
    if (TransTable.primaryCount == 0)
        TransTable.Allocate(65535);
    TransTable.Clear();
    if (PawnHash.count == 0)
        PawnHash.Allocate(4095);
    PawnHash.Clear();
    ResetEvaluationTables();
    InitHistoryTables();
    LastPrincipalVariation.RemoveAll();
    OpeningBook.Allocate(0);
    SearchControl.Reset();
    SearchClock.Start(1000000);
    SearchClock.inputEnded = 0;
    LogFile.Open(scratch.Path("marox.log").c_str());
    // The position is made before BuildEngine because the engine is handed a raw pointer to it;
    // SetFen and SetMoves later overwrite it in place, so the same engine sees the change.
    position = std::make_unique<CPosition>();
    SetInitialPosition(*position);
    BuildEngine(1, 0);
}

void EngineFixture::TearDown()
{
    // The engine is released before the log is closed and the global book, variation and search
    // state are reset beneath it.
    engine.reset();
    LogFile.Open("");
    OpeningBook.Allocate(0);
    LastPrincipalVariation.RemoveAll();
    SearchControl.Reset();
    platform::SetTickSource(nullptr);
    InitConfigStore(scratch.Path("absent.ini"));
}

void EngineFixture::BuildEngine(u8 xboardMode, u8 post, const std::string& ini)
{
    engine.reset();
    // The settings store is pointed at the new file, or at an absent one, before the engine is
    // constructed, so every rebuild starts from exactly these settings.
    if (!ini.empty()) {
        WriteFileBytes(scratch.Path("Marox.ini"), ini);
        InitConfigStore(scratch.Path("Marox.ini"));
    } else {
        InitConfigStore(scratch.Path("absent.ini"));
    }
    engine = std::make_unique<CEngine>(position.get(), xboardMode, post);
}

void EngineFixture::SetFen(const std::string& fen)
{
    *position = *PositionFromFen(fen);
}

void EngineFixture::SetMoves(const char* moves)
{
    SetInitialPosition(*position);
    PlayMoves(*position, moves);
}

void EngineFixture::SetBook(const std::vector<std::pair<std::string, i32>>& entries)
{
    OpeningBook.Allocate(static_cast<i32>(entries.size()));
    for (const auto& [move, count] : entries) {
        // With an empty move the key is the game position's own; otherwise the move is made and
        // unmade only to read the key of the position after it, leaving the game position as it
        // was.
        u64 key = position->hashKey;
        if (!move.empty()) {
            const CMove m = LegalMove(*position, move.c_str());
            EXPECT_NE(m, 0u) << move;
            const u32 oldFlags = MakeMove(*position, m);
            key = position->hashKey;
            UnmakeMove(*position, m, oldFlags);
        }
        OpeningBook.Append(key, count);
    }
    // Entries go in unordered in the given sequence and are sorted once after the last one.
    OpeningBook.Sort();
}

std::string EngineFixture::CaptureOutput(const std::function<void()>& run)
{
    testing::internal::CaptureStdout();
    run();
    return testing::internal::GetCapturedStdout();
}

std::vector<std::string> EngineFixture::LoggedLines() const
{
    return LogLines(ReadFileBytes(scratch.Path("marox.log")));
}

void EngineFixture::SetClock(u32 ticks, u32 step)
{
    SetTestClock(ticks, step);
}

u32 EngineFixture::ClockTicks()
{
    return TestClockTicks();
}
