// Tablebase use inside the search: the stage a node of Search passes after its trivial-draw test.
#pragma once

#include "core/search_position.h"

// What the stage found: when `found` is set the node ends with `score`, an exact result.
struct CTablebaseStageResult {
    bool found = false;
    i32 score = 0;
};

// The tablebase stage of a node at search ply `ply` with `depth` plies left (`inCheck`: the side to
// move is in check). It may answer only when the position may probe, its piece count lies from 3
// to MaxTablebasePieces and the node is one worth a probe (ply 0 or 1, or right after a capture or
// promotion with 11 plies or more left). While no tablebases are registered it never answers.
CTablebaseStageResult TablebaseStage(CSearchPosition& position, i32 depth, i32 ply, bool inCheck);
