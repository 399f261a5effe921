// The clock of the tests: a tick count that the test sets, advancing by a fixed step at each read.
#pragma once

#include "core/types.h"

// Every read returns the ticks and then adds the step.
void SetTestClock(u32 ticks, u32 step = 0);
// What the next read will return.
u32 TestClockTicks();
// The real clock again.
void UseRealClock();
