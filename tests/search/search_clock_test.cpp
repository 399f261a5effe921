/*
 * Tests the search clock and the shared search-control record against a fake tick source that each
 * test moves by hand. SetUp routes the platform's tick reads to FakeTicks, so a test sets the tick
 * before Start and again before asking SearchMustStop. The stop is checked against the deadline,
 * the easy-move third, a stop request, pondering, the end of input and tool-search scopes, with
 * tick values that wrap past zero or cross the sign bit. Two tests change ponderActive or stop a
 * running loop from a second thread, and one bounds the coarse tick count with the real clock.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/search/search_clock.h"
#include "platform/system.h"

namespace {

// Atomic so that the threaded tests read it without a data race.
std::atomic<u32> FakeTicks{0};
u32 ReadFakeTicks() { return FakeTicks.load(); }

class SearchClockTest : public testing::Test {
protected:
    void SetUp() override
    {
        platform::SetTickSource(&ReadFakeTicks);
        InitSearchControl();
    }
    // The real clock comes back, and stopRequested and inputEnded are cleared explicitly, so a
    // later test does not start with a pending stop or ended input.
    void TearDown() override
    {
        platform::SetTickSource(nullptr);
        InitSearchControl();
        SearchClock.stopRequested = 0;
        SearchClock.inputEnded = 0;
    }
};

TEST_F(SearchClockTest, StartSetsTheSixFieldsAndForgetsAnEarlierStop)
{
    SearchClock.stopRequested = 1;
    SearchClock.easyMoveFlag = 1;
    SearchClock.iterationStartTick = 99;
    // The deadline is the start plus the budget modulo 2^32: 0xFFFFFF00 lies 256 below 2^32, so
    // 1000 - 256 = 744 = 0x2E8.
    FakeTicks = 0xFFFFFF00u;
    SearchClock.Start(1000);
    EXPECT_EQ(SearchClock.startTick, 0xFFFFFF00u);
    EXPECT_EQ(SearchClock.allottedMs, 1000);
    EXPECT_EQ(SearchClock.deadlineTick, 0x2E8u);  // wraps past zero
    EXPECT_EQ(SearchClock.iterationStartTick, 0u);
    EXPECT_EQ(SearchClock.stopRequested.load(), 0);
    EXPECT_EQ(SearchClock.easyMoveFlag, 0);
}

TEST_F(SearchClockTest, StopRules)
{
    struct Case {
        u32 start;
        i32 ms;
        bool easy;
        bool stopRequested;
        bool ponderActive;
        u32 now;
        bool stops;
        const char* what;
    };
    // The deadline is start + ms and the stop comes at that tick itself; an easy move stops at
    // start + ms / 3 (3000 gives 2000, 2 gives 0, a stop at once); 0xFFFFFE00 + 1000 = 0x1E8 and
    // 0x7FFFFF00 + 1000 = 0x800002E8, so both wrap cases stop exactly at the deadline.
    const Case cases[] = {
        {1000, 500, false, false, false, 1499, false, "before the deadline"},
        {1000, 500, false, false, false, 1500, true, "at the deadline"},
        {1000, 500, false, true, false, 1000, true, "stop requested"},
        {1000, 500, false, true, true, 9000, false, "pondering ignores deadline and stop"},
        {1000, 3000, true, false, false, 1999, false, "easy move before a third"},
        {1000, 3000, true, false, false, 2000, true, "easy move at a third"},
        {1000, 2, true, false, false, 1000, true, "easy move with 2 ms: a third is 0"},
        {1000, 2, true, false, false, 990, true, "a tick before the start counts as 0 elapsed"},
        // The stop test's coarse clock may read a tick behind the start: not past a deadline 2^31 - 1
        // ahead.
        {1000, 0x7FFFFFFF, false, false, false, 990, false, "a tick before the start, longest budget"},
        {1000, 3000, true, false, true, 9000, false, "pondering ignores the easy move"},
        {0xFFFFFE00u, 1000, false, false, false, 0xFFFFFFFFu, false, "wrap: before zero"},
        {0xFFFFFE00u, 1000, false, false, false, 0x1E7u, false, "wrap: after zero, before the deadline"},
        {0xFFFFFE00u, 1000, false, false, false, 0x1E8u, true, "wrap: at the deadline"},
        {0x7FFFFF00u, 1000, false, false, false, 0x7FFFFF01u, false, "sign change: just started"},
        {0x7FFFFF00u, 1000, false, false, false, 0x800002E7u, false, "sign change: before the deadline"},
        {0x7FFFFF00u, 1000, false, false, false, 0x800002E8u, true, "sign change: at the deadline"},
        {0xFFFFFF00u, 3000, true, false, false, 0x2E7u, false, "wrap: easy move before a third"},
        {0xFFFFFF00u, 3000, true, false, false, 0x2E8u, true, "wrap: easy move at a third"},
    };
    for (const Case& c : cases) {
        // Start reads the tick and clears the easy-move and stop flags, so the start tick is set
        // before it, and the flags and the later tick after it.
        FakeTicks = c.start;
        SearchClock.Start(c.ms);
        SearchClock.easyMoveFlag = c.easy ? 1 : 0;
        SearchClock.stopRequested = c.stopRequested ? 1 : 0;
        SearchControl.SetPonderActive(c.ponderActive);
        FakeTicks = c.now;
        EXPECT_EQ(SearchMustStop(), c.stops) << c.what;
    }
}

// The stop test's clock is the real clock read at the timer tick: never ahead of the fine reading,
// and behind it by a tick at most (a generous bound, for a loaded machine).
TEST(CoarseTickCount, FollowsTheRealClock)
{
    platform::SetTickSource(nullptr);
    for (int i = 0; i < 200; ++i) {
        const u32 before = platform::GetTickCount();
        const u32 coarse = platform::GetCoarseTickCount();
        const u32 after = platform::GetTickCount();
        ASSERT_LE(platform::TickDifference(coarse, after), 0);
        ASSERT_LE(platform::TickDifference(before, coarse), 50);
        // 200 readings spaced at least 250 microseconds apart span 50 ms or more, so they cross
        // several timer ticks.
        std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
}

TEST_F(SearchClockTest, EndOfInputStopsEverySearchForGood)
{
    FakeTicks = 1000;
    SearchClock.inputEnded = 1;
    // Neither a fresh start, nor pondering, nor "new" (which clears endOfInput) lifts it.
    SearchClock.Start(86400000);
    SearchControl.SetPonderActive(true);
    EXPECT_TRUE(SearchMustStop());
    // Reset stands for "new": it clears the record's end-of-input flag, yet SearchClock.inputEnded
    // still stops the next search.
    SearchControl.Reset();
    SearchClock.Start(86400000);
    EXPECT_TRUE(SearchMustStop());
}

TEST_F(SearchClockTest, ToolSearchesRunOnAfterTheEndOfInput)
{
    FakeTicks = 1000;
    SearchClock.inputEnded = 1;
    {
        // While the scope lives, inputEnded does not stop the search; once the scope is gone, the
        // same Start(500) stops at once.
        const CToolSearchScope tool;
        SearchClock.Start(500);
        EXPECT_FALSE(SearchMustStop());
        // 1500 is the start 1000 plus the 500 ms budget, the deadline itself.
        FakeTicks = 1500;  // their own time still ends them
        EXPECT_TRUE(SearchMustStop());
        FakeTicks = 1000;
        SearchClock.Start(500);
        SearchClock.stopRequested = 1;  // and so does the stop of a "quit" read meanwhile
        EXPECT_TRUE(SearchMustStop());
    }
    SearchClock.Start(500);
    EXPECT_TRUE(SearchMustStop());
}

TEST_F(SearchClockTest, PonderHitPutsTheSearchUnderItsClock)
{
    FakeTicks = 5000;
    SearchClock.Start(1000);
    SearchControl.SetPonderActive(true);
    FakeTicks = 8000;
    EXPECT_FALSE(SearchMustStop());
    // The reader thread clears ponderActive on the predicted reply: the deadline now applies.
    std::thread reader([] { SearchControl.SetPonderActive(false); });
    reader.join();
    EXPECT_TRUE(SearchMustStop());
}

TEST_F(SearchClockTest, ReaderThreadStopsARunningPonderSearch)
{
    // With a budget of 1000000 ms and the tick fixed at 0, only the stop request can end the loop.
    FakeTicks = 0;
    SearchClock.Start(1000000);
    SearchControl.SetPonderActive(true);
    std::atomic<bool> searching{true};
    std::atomic<long> tests{0};
    std::thread search([&] {
        while (!SearchMustStop())
            ++tests;
        searching = false;
    });
    // 1000 checks that did not stop show that pondering keeps the search running.
    while (tests < 1000)
        std::this_thread::yield();
    EXPECT_TRUE(searching);
    // A reply other than the predicted one: ponderActive is cleared before the stop is set.
    SearchControl.SetPonderActive(false);
    SearchClock.stopRequested = 1;
    search.join();
    EXPECT_FALSE(searching);
}

// ClearPrediction, used for "easy", drops the expected move and the ponder result but keeps
// ponderActive and the end of input; Reset, used for "new", clears the expected move, ponderActive
// and the end of input.
TEST_F(SearchClockTest, ControlRecordFields)
{
    SearchControl.SetExpectedMove(0x1234);
    SearchControl.SetPonderResult(0x5678);
    SearchControl.SetPonderActive(true);
    SearchControl.SetEndOfInput(true);
    EXPECT_EQ(SearchControl.ExpectedMove(), 0x1234u);
    EXPECT_EQ(SearchControl.PonderResult(), 0x5678u);

    SearchControl.ClearPrediction();  // "easy"
    EXPECT_EQ(SearchControl.ExpectedMove(), 0u);
    EXPECT_EQ(SearchControl.PonderResult(), 0u);
    EXPECT_TRUE(SearchControl.PonderActive());
    EXPECT_TRUE(SearchControl.EndOfInput());

    SearchControl.SetExpectedMove(0x1234);
    SearchControl.Reset();  // "new"
    EXPECT_EQ(SearchControl.ExpectedMove(), 0u);
    EXPECT_FALSE(SearchControl.PonderActive());
    EXPECT_FALSE(SearchControl.EndOfInput());
}

}  // namespace
