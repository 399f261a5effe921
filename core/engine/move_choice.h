// The move choice driver: hints and book, the tablebase decision at the root, the single reply,
// then iterative deepening over the root list with an aspiration window, an early stop for an
// obvious recapture and a one-time grant of extra time when the score falls.
#pragma once

#include "core/engine/engine.h"

// Half the width of the aspiration window around the last iteration's score.
constexpr i32 AspirationWindow = 30;
// How far a failed window is first widened on the failing side.
constexpr i32 WindowWidening = 150;
// The lead over the second-best move that makes a recapture an easy move.
constexpr i32 EasyMoveLead = 200;
// A fall of the score by this much from one iteration to the next may earn extra time.
constexpr i32 ScoreDropAlarm = 50;
// At most this many iterations complete (depth 32 is the deepest search ply).
constexpr i32 MaxIterations = MaxSearchPly;
// The evaluation margins never decay below this.
constexpr i32 MinSearchMargin = 100;

// What one move choice keeps between its iterations.
struct CMoveChoiceState {
    bool allowShortcuts = true;  // the single-reply shortcut and the easy move apply
    i32 attempt = 1;             // 2 once the window has been widened in this iteration
    bool scoreDropped = false;   // the last iteration scored ScoreDropAlarm or more below the one before
    bool extraGranted = false;   // extra time has been granted
};

// The engine's move in the game position, also left in chosenMove; 0 when the root list is empty
// (no legal move: every caller then has no move to play). The caller has started the search clock,
// copied xboardMode and post, set the per-search counters to 0 and built the root list with
// BuildRootMoves. allowShortcuts enables the single-reply shortcut and the easy move (the
// annotator turns them off). Afterwards prevScore holds the score of the last completed
// iteration, iteration the number of completed iterations and nodeTotal the nodes counted.
CMove ChooseMove(CEngine& engine, bool allowShortcuts);
// The move choice of an analysis: the position is always searched and its thinking lines posted,
// so no hint, book move or single reply is taken before the search, and no easy move ends it.
// The tablebase decision still applies: it posts its own line. Preconditions as for ChooseMove.
CMove ChooseAnalysisMove(CEngine& engine);

// One pass over the root list with the window alpha..beta; stops early at a new best move, a fail
// high or a stop of the search clock.
void SearchRootIteration(CEngine& engine);

// Scores every root move by a depth-0 search with the full window (nodes not counted).
void ScoreRootMoves(CEngine& engine);
// Puts the move of the game position's transposition entry first.
void HashMoveToFront(CEngine& engine);

// The tests after an iteration, in order: a mate score, extra time already used, the iteration
// limit, the easy move once a third of the time is gone, and the time left against the last
// iteration (which may grant extra time once instead). True when the iterations end.
bool IterationsEnd(CEngine& engine, CMoveChoiceState& state);
