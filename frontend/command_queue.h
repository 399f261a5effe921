// CQueue: the fixed ring of text lines from the reader thread to the command loop. The reader
// pushes, the main thread takes; the command loop's take sleeps until a push while no line is
// stored.
#pragma once

#include <atomic>

#include "core/io/spin_lock.h"
#include "core/types.h"
#include "platform/cstring.h"

constexpr i32 CommandQueueCapacity = 1024;

class CQueue {
public:
    // Capacity slots, all empty. Must run before the reader thread starts.
    void Init();
    // Releases the slots. The reader thread must have finished with the queue.
    void Release();

    // Reader thread only. Stores the line, or, when all slots hold lines not yet taken, drops it
    // and writes "CQueue is full. Element \"<line>\" has not been stored." to standard error.
    // Returns whether the line was stored.
    bool Push(const CString& line);
    // Reader thread only: waits (1 ms at a time) until there is room, so the line is never lost.
    void PushWaiting(const CString& line);

    // The next line, for a queue seen holding one: the main thread is the only taker, so a line it
    // has seen stays until it takes it. Never waits; an empty queue gives an empty line and stays
    // as it is.
    CString Pop();
    // The command loop's take: looks at the empty flag and, while the queue is empty, sleeps until
    // the next push wakes it; then pops. An idle main thread uses no processor time.
    CString WaitPop();
    // No line is waiting.
    bool IsEmpty();

private:
    // Stores the line under the lock; false when the queue is full.
    bool Store(const CString& line);

    CSpinLock lock;        // the indices, the flag and the slots
    i32 capacity = 0;
    i32 writeIndex = 0;    // the slot the next push fills
    i32 readIndex = 0;     // the slot the next take empties
    CStringArray items;
    u8 isEmpty = 1;        // tells the empty queue from the full one when the indices are equal
    // Lines stored so far (wrapping): WaitPop sleeps until it changes.
    std::atomic<u32> pushes{0};
};

// The program's queue, the second of its global objects.
extern CQueue CommandQueue;

// Set-up of the global queue.
void InitCommandQueue();
