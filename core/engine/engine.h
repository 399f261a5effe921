// CEngine: the object that chooses the engine's move. One lives inside the game object, right
// after the game's position; it holds a pointer to that position, its own search copy with one move
// list per search ply, the hints, the texts of the thinking output, the root move list with its
// per-move counters, the state of the iterative deepening and the output and behaviour flags.
// The operations on these fields (root list, book probe, thinking output, move choice, the
// tablebase decision at the root) live beside the engine object in their own files.
#pragma once

#include "core/board/move.h"
#include "core/board/position.h"
#include "core/engine/hints.h"
#include "core/search/search_position.h"
#include "core/types.h"
#include "platform/cstring.h"

// Where a root move stands in the current pass. One byte each: the root list holds MaxMoves of them.
enum RootMoveStatus : u8 {
    RootMoveNotStarted = 0,
    RootMoveSearching = 1,  // started, not finished (an interrupted pass leaves it so)
    RootMoveDone = 2,       // searched to the end: its score counts
};

class CEngine {
public:
    // Reads show_detailed_thinking, optimize_time, use_hints and tell_command from the
    // configuration store; the hints need the lookup tables.
    CEngine(CPosition* gamePosition, u8 xboardFlag, u8 postFlag);
    CEngine(const CEngine&) = delete;
    CEngine& operator=(const CEngine&) = delete;

    // The per-search counters (rootCount, movesLeft, bestIndex, iteration, alpha, beta, prevScore,
    // score, nodeTotal) and the easy move cleared: the state every root list and move choice starts
    // from. The game's turn also copies its output flags (PrepareEngineForSearch).
    void ClearSearchCounters();

    // The game's position (not owned). Every root operation makes and unmakes moves on it and
    // restores it before returning.
    CPosition* position;
    // The search copy, used by the depth-0 scoring of the root moves.
    CSearchPosition searchPos;
    CHints hints;

    CString thinkingNumbers;  // depth, score, centiseconds and nodes of the current best line
    CString thinkingPrefix;   // the bounds of the current root window, as text
    CString pvText;           // the numbered principal variation of the last line inside the window
    CString tellCommand;      // tell_command
    CString afterMoveLine;    // sent in ics mode once the move has been chosen

    i32 rootCount;        // moves in the root list
    i32 movesLeft;        // root moves not yet completed in the current pass
    CMove chosenMove;     // the best move so far; the result of the move choice
    i32 bestIndex;        // root index of the best move of the current pass; -1 while none
    i32 iteration;        // completed iterations; the current one searches replies to this depth
    i32 alpha;            // the current root window
    i32 beta;
    i32 prevScore;        // score of the last completed iteration (the resignation test reads it)
    i32 score;            // best score of the current pass; -30000 at its start
    i32 nodeTotal;        // nodes of this move choice, saturating at 2,147,483,647
    u32 thinkStartTick;   // the start of the search phase; thinking times count from it
    u32 lastOutputTick;   // when the thinking numbers were last composed
    i32 nextRootIndex;    // the next root index to start in the current pass

    u8 xboardMode;             // 1 protocol mode, 0 console mode (copied before each search)
    u8 post;                   // thinking output on (copied before each search)
    u8 detailedThinking;       // show_detailed_thinking is "on"
    u8 optimizeTime;           // optimize_time is "on"
    u8 useHints;               // use_hints is "on"
    u8 tellAll;                // "computer": tells go out as tellall instead of tellothers
    u8 icsMode;                // "ics": results are also sent as tell lines
    u8 easyMove;               // the current best move is an easy recapture
    u8 useTablebasesInSearch;  // cleared when the root decision keeps only drawing moves
    u8 newBest;                // the last pass stopped because a new best move appeared

    // The root list: the five arrays share the root index. Reordering moves rootMoves, rootNodes
    // and rootScores together; rootBookWeights moves with rootMoves only inside the book probe;
    // rootStatus never moves.
    CMove rootMoves[MaxMoves];
    i32 rootNodes[MaxMoves];        // nodes spent on each root move in the current iteration
    i32 rootScores[MaxMoves];       // from the engine's point of view
    i32 rootBookWeights[MaxMoves];  // opening-book weight of each root move
    CMove pvLine[MaxSearchPly];     // the moves of the last principal variation text
    RootMoveStatus rootStatus[MaxMoves];  // per pass
};

// The largest value of the node counters of a move choice.
constexpr i32 NodeCountLimit = 2147483647;

// Adds to a node counter of the move choice; at NodeCountLimit it stays (a 24-hour analysis passes
// 2^31 nodes, and a wrapped count would print as a negative number).
inline void AddNodes(i32& counter, u64 amount)
{
    const u64 room = static_cast<u64>(NodeCountLimit - (counter > 0 ? counter : 0));
    counter = amount >= room ? NodeCountLimit : counter + static_cast<i32>(amount);
}
