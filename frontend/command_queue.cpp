/*
 * A fixed ring of text lines guarded by one spin lock. Store writes a line under the lock and
 * bumps the push counter. Push reports a full ring on standard error, while PushWaiting retries
 * every millisecond. WaitPop sleeps on that counter until a push arrives, then hands over to Pop.
 * Init must size the slots before any store, and Release leaves capacity 0, so every later store
 * fails.
 */
#include "frontend/command_queue.h"

#include <cstdio>

#include "platform/system.h"

CQueue CommandQueue;

void CQueue::Init()
{
    CSpinLockGuard guard(lock);
    capacity = CommandQueueCapacity;
    writeIndex = 0;
    readIndex = 0;
    items.RemoveAll();
    items.SetSize(capacity);
    isEmpty = 1;
}

void CQueue::Release()
{
    CSpinLockGuard guard(lock);
    items.RemoveAll();
    capacity = 0;
    writeIndex = 0;
    readIndex = 0;
    isEmpty = 1;
}

bool CQueue::Store(const CString& line)
{
    {
        CSpinLockGuard guard(lock);
        // Equal indices mean a full ring only while lines are stored: with capacity 1024, the
        // 1024th store since the last take wraps writeIndex onto readIndex.
        if (capacity == 0 || (isEmpty == 0 && writeIndex == readIndex))
            return false;
        items[writeIndex] = line;
        writeIndex = (writeIndex + 1) % capacity;
        isEmpty = 0;
        pushes.fetch_add(1, std::memory_order_release);
    }
    pushes.notify_one();
    return true;
}

bool CQueue::Push(const CString& line)
{
    if (Store(line))
        return true;
    const CString message = "CQueue is full. Element \"" + line + "\" has not been stored.\n";
    std::fwrite(message.GetString(), 1, static_cast<std::size_t>(message.GetLength()), stderr);
    std::fflush(stderr);
    return false;
}

void CQueue::PushWaiting(const CString& line)
{
    while (!Store(line))
        platform::Sleep(1);
}

CString CQueue::Pop()
{
    CSpinLockGuard guard(lock);
    if (isEmpty != 0)
        return CString();
    CString line = items[readIndex];
    // The taken slot is emptied so that it holds no line already handed out.
    items[readIndex].Empty();
    readIndex = (readIndex + 1) % capacity;
    // Reaching writeIndex means every stored line has been taken.
    if (readIndex == writeIndex)
        isEmpty = 1;
    return line;
}

CString CQueue::WaitPop()
{
    for (;;) {
        // Read before the look at the flag: a push after the look changes it, so the wait below
        // cannot miss that push.
        const u32 seen = pushes.load(std::memory_order_acquire);
        if (!lock.TryAcquire())
            continue;  // the reader holds it for a moment: try again at once
        const bool empty = isEmpty != 0;
        lock.Release();
        if (!empty)
            return Pop();
        pushes.wait(seen, std::memory_order_acquire);
    }
}

bool CQueue::IsEmpty()
{
    CSpinLockGuard guard(lock);
    return isEmpty != 0;
}

void InitCommandQueue()
{
    CommandQueue.Init();
}
