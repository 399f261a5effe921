#include "frontend/think_and_move.h"

#include <algorithm>

#include "core/board/legal_move.h"
#include "core/board/makemove.h"
#include "core/board/move_text.h"
#include "core/engine/move_choice.h"
#include "core/engine/root_moves.h"
#include "core/eval/pawn_hash.h"
#include "core/io/output_line.h"
#include "core/io/text_helpers.h"
#include "core/search/search_clock.h"
#include "core/search/trans_table.h"
#include "frontend/board_display.h"
#include "frontend/game_end.h"
#include "platform/system.h"

namespace {

// Shares of the clock per move without periods: a pondering engine thinks on the opponent's time
// as well and may spend more of its own.
constexpr i64 ClockShare = 30;
constexpr i64 PonderClockShare = 24;
// Below these many seconds of its own clock the engine spends less.
constexpr i64 LowClockSeconds = 60;
constexpr i64 IncrementOnlySeconds = 30;
constexpr i64 HalfIncrementSeconds = 15;

i32 ClampMoveTime(i64 budget)
{
    return static_cast<i32>(std::clamp<i64>(budget, 0, MaxMoveTimeMs));
}

// hits × 100 / probes truncated, or -1 when nothing was probed.
CString HitRatio(i32 hits, i32 probes)
{
    if (probes == 0)
        return IntToText(-1);
    return IntToText(static_cast<i32>(hits * 100.0 / probes));
}

// The predicted reply: the move the table holds for the position after the engine's move, when it
// is legal there (a key collision could store another position's move, and the ponder search
// makes the move on the game position).
CMove PredictedReply(CPosition& position)
{
    const i32 index = TransTable.Probe(position.hashKey);
    if (index < 0)
        return 0;
    const CMove move = TransTable.Entry(index).move;
    return move != 0 && IsLegalMove(position, move) ? move : 0;
}

// Searches the position after the predicted reply until the reader thread's news stops it or,
// after a hit, its clock runs out; its move is kept with the key of that position.
void PonderOnPredictedReply(CGame& game)
{
    CPosition& position = game.position;
    // 1. The clock first: a miss or stop word handled from here on ends the ponder search, and one
    //    handled before has already cleared ponderActive, which is read next.
    SearchClock.Start(ComputeMoveTime(game));
    const CMove expected = SearchControl.PonderActive() ? SearchControl.ExpectedMove() : 0;
    // A reply to the predicted move could not be taken: the history would be full.
    if (expected != 0 && position.ply < MaxGamePly) {
        // 2. The predicted position.
        const u32 oldFlags = MakeMove(position, expected);
        const u64 predictedKey = position.hashKey;
        // 3. As before any search.
        PrepareEngineForSearch(game);
        // 4. Only a position with moves is searched.
        if (BuildRootMoves(game.engine) == RootMovesFound)
            SearchControl.SetPonderResult(ChooseMove(game.engine, true), predictedKey);
        // 5. Back to the position after the engine's move.
        UnmakeMove(position, expected, oldFlags);
        // 6-7.
        SearchControl.SetPonderActive(false);
        ResetSearchTables(position, true);
    }
    // No later search may run without a time limit: ponderActive ends with the ponder step.
    SearchControl.SetPonderActive(false);
}

// The engine cannot make a move the history has no room for.
void RefuseFullHistory(CGame& game)
{
    PrintLine(game.xboardMode ? "tellusererror The game is too long" : "The game is too long: no more moves");
}

}  // namespace

i32 ComputeMoveTime(const CGame& game)
{
    // 1. An analysis runs until it is stopped.
    if (game.mode == Analyze)
        return AnalyzeMoveTimeMs;

    // 2. Long time controls overflow 32 bits: everything in 64.
    const i64 moves = game.position.ply / 2;
    const i64 share = game.ponderEnabled ? PonderClockShare : ClockShare;
    const i64 own = game.ownTime;
    const i64 opponent = game.opponentTime;
    const i64 increment = game.levelIncrement;

    // 3. Periods: the clock shared over the moves left in the period, one more for safety. A
    //    negative number of moves leaves no move to share over: the clock counts as one move's.
    if (game.levelMoves != 0) {
        const i64 left = game.levelMoves - moves % game.levelMoves + 1;
        return ClampMoveTime(own * 1000 / std::max<i64>(left, 1));
    }

    // 4-5. No periods: a share of the clock, with the increment on top.
    i64 budget = 0;
    if (increment == 0) {
        budget = own * 1000 / share;
        if (own < LowClockSeconds)
            budget /= 2;
    } else if (own >= IncrementOnlySeconds) {
        budget = increment * 1000 + own * 1000 / share;
    } else if (own >= HalfIncrementSeconds) {
        budget = increment * 1000;
    } else {
        budget = increment * 500;
    }

    // 6. An opponent with more time: scaled by the ratio of the clocks, in 1024ths. A clock at or
    //    below zero leaves no time at all.
    if (opponent > own) {
        if (own <= 0)
            return 0;
        budget = ((own * 1024 / opponent) * budget) / 1024;
    }
    return ClampMoveTime(budget);
}

void StopThinking()
{
    SearchControl.SetPonderActive(false);
    SearchClock.stopRequested = 1;
}

void ThinkAndMove(CGame& game, bool ponderHit)
{
    CPosition& position = game.position;
    CEngine& engine = game.engine;

    // 1-2. The clock of the search, then the start of the turn for the engine's own clock. A line
    //      that interrupts the search and waits in the queue ends this search at once.
    SearchClock.StartUnlessInterrupted(ComputeMoveTime(game));
    const u32 turnStart = platform::GetTickCount();
    // 3.
    PrepareEngineForSearch(game);
    if (game.mode != Analyze && position.ply >= MaxGamePly) {
        RefuseFullHistory(game);
        return;
    }

    // 4. Mate, stalemate or a position the engine must not play in: no search.
    if (CheckGameOverBeforeMove(game))
        return;

    // 5. The move: a ponder search's result for exactly this position, or the move choice.
    CMove move = game.ponderEnabled && ponderHit ? SearchControl.PonderResultFor(position.hashKey) : 0;
    if (move != 0) {
        // Found while the opponent thought; nothing was searched in this turn.
        engine.nodeTotal = 0;
    } else {
        // An analysis shows its thinking in every position, so it takes no shortcut.
        move = game.mode == Analyze ? ChooseAnalysisMove(engine) : ChooseMove(engine, true);
        if (move == 0)
            return;
        if (CheckResign(game))
            return;
    }

    // 6. An analysis sends nothing; the tables are made ready for the next one.
    if (game.mode == Analyze) {
        ResetSearchTables(position, true);
        return;
    }

    // 7. Pondering is announced before the move leaves, so that the reader thread sees any reply
    //    as its end; not after "quit", nor while a line that the reader thread has read (and that
    //    stopped this turn's search) still waits in the queue, but a request to move now. The last
    //    prediction is spent.
    if (game.ponderEnabled) {
        SearchControl.SetPonderActiveUnlessStopped();
        SearchControl.ClearPrediction();
    }
    // 8.
    MakeMove(position, move);
    // 9. The reply to ponder on.
    if (game.ponderEnabled) {
        const CMove reply = PredictedReply(position);
        if (reply != 0)
            SearchControl.SetExpectedMove(reply);
        else
            SearchControl.SetPonderActive(false);
    }
    // 10-13.
    ReportSearchStatistics(game);
    ShowPosition(game);
    SendMove(game, move);
    ReportMoveTime(game);
    // 14. No pondering after the last move of the game.
    if (CheckGameOverAfterMove(game)) {
        SearchControl.SetPonderActive(false);
        return;
    }
    // 15-16.
    UpdateOwnClock(game, turnStart);
    ResetSearchTables(position, true);
    // 17.
    if (game.ponderEnabled)
        PonderOnPredictedReply(game);
}

void ReportSearchStatistics(CGame& game)
{
    const bool console = game.xboardMode == 0;
    PrintLine("Number of nodes = " + IntToText(game.engine.nodeTotal), console);
    PrintLine("Transp hit ratio = " + HitRatio(TransTable.hits, TransTable.probes), console);
    PrintLine("Pawns hit ratio = " + HitRatio(PawnHash.hits, PawnHash.probes), console);
}

void SendMove(CGame& game, CMove move)
{
    CString text = "move " + MoveToCoordinates(move);
    if (!game.xboardMode)
        text += " <<<<<<<<<<<<<<<<<<<<<<<";
    PrintLine(text);
    if (game.beepAfterMove)
        platform::MessageBeep();
}

void ReportMoveTime(CGame& game)
{
    const bool console = game.xboardMode == 0;
    // 1. Saved and used time from two readings of the clock; granted includes any extra time.
    const i32 saved = std::max(platform::TickDifference(SearchClock.deadlineTick, platform::GetTickCount()), 0);
    const i32 used = std::max(platform::TickDifference(platform::GetTickCount(), SearchClock.startTick), 0);
    const i32 granted = platform::TickDifference(SearchClock.deadlineTick, SearchClock.startTick);
    // 2.
    PrintLine("Move time = " + IntToText(granted) + "ms., used time = " + IntToText(used) +
                  "ms., saved time = " + IntToText(saved) + "ms.",
              console && game.post);
    // 3. The reply the engine expects, in SAN with the check sign.
    const CMove expected = SearchControl.ExpectedMove();
    CString line = "Predicted answer = ";
    if (expected != 0)
        line += MoveToSan(expected, game.position, true);
    PrintLine(line, console);
}

void UpdateOwnClock(CGame& game, u32 turnStart)
{
    // 1-2. A new period starts with the base time; otherwise the turn's time, rounded to seconds.
    const i64 moves = game.position.ply / 2;
    if (game.levelMoves != 0 && moves % game.levelMoves == 0) {
        game.ownTime = game.levelBase;
    } else {
        const i64 elapsed = platform::TickDifference(platform::GetTickCount(), turnStart);
        game.ownTime = ClampSeconds(game.ownTime - (elapsed + 500) / 1000);
    }
    // 3.
    if (game.levelMoves == 0)
        game.ownTime = ClampSeconds(static_cast<i64>(game.ownTime) + game.levelIncrement);
    // 4.
    const bool console = game.xboardMode == 0;
    const i32 minutes = game.ownTime / 60;
    const i32 seconds = game.ownTime - 60 * minutes;
    PrintLine("On my clock is: " + IntToText(minutes) + "min. " + IntToText(seconds) + "s.", console);
    PrintLine("If there is a difference use the time command to correct the remaining time.", console);
}
