// CSearchPosition: the position a search works on, with one move list per search ply and the few
// results the search hands back to its caller.
#pragma once

#include "core/board/position.h"

// Scores, from the side to move's point of view. A mate found at search ply p scores
// MateScore - p for the winner; a score of MateBound or more in size is a mate score.
constexpr i32 MateScore = 20032;
constexpr i32 MateBound = 20000;
constexpr i32 FullWindow = 30000;

struct CSearchPosition : CPosition {
    CMove MoveStack[MaxSearchPly][MaxMoves];  // the list of each search ply, filled by the move picker
    CMove bestMove;                           // the move of the node searched last
    i32 rootDepth;                            // the iteration depth that scales the extensions
    u32 nodes;                                // moves and null moves made by the search
    u8 useTablebases;                         // the search may probe the tablebases
};
