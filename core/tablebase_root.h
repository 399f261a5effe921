// The tablebase decision at the root of the move choice: with few enough pieces left, the
// tablebase value of every reply decides the move (a win, or the longest resistance when every
// move loses) or restricts the search to the drawing moves.
#pragma once

#include "core/engine.h"

// The move to play, or 0 when the search is to decide (then the root list may have been cut to the
// drawing moves and useTablebasesInSearch cleared). Nothing is probed while no tablebases are
// registered (MaxTablebasePieces 0) or the root list is empty.
CMove ProbeTablebasesAtRoot(CEngine& engine);
