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
    // Taken at once, so that the first take waits for the first line. A queue set up again (the
    // tests) may hold it already.
    waitLock.TryAcquire();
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
        if (capacity == 0 || (isEmpty == 0 && writeIndex == readIndex))
            return false;
        items[writeIndex] = line;
        writeIndex = (writeIndex + 1) % capacity;
        isEmpty = 0;
        waitLock.Release();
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
    // waitLock before lock, always in this order; Push takes only lock.
    waitLock.Acquire();
    CSpinLockGuard guard(lock);
    CString line = items[readIndex];
    items[readIndex].Empty();
    readIndex = (readIndex + 1) % capacity;
    if (readIndex != writeIndex)
        waitLock.Release();
    else
        isEmpty = 1;  // waitLock stays taken until the next push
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
