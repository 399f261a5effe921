// CSpinLock: a 32-bit lock word, 0 free and 1 held, taken by exchanging 1 into it until the old
// value was 0 and released by storing 0. It is a pure busy-wait and, unlike a mutex, has no owner:
// any thread may release it.
#pragma once

#include "core/types.h"
#include "platform/interlocked.h"

class CSpinLock {
public:
    constexpr CSpinLock() = default;
    CSpinLock(const CSpinLock&) = delete;
    CSpinLock& operator=(const CSpinLock&) = delete;

    void Acquire()
    {
        while (platform::InterlockedExchange(word, 1) != 0) {
        }
    }
    // One exchange: true when the lock was free and is now held by the caller.
    bool TryAcquire() { return platform::InterlockedExchange(word, 1) == 0; }
    void Release() { platform::InterlockedRelease(word); }

private:
    platform::LockWord word{0};
};

// Holds one lock for the rest of a scope, released also when an exception leaves it.
class CSpinLockGuard {
public:
    explicit CSpinLockGuard(CSpinLock& lock) : lock_(&lock) { lock_->Acquire(); }
    ~CSpinLockGuard() { lock_->Release(); }
    CSpinLockGuard(const CSpinLockGuard&) = delete;
    CSpinLockGuard& operator=(const CSpinLockGuard&) = delete;

private:
    CSpinLock* lock_;
};
