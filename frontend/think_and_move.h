// The engine's turn: the time budget from the time control and both clocks, the move from a
// finished ponder search or from the move choice, the report and the move sent, the game-end
// tests, the engine's own clock and, with pondering on, the search of the position after the
// predicted reply while the opponent thinks. In analyze mode the turn only searches.
#pragma once

#include "core/board/move.h"
#include "frontend/game.h"

// The budget of an analysis: 24 hours, so that only a stop from the reader thread ends it.
constexpr i32 AnalyzeMoveTimeMs = 86400000;
// The largest budget: with the extra time of a falling score (three quarters more) the deadline
// still lies within the 2^31 ms that the signed tick comparison reaches.
constexpr i32 MaxMoveTimeMs = 1 << 30;

// Milliseconds for the next search: the clock shared out over the moves left in the period, or,
// without periods, a share of the clock (a larger one with pondering) plus the increment, scaled
// down when the opponent has more time. Computed in 64 bits and held in 0..MaxMoveTimeMs.
i32 ComputeMoveTime(const CGame& game);

// One turn of the engine. ponderHit: the user's move was the predicted reply, so a ponder result
// kept for the position now on the board is played at once.
void ThinkAndMove(CGame& game, bool ponderHit);

// A running search or ponder search stops at its next test. Either thread may call it: ponderActive
// is cleared first, since a ponder search ignores the stop while it is set.
void StopThinking();

// "Number of nodes = ", "Transp hit ratio = " and "Pawns hit ratio = ": console only, logged.
void ReportSearchStatistics(CGame& game);
// "move " and the coordinates (with the console's arrow behind), then the beep when wanted.
void SendMove(CGame& game, CMove move);
// "Move time = " (console with post) and "Predicted answer = " (console); both logged.
void ReportMoveTime(CGame& game);
// The engine's clock after its move: a new period restores the base time, otherwise the turn's
// time rounded to seconds is taken off; the increment is added without periods. Reported at the
// console.
void UpdateOwnClock(CGame& game, u32 turnStart);
