#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "core/io/spin_lock.h"

namespace {

TEST(SpinLock, KeepsCountersWhole)
{
    CSpinLock lock;
    long counter = 0;  // deliberately not atomic: only the lock protects it
    constexpr int Threads = 4;
    constexpr int Rounds = 100000;
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < Rounds; ++i) {
                CSpinLockGuard guard(lock);
                counter = counter + 1;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(counter, static_cast<long>(Threads) * Rounds);
}

TEST(SpinLock, AnotherThreadMayReleaseIt)
{
    // The word has no owner: the thread that releases it need not be the one that took it.
    CSpinLock lock;
    lock.Acquire();
    EXPECT_FALSE(lock.TryAcquire());
    std::thread other([&] { lock.Release(); });
    other.join();
    EXPECT_TRUE(lock.TryAcquire());
    lock.Release();
}

TEST(SpinLock, GuardReleasesWhenAnExceptionLeaves)
{
    CSpinLock lock;
    try {
        CSpinLockGuard guard(lock);
        throw std::runtime_error("out of memory");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(lock.TryAcquire());
    lock.Release();
}

}  // namespace
