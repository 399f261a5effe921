// The two records that decide when a search ends. CSearchClock holds the time granted to the
// running search and the flags that end it early; it belongs to the main thread except for
// stopRequested, which the reader thread also writes. CSearchControl holds what the main thread
// and the reader thread share about pondering, every field written under its own lock.
#pragma once

#include <atomic>

#include "core/board/move.h"
#include "core/io/spin_lock.h"
#include "core/types.h"

struct CSearchClock {
    // Sets the six fields for a search of `ms` milliseconds starting now; a stop requested before
    // it is forgotten.
    void Start(i32 ms);

    // Ticks are 32-bit milliseconds, compared only by their signed difference (TickReached), so a
    // wrap of the counter during a search changes nothing.
    u32 startTick = 0;
    u32 deadlineTick = 0;  // startTick + allottedMs, wrapping; pushed later once for extra time
    i32 allottedMs = 0;
    u32 iterationStartTick = 0;  // the start of the current iteration, 0 before the first
    // Written by both threads and read by the search without a lock; a late read only delays the
    // stop.
    std::atomic<u8> stopRequested{0};
    u8 easyMoveFlag = 0;  // the search also stops once a third of allottedMs has passed
    // Set by the reader thread once it has read "quit" or met the end of its input, and never
    // cleared (Start leaves it alone): a search started from a line still queued before the
    // "quit" would otherwise run its whole budget with nobody left to stop it.
    std::atomic<u8> inputEnded{0};
    // Set while a console tool (annotation, the test suite) runs its searches of a fixed time each:
    // they end by themselves, so the end of input does not cut them short; a "quit" read meanwhile
    // still stops the one search under way, through stopRequested.
    u8 toolSearches = 0;
};

// Marks the searches of a console tool for the time of a scope.
class CToolSearchScope {
public:
    CToolSearchScope();
    ~CToolSearchScope();
    CToolSearchScope(const CToolSearchScope&) = delete;
    CToolSearchScope& operator=(const CToolSearchScope&) = delete;
};

// Zero from load (constant initialisation, no set-up function); every search starts it afresh.
extern CSearchClock SearchClock;

class CSearchControl {
public:
    // Every accessor holds the lock for exactly its own field, as the reader thread needs; only the
    // read of ponderActive goes without it.
    CMove ExpectedMove();
    void SetExpectedMove(CMove move);
    CMove PonderResult();
    // The ponder result with the key of the position it was searched for, in one holding.
    void SetPonderResult(CMove move, u64 positionKey = 0);
    // The ponder result when it was searched for the position with this key, else 0: a result
    // kept for another position must never be played.
    CMove PonderResultFor(u64 positionKey);
    // Read without the lock: a single byte, read with no other field, which the lock would only
    // make dearer (the stop test reads it at every node).
    bool PonderActive() const { return ponderActive.load(std::memory_order_acquire) != 0; }
    void SetPonderActive(bool active);
    // Sets ponderActive unless input has ended or a stop word is still on its way to the command
    // loop, testing and setting in one holding so that a "quit" or a stop word read in between
    // cannot leave it set; true when it was set.
    bool SetPonderActiveUnlessStopped();
    bool EndOfInput();
    void SetEndOfInput(bool ended);

    // A stop word other than "?" was read (the reader thread, before it raises the stop) and
    // taken from the queue (the command loop). Until it is taken, the command it brings (a new
    // game, force mode, a take-back) makes any ponder search useless, and none may start: it
    // would keep the command loop, and the stop word with it, waiting without a time limit.
    void StopWordRead();
    void StopWordTaken();

    // Every field to zero in one holding ("new"), but the count of stop words on their way, which
    // only the reader thread and the command loop change.
    void Reset();
    // Every field to zero, that count included (the program's set-up).
    void Init();
    // The prediction and the ponder result to zero in one holding ("easy", every change of the
    // game position by a command, and the engine's turn before its move).
    void ClearPrediction();

private:
    CSpinLock lock;
    CMove expectedMove = 0;  // the reply the engine predicts after its own move, 0 none
    CMove ponderResult = 0;  // the move the ponder search chose for that reply, 0 none
    u64 ponderKey = 0;       // the key of the position ponderResult was searched for
    // A ponder search runs and no reply has come: no time limit, no stop. Written under the lock.
    std::atomic<u8> ponderActive{0};
    u8 endOfInput = 0;       // "quit" has been read: no ponder search starts any more
    i32 pendingStopWords = 0;  // stop words read and not yet taken by the command loop
};

extern CSearchControl SearchControl;

// Set-up of the global ponder record, the fourth of the program's global objects: all fields zero,
// the count of stop words on their way included.
void InitSearchControl();

// The stop test that the search applies at every node, the root driver before each root move and
// each iteration: always once input has ended; never while a ponder search waits for its reply;
// otherwise true once an easy move has used a third of its time, the deadline has passed, or a
// stop was requested.
bool SearchMustStop();
