#include "platform/system.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

std::uint32_t SystemTicks()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

TickSource CurrentTickSource = &SystemTicks;

}  // namespace

std::uint32_t GetTickCount()
{
    return CurrentTickSource();
}

void SetTickSource(TickSource source)
{
    CurrentTickSource = source ? source : &SystemTicks;
}

void Sleep(std::uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

int GetProcessorCount()
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<int>(count) : 1;
}

MemoryStatus GetMemoryStatus()
{
    MemoryStatus status{0, 0};
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    while (std::getline(meminfo, line)) {
        std::istringstream words(line);
        std::string key;
        std::uint64_t kilobytes = 0;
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
    return value ? std::string(value) : std::string();
}

void MessageBeep()
{
    std::fputc('\a', stderr);
    std::fflush(stderr);
}

}  // namespace platform
