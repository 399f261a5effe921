#include "core/engine/move_choice.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/board/makemove.h"
#include "core/board/move_text.h"
#include "core/engine/root_moves.h"
#include "core/engine/tablebase_root.h"
#include "core/engine/thinking_output.h"
#include "core/eval/evaluate.h"
#include "core/io/output_line.h"
#include "core/io/text_helpers.h"
#include "core/search/search.h"
#include "core/search/search_clock.h"
#include "core/search/trans_table.h"
#include "platform/system.h"

namespace {

// Two promotions of the same pawn to the same square: the one to the lesser piece stays behind.
bool StaysBehind(CMove move, CMove neighbour)
{
    return MoveFrom(move) == MoveFrom(neighbour) && MoveTo(move) == MoveTo(neighbour) &&
           PieceValue[PromotionType(neighbour)] > PieceValue[PromotionType(move)];
}

// The moves after the first, most searched first: the effort of the last iteration predicts where
// the next one needs to look.
void SortByNodes(CEngine& engine)
{
    for (int i = 2; i < engine.rootCount; ++i) {
        int j = i;
        while (j > 1 && engine.rootNodes[j - 1] < engine.rootNodes[i] &&
               !StaysBehind(engine.rootMoves[i], engine.rootMoves[j - 1]))
            --j;
        if (j < i)
            MoveEntryForward(engine, i, j);
    }
}

void AdoptNewBest(CEngine& engine, int index)
{
    ThinkingNumbers(engine);
    engine.chosenMove = engine.rootMoves[index];
    engine.newBest = 1;
}

// The root move recaptures on the square the opponent's last move went to.
bool IsRecapture(const CEngine& engine)
{
    const CPosition& position = *engine.position;
    if (position.ply <= 0)
        return false;
    const CMove last = position.moveHistory[position.ply - 1];
    return last != 0 && MoveTo(engine.rootMoves[0]) == MoveTo(last);
}

// A fresh pass over the whole root list with the current window.
void StartPass(CEngine& engine)
{
    for (int i = 0; i < engine.rootCount; ++i)
        engine.rootStatus[i] = RootMoveNotStarted;
    RootAlpha = engine.alpha;
    RootBeta = engine.beta;
    engine.nextRootIndex = 0;
    engine.bestIndex = -1;
    engine.score = -FullWindow;
    engine.movesLeft = engine.rootCount;
    engine.newBest = 0;
    SearchRootIteration(engine);
}

// One iteration: passes over the root list until the score lies inside the window or the clock
// stops them.
void RunIteration(CEngine& engine, CMoveChoiceState& state)
{
    // 2. The window: open in the first iteration, then around the last score.
    SearchClock.easyMoveFlag = engine.easyMove;
    SearchClock.iterationStartTick = platform::GetTickCount();
    state.attempt = 1;
    if (engine.iteration == 0) {
        engine.alpha = -FullWindow;
        engine.beta = FullWindow;
    } else {
        engine.alpha = engine.prevScore - AspirationWindow;
        engine.beta = engine.prevScore + AspirationWindow;
    }
    for (int i = 0; i < engine.rootCount; ++i)
        engine.rootNodes[i] = 0;

    // 3. The passes.
    for (;;) {
        if (SearchMustStop())
            break;
        StartPass(engine);
        if (engine.bestIndex < 0)
            continue;
        // An interrupted pass counts only when it has seen the first two moves.
        const bool firstTwoDone = engine.rootStatus[0] == RootMoveDone &&
                                  (engine.rootCount == 1 || engine.rootStatus[1] == RootMoveDone);
        if (!firstTwoDone && engine.score < engine.beta) {
            engine.bestIndex = -1;
            continue;
        }
        PrintThinkingLine(engine);
        if (engine.bestIndex > 0) {
            MoveEntryForward(engine, engine.bestIndex, 0);
            engine.bestIndex = 0;
            engine.easyMove = 0;
        }
        if (engine.newBest) {
            engine.bestIndex = -1;
            continue;
        }
        if (engine.alpha < engine.score && engine.score < engine.beta)
            break;
        // The window failed: widen it on the failing side once, then open it.
        if (state.attempt == 1) {
            if (engine.score >= engine.beta) {
                engine.beta = engine.score + WindowWidening;
            } else {
                engine.easyMove = 0;
                engine.alpha = engine.score - WindowWidening;
            }
            state.attempt = 2;
        } else {
            if (engine.score <= engine.alpha)
                engine.easyMove = 0;
            engine.alpha = -FullWindow;
            engine.beta = FullWindow;
        }
        engine.bestIndex = -1;
    }

    // 4. A completed iteration gives the move; an interrupted one only ends the line of dots.
    if (engine.bestIndex != 0) {
        if (engine.post && !engine.xboardMode)
            PrintLine("");
        return;
    }
    state.scoreDropped = engine.prevScore - engine.score >= ScoreDropAlarm;
    SortByNodes(engine);
    if (engine.iteration == 0 && state.allowShortcuts && engine.rootCount >= 2 &&
        engine.rootScores[0] > engine.rootScores[1] + EasyMoveLead && IsRecapture(engine))
        engine.easyMove = 1;
    engine.chosenMove = engine.rootMoves[0];
    engine.prevScore = engine.score;
    ++engine.iteration;
}

// The move choice; without probeBook the hints and the book are not asked.
CMove ChooseRootMove(CEngine& engine, bool allowShortcuts, bool probeBook)
{
    // No legal move: nothing to choose, and nothing stale from an earlier list to replay.
    engine.chosenMove = 0;
    if (engine.rootCount <= 0)
        return 0;

    // 1-2. Hints and book, then the tablebases.
    CMove move = probeBook ? ProbeBook(engine) : 0;
    engine.chosenMove = move;
    if (move != 0)
        return move;
    move = ProbeTablebasesAtRoot(engine);
    engine.chosenMove = move;
    if (move != 0)
        return move;

    // 3. The margins the evaluation has grown decay from one move choice to the next.
    LazyMargin = std::max(3 * LazyMargin / 4, MinSearchMargin);
    DeltaMargin = std::max(3 * DeltaMargin / 4, MinSearchMargin);

    // 4. A single reply needs no search.
    if (engine.rootCount == 1 && allowShortcuts) {
        engine.chosenMove = engine.rootMoves[0];
        return engine.chosenMove;
    }

    // 5. The first order of the root list: depth-0 scores, then the table's move.
    engine.thinkStartTick = platform::GetTickCount();
    ScoreRootMoves(engine);
    SortRootMoves(engine);
    HashMoveToFront(engine);
    engine.chosenMove = engine.rootMoves[0];
    engine.prevScore = engine.rootScores[0];
    engine.easyMove = 0;
    CMoveChoiceState state;
    state.allowShortcuts = allowShortcuts;

    // 6. Iterative deepening.
    while (!SearchMustStop()) {
        RunIteration(engine, state);
        if (IterationsEnd(engine, state))
            break;
    }

    // 7. The operators learn the line behind the move (there is none before the first thinking
    // line of the game).
    if (engine.xboardMode && engine.icsMode && !engine.afterMoveLine.IsEmpty())
        PrintLine(engine.afterMoveLine);
    return engine.chosenMove;
}

}  // namespace

CMove ChooseMove(CEngine& engine, bool allowShortcuts)
{
    return ChooseRootMove(engine, allowShortcuts, true);
}

CMove ChooseAnalysisMove(CEngine& engine)
{
    return ChooseRootMove(engine, false, false);
}

bool IterationsEnd(CEngine& engine, CMoveChoiceState& state)
{
    // 1-3. A mate is found, the extra time is spent, or the search is as deep as it goes.
    if (std::abs(engine.prevScore) >= MateBound || state.extraGranted || engine.iteration >= MaxIterations)
        return true;

    const u32 now = platform::GetTickCount();
    const bool pondering = SearchControl.PonderActive();

    // 4. An easy move is played once a third of the time is gone (before the deadline; past it the
    // time rule below decides).
    if (engine.easyMove && !pondering) {
        i32 elapsed = platform::TickDifference(now, SearchClock.startTick);
        if (elapsed < 1)
            elapsed = 0;
        if (elapsed >= SearchClock.allottedMs / 3 && !platform::TickReached(now, SearchClock.deadlineTick)) {
            PrintLine("Easy move");
            return true;
        }
    }

    // 5. The next iteration would not finish in the time left: stop, unless the score is falling,
    // which buys one more iteration with three quarters of the allotted time on top.
    if (engine.optimizeTime && !pondering) {
        const i64 remaining = std::max<i64>(platform::TickDifference(SearchClock.deadlineTick, now), 0);
        const i64 spent = platform::TickDifference(now, SearchClock.iterationStartTick);
        if (2 * spent > remaining) {
            if (!state.scoreDropped)
                return true;
            const i64 extra = 3 * static_cast<i64>(SearchClock.allottedMs) / 4;
            SearchClock.deadlineTick += static_cast<u32>(extra);
            state.extraGranted = true;
            PrintLine("Added extra time = " + IntToText(static_cast<i32>(extra)), engine.post && !engine.xboardMode);
        }
    }
    return false;
}

namespace {

// The steps of SearchRootIteration that are units of their own; the numbers are its steps.

// 1. The next root move not yet started, else the first not yet done (rootCount when every move is
// done). On one thread the moves are taken in list order.
int NextRootMove(CEngine& engine)
{
    while (engine.nextRootIndex < engine.rootCount && engine.rootStatus[engine.nextRootIndex] != RootMoveNotStarted)
        ++engine.nextRootIndex;
    if (engine.nextRootIndex < engine.rootCount)
        return engine.nextRootIndex++;
    int i = 0;
    while (i < engine.rootCount && engine.rootStatus[i] == RootMoveDone)
        ++i;
    return i;
}

// 4. The interface's per-move progress line, from the second iteration on.
void PrintMoveProgress(const CEngine& engine, int i)
{
    if (!engine.post || !engine.xboardMode || !engine.detailedThinking || engine.iteration < 1)
        return;
    PrintText(engine.thinkingNumbers + " (" + IntToText(i + 1) + "/" + IntToText(engine.rootCount) + " " +
              MoveToSan(engine.rootMoves[i], *engine.position, true) + ") " + engine.pvText + "\n");
}

// The position set up for a search from it: a copy with the depth that scales the extensions, no
// nodes counted yet, and whether the search may probe the tablebases.
void CopyForSearch(CSearchPosition& copy, const CPosition& position, i32 rootDepth, u8 useTablebases)
{
    CopyPosition(copy, position);
    copy.rootDepth = rootDepth;
    copy.nodes = 0;
    copy.useTablebases = useTablebases;
}

// 5-7. Makes the root move on the game position and copies the position after it into `child`,
// unless it repeats one of the game: a repetition is not searched, and `child` only gets its
// counters cleared. The game position is restored. Returns whether the move repeats.
bool SetUpChild(CEngine& engine, CSearchPosition& child, CMove move)
{
    CPosition& position = *engine.position;
    const u32 oldFlags = MakeMove(position, move);
    AddNodes(engine.nodeTotal, 1);
    const bool repetition = IsRepetition(position);
    if (repetition) {
        child.rootDepth = 0;
        child.nodes = 0;
        child.useTablebases = 1;
    } else {
        CopyForSearch(child, position, engine.iteration + 1, engine.useTablebasesInSearch);
    }
    UnmakeMove(position, move, oldFlags);
    return repetition;
}

// 8. The value of a root move that was not a repetition, searched on `child`.
struct CRootMoveResult {
    i32 value;
    bool interrupted;  // by a stop, or by a fail high of the pass: the move is not done
};

CRootMoveResult SearchRootMove(CEngine& engine, CSearchPosition& child, bool nullWindow)
{
    // Under the null window the move has only to be shown no better than the best so far; a move
    // that is better, and any move without the null window, is searched with the window.
    const i32 m = std::max(engine.alpha, engine.score);
    i32 v = nullWindow ? -Search(child, -m - 1, -m, engine.iteration, 0, 0, true, false) : -FullWindow;
    if (SearchMustStop() || engine.score >= engine.beta)
        return {v, true};
    if (!nullWindow || (v > m && v < engine.beta)) {
        v = engine.iteration >= 1 ? -Search(child, -engine.beta, -m, engine.iteration, 0, 0, true, false)
                                  : -Search(child, -engine.beta, -engine.alpha, 0, 0, 0, true, false);
    }
    return {v, false};
}

// 11. The pass's best move at `index` inside the window, with the first move done, is a new best
// move when it is not the chosen one.
bool IsNewBest(const CEngine& engine, int index)
{
    return engine.alpha < engine.score && engine.score < engine.beta && engine.rootStatus[0] == RootMoveDone &&
           engine.rootMoves[index] != engine.chosenMove;
}

// 11. Root move i is done with the value v; it may become the pass's best move. Returns whether the
// pass ends here: at a new best move, which the pass is started again with, or at a fail high.
bool CompleteRootMove(CEngine& engine, int i, i32 v)
{
    engine.rootStatus[i] = RootMoveDone;
    engine.movesLeft -= 1;
    if (engine.post && !engine.xboardMode)
        PrintText(".");
    if (v > engine.score || (i == 0 && v == engine.score)) {
        engine.score = v;
        engine.bestIndex = i;
        if (i >= 1 && IsNewBest(engine, i)) {
            AdoptNewBest(engine, i);
            return true;
        }
        if (v >= engine.beta)
            return true;
    }
    // After the second move, improved or not, the better of the first two is adopted when it is not
    // the chosen move.
    if (i == 1 && IsNewBest(engine, engine.bestIndex)) {
        AdoptNewBest(engine, engine.bestIndex);
        return true;
    }
    return false;
}

}  // namespace

void SearchRootIteration(CEngine& engine)
{
    const CPosition& position = *engine.position;
    // The position after each root move; repetitions are scored here and not searched.
    CSearchPosition child;
    std::memset(static_cast<void*>(&child), 0, sizeof child);
    SetEmptyPosition(child);

    for (;;) {
        // 1. The next root move not yet started, else the first not yet done.
        const int i = NextRootMove(engine);

        // 2.
        if (SearchMustStop() || i >= engine.rootCount || engine.score >= engine.beta)
            return;

        // 3. Once the first move has set the bar, the others only have to be shown worse.
        engine.rootStatus[i] = RootMoveSearching;
        const bool nullWindow = engine.iteration >= 1 && engine.rootStatus[0] == RootMoveDone;

        // 4. The interface's per-move progress line.
        PrintMoveProgress(engine, i);

        // 5-7. The position after the move, unless it repeats one of the game.
        const bool repetition = SetUpChild(engine, child, engine.rootMoves[i]);

        // 8. The move's value: a repetition early in the game costs the contempt, later it is a draw.
        CRootMoveResult result{0, false};
        if (repetition)
            result.value = position.ply > position.contemptPly ? 0 : position.ply - position.contemptPly;
        else
            result = SearchRootMove(engine, child, nullWindow);

        // 9. Node accounting, also for an interrupted move.
        AddNodes(engine.nodeTotal, child.nodes);
        AddNodes(engine.rootNodes[i], child.nodes);
        engine.rootScores[i] = result.value;

        // 10, 12.
        if (result.interrupted || SearchMustStop() || engine.score >= engine.beta)
            return;

        // 11.
        if (CompleteRootMove(engine, i, result.value))
            return;
    }
}

void ScoreRootMoves(CEngine& engine)
{
    CPosition& position = *engine.position;
    CSearchPosition& searchPos = engine.searchPos;
    // The depth-0 searches use the full window, and the root window says so.
    RootAlpha = -FullWindow;
    RootBeta = FullWindow;
    for (int i = 0; i < engine.rootCount; ++i) {
        const CMove move = engine.rootMoves[i];
        const u32 oldFlags = MakeMove(position, move);
        CopyForSearch(searchPos, position, 0, engine.useTablebasesInSearch);
        engine.rootScores[i] = -Search(searchPos, -FullWindow, FullWindow, 0, 0, 0, true, false);
        UnmakeMove(position, move, oldFlags);
    }
}

void HashMoveToFront(CEngine& engine)
{
    const i32 index = TransTable.Probe(engine.position->hashKey);
    if (index < 0)
        return;
    const CMove move = TransTable.Entry(index).move;
    if (move == 0)
        return;
    for (int k = 0; k < engine.rootCount; ++k) {
        if (engine.rootMoves[k] == move) {
            if (k >= 1)
                MoveEntryForward(engine, k, 0);
            return;
        }
    }
}
