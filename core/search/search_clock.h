// The two records that decide when a search ends. CSearchClock holds the time granted to the
// running search and the flags that end it early; it belongs to the main thread except for
// stopRequested, which the reader thread also writes. CSearchControl holds what the main thread
// and the reader thread share about pondering, written only under its lock.
#pragma once

#include <atomic>

#include "core/board/move.h"
#include "core/io/spin_lock.h"
#include "core/types.h"

struct CSearchClock {
    // Starts the clock for a search of `ms` milliseconds from now: the ticks, the allotted time,
    // the iteration start and the easy-move flag afresh, and the search marked under way; a stop
    // requested before it is forgotten. The searches of the console tools and the ponder search
    // start so.
    void Start(i32 ms);
    // The same for a search of the game (the engine's own move, an analysis), but a stop raised
    // for a line that the command loop has not yet taken is kept: the line is about to change the
    // position or the mode, so the search ends at once and the line is taken.
    void StartUnlessInterrupted(i32 ms);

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
    // Set when a search starts and cleared when the main thread next waits for a line: a search
    // runs, or has ended and the main thread has still to send its move. The reader thread reads
    // it to tell the stop of such a search from a stop raised while the engine was idle.
    std::atomic<u8> searchUnderWay{0};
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
    // Each accessor holds the lock for just the fields it reads or writes together, and never
    // across a call or a search; only the read of ponderActive goes without it.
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
    // Sets ponderActive unless input has ended or an interruption other than a request to move
    // now is still on its way to the command loop, testing and setting in one holding so that a
    // "quit" or an interruption read in between cannot leave it set; true when it was set.
    bool SetPonderActiveUnlessStopped();
    bool EndOfInput();
    void SetEndOfInput(bool ended);

    // An interruption: a line that stops the search or brings the opponent's move. The reader
    // thread counts it before it raises the stop, the command loop counts it off when it takes
    // the line. Until then the line is about to change the position or the mode: every search of
    // the game that starts stops at once (StartUnlessInterrupted), and no ponder search starts,
    // as it would keep the command loop, and the line with it, waiting without a time limit. A
    // request to move now is the exception for pondering: it ends only the engine's own search.
    void InterruptionRead(bool moveNow);
    void InterruptionTaken(bool moveNow);
    bool InterruptionPending();

    // Every field to zero in one holding ("new"), but the counts of interruptions on their way,
    // which only the reader thread and the command loop change.
    void Reset();
    // Every field to zero, those counts included (the program's set-up).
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
    i32 pendingInterruptions = 0;  // read and not yet taken by the command loop
    i32 pendingMoveNow = 0;        // of them, requests to move now
};

extern CSearchControl SearchControl;

// Set-up of the global ponder record, the fourth of the program's global objects: all fields zero,
// the counts of interruptions on their way included.
void InitSearchControl();

// The stop test that the search applies at every node, the root driver before each root move and
// each iteration: always once input has ended; never while a ponder search waits for its reply;
// otherwise true once an easy move has used a third of its time, the deadline has passed, or a
// stop was requested.
bool SearchMustStop();
