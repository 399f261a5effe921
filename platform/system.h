// The few services the engine takes from the operating system: the millisecond tick count,
// sleeping, processor count, memory status, environment lookup, the beep and the reader thread.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Milliseconds of the monotonic clock cut to 32 bits. Callers compare two ticks only by the
// signed difference (TicksElapsed / TickReached), so a wrap of the counter is harmless.
std::uint32_t GetTickCount();

// The same clock at the resolution of the system's timer tick (1 to 4 ms), never ahead of
// GetTickCount and many times cheaper to read: for the search's stop test, which reads it at every
// node and may stop a few milliseconds late.
std::uint32_t GetCoarseTickCount();

// Tests replace the clock with their own (both readings); nullptr restores the real one.
using TickSource = std::uint32_t (*)();
void SetTickSource(TickSource source);

// Signed distance from `earlier` to `later`, correct across a wrap of the 32-bit counter.
inline std::int32_t TickDifference(std::uint32_t later, std::uint32_t earlier)
{
    return static_cast<std::int32_t>(later - earlier);
}

// True once `now` is at or past `deadline`.
inline bool TickReached(std::uint32_t now, std::uint32_t deadline)
{
    return TickDifference(now, deadline) >= 0;
}

void Sleep(std::uint32_t milliseconds);

int GetProcessorCount();

struct MemoryStatus {
    std::uint64_t totalBytes;
    std::uint64_t freeBytes;
};
MemoryStatus GetMemoryStatus();

// The variable's value, or an empty text when it is not set.
std::string GetEnvironmentText(const char* name);

// The bell, on standard error: standard output belongs to the protocol.
void MessageBeep();

}  // namespace platform
