// CSearchPosition: the position a search works on, with one move list per search ply and the few
// results the search hands back to its caller.
#pragma once

#include "core/position.h"

struct CSearchPosition : CPosition {
    CMove MoveStack[MaxSearchPly][MaxMoves];  // the list of each search ply, filled by the move picker
    CMove bestMove;                           // the move of the node searched last
    i32 rootDepth;                            // the iteration depth that scales the extensions
    u32 nodes;                                // moves and null moves made by the search
    u8 useTablebases;                         // the search may probe the tablebases
};
