/*
 * Reads the monotonic clock two ways, both cut to 32-bit milliseconds, and lets a test install one
 * source that then answers both readings. The rest wraps sysconf, /proc/meminfo, getenv and the
 * terminal bell, each with a fallback when the system gives nothing.
 */
#include "platform/system.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace platform {

namespace {

std::uint32_t SystemTicks()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // The cast keeps the low 32 bits, so the count wraps about every 49.7 days (2^32 ms); callers
    // compare ticks only by signed difference.
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// The monotonic clock as of the last timer tick: the time base of steady_clock, read without
// asking the hardware.
std::uint32_t CoarseSystemTicks()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    // Seconds and nanoseconds are combined in 64 bits before the cut: tv_sec 5 and tv_nsec
    // 250000000 give 5000 + 250 = 5250.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                                      static_cast<std::uint64_t>(now.tv_nsec) / 1000000u);
}

TickSource CurrentTickSource = nullptr;  // the system clock

}  // namespace

std::uint32_t GetTickCount()
{
    return CurrentTickSource ? CurrentTickSource() : SystemTicks();
}

std::uint32_t GetCoarseTickCount()
{
    return CurrentTickSource ? CurrentTickSource() : CoarseSystemTicks();
}

void SetTickSource(TickSource source)
{
    CurrentTickSource = source;
}

void Sleep(std::uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

int GetProcessorCount()
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf returns -1 when it cannot tell; any count below 1 is taken as one processor.
    return count > 0 ? static_cast<int>(count) : 1;
}

MemoryStatus GetMemoryStatus()
{
    // Both fields stay 0 when the file cannot be opened or lacks that key.
    MemoryStatus status{0, 0};
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    while (std::getline(meminfo, line)) {
        std::istringstream words(line);
        std::string key;
        std::uint64_t kilobytes = 0;
        // The file gives kilobytes, so 16384 kB becomes 16777216 bytes below; a line whose second
        // word is not a number leaves the value 0.
        words >> key >> kilobytes;
        if (key == "MemTotal:")
            status.totalBytes = kilobytes * 1024;
        else if (key == "MemAvailable:")
            status.freeBytes = kilobytes * 1024;
    }
    return status;
}

std::string GetEnvironmentText(const char* name)
{
    const char* value = std::getenv(name);
    // An unset variable and one set to an empty value both give an empty text.
    return value ? std::string(value) : std::string();
}

void MessageBeep()
{
    std::fputc('\a', stderr);
    std::fflush(stderr);
}

}  // namespace platform
