#include "core/search/search_clock.h"

#include "platform/system.h"

constinit CSearchClock SearchClock;
constinit CSearchControl SearchControl;

void CSearchClock::Start(i32 ms)
{
    startTick = platform::GetTickCount();
    allottedMs = ms;
    deadlineTick = startTick + static_cast<u32>(ms);
    iterationStartTick = 0;
    stopRequested = 0;
    easyMoveFlag = 0;
    searchUnderWay = 1;
}

void CSearchClock::StartUnlessInterrupted(i32 ms)
{
    // Cleared first and raised again after the look at the count: the reader counts before it
    // raises the stop, so a line read meanwhile is seen one way or the other.
    Start(ms);
    if (SearchControl.InterruptionPending())
        stopRequested = 1;
}

CMove CSearchControl::ExpectedMove()
{
    CSpinLockGuard guard(lock);
    return expectedMove;
}

void CSearchControl::SetExpectedMove(CMove move)
{
    CSpinLockGuard guard(lock);
    expectedMove = move;
}

CMove CSearchControl::PonderResult()
{
    CSpinLockGuard guard(lock);
    return ponderResult;
}

void CSearchControl::SetPonderResult(CMove move, u64 positionKey)
{
    CSpinLockGuard guard(lock);
    ponderResult = move;
    ponderKey = positionKey;
}

CMove CSearchControl::PonderResultFor(u64 positionKey)
{
    CSpinLockGuard guard(lock);
    return ponderKey == positionKey ? ponderResult : 0;
}

void CSearchControl::SetPonderActive(bool active)
{
    CSpinLockGuard guard(lock);
    ponderActive.store(active ? 1 : 0, std::memory_order_release);
}

bool CSearchControl::SetPonderActiveUnlessStopped()
{
    CSpinLockGuard guard(lock);
    const bool wanted = endOfInput == 0 && pendingInterruptions == pendingMoveNow;
    if (wanted)
        ponderActive.store(1, std::memory_order_release);
    return wanted;
}

bool CSearchControl::EndOfInput()
{
    CSpinLockGuard guard(lock);
    return endOfInput != 0;
}

void CSearchControl::SetEndOfInput(bool ended)
{
    CSpinLockGuard guard(lock);
    endOfInput = ended ? 1 : 0;
}

void CSearchControl::InterruptionRead(bool moveNow)
{
    CSpinLockGuard guard(lock);
    ++pendingInterruptions;
    if (moveNow)
        ++pendingMoveNow;
}

void CSearchControl::InterruptionTaken(bool moveNow)
{
    CSpinLockGuard guard(lock);
    if (pendingInterruptions > 0)
        --pendingInterruptions;
    if (moveNow && pendingMoveNow > 0)
        --pendingMoveNow;
}

bool CSearchControl::InterruptionPending()
{
    CSpinLockGuard guard(lock);
    return pendingInterruptions != 0;
}

void CSearchControl::Reset()
{
    CSpinLockGuard guard(lock);
    expectedMove = 0;
    ponderResult = 0;
    ponderKey = 0;
    ponderActive.store(0, std::memory_order_release);
    endOfInput = 0;
}

void CSearchControl::ClearPrediction()
{
    CSpinLockGuard guard(lock);
    expectedMove = 0;
    ponderResult = 0;
    ponderKey = 0;
}

void CSearchControl::Init()
{
    Reset();
    CSpinLockGuard guard(lock);
    pendingInterruptions = 0;
    pendingMoveNow = 0;
}

void InitSearchControl()
{
    SearchControl.Init();
}

CToolSearchScope::CToolSearchScope()
{
    SearchClock.toolSearches = 1;
}

CToolSearchScope::~CToolSearchScope()
{
    SearchClock.toolSearches = 0;
}

bool SearchMustStop()
{
    // 0. After "quit" or the end of input no search may run on, but a console tool's searches of a
    //    fixed time each.
    if (SearchClock.inputEnded.load(std::memory_order_relaxed) != 0 && !SearchClock.toolSearches)
        return true;
    // 1. The tick count is read before ponderActive. The coarse reading is cheap enough for every
    //    node and stops a search at most a timer tick late; it may lag the start by as much, and
    //    then no time has passed yet.
    u32 now = platform::GetCoarseTickCount();
    if (platform::TickDifference(now, SearchClock.startTick) < 0)
        now = SearchClock.startTick;
    // 2. A ponder search whose reply has not come knows no time limit and no stop.
    if (SearchControl.PonderActive())
        return false;
    // 3. An easy move gets a third of its time.
    if (SearchClock.easyMoveFlag &&
        platform::TickDifference(now, SearchClock.startTick) >= SearchClock.allottedMs / 3)
        return true;
    // 4. The deadline, by signed difference so that a wrap of the counter is harmless.
    if (platform::TickReached(now, SearchClock.deadlineTick))
        return true;
    // 5. A stop from the reader thread or a command.
    return SearchClock.stopRequested.load(std::memory_order_relaxed) != 0;
}
