// Tablebase use inside the search: the stage a node of Search passes after its trivial-draw test.
#pragma once

#include "core/search/search_position.h"

// What the stage found: when `found` is set the node ends with `score`, an exact result.
struct CTablebaseStageResult {
    bool found = false;
    i32 score = 0;
};

// The tablebase stage of a node at search ply `ply` with `depth` plies left (`inCheck`: the side to
// move is in check). It answers only when the position may probe, its piece count lies from 3 to
// MaxTablebasePieces and the node is one worth a probe (ply 0 or 1, or right after a capture or
// promotion with 11 plies or more left). Then a king left en prise scores the mate at once, a node
// without a legal move scores the mate or the stalemate, and otherwise the probed value answers,
// unchanged by the ply; a failed probe leaves the node to the search. The legal moves of the node
// are left in the move list of its ply.
CTablebaseStageResult TablebaseStage(CSearchPosition& position, i32 depth, i32 ply, bool inCheck);

// Removes from the move list of search ply `ply` every move after which the side that moved is in
// check; `count` is the list's length before and after. Each move tried counts a node.
void RemoveIllegalMoves(CSearchPosition& position, i32& count, i32 ply);
