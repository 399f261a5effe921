// The atomic exchange that lock words are built on.
#pragma once

#include <atomic>
#include <cstdint>

namespace platform {

using LockWord = std::atomic<std::uint32_t>;

// Stores `value` and returns what the word held, as one indivisible step.
inline std::uint32_t InterlockedExchange(LockWord& word, std::uint32_t value)
{
    return word.exchange(value, std::memory_order_acquire);
}

inline void InterlockedRelease(LockWord& word)
{
    word.store(0, std::memory_order_release);
}

}  // namespace platform
