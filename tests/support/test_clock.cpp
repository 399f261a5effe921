/*
 * Replaces the platform tick source with a counter: each read returns the current ticks and
 * atomically adds the step; UseRealClock clears the source.
 */
#include "tests/support/test_clock.h"

#include <atomic>

#include "platform/system.h"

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

u32 TestClockTicks()
{
    return Ticks.load();
}

void UseRealClock()
{
    platform::SetTickSource(nullptr);
}
