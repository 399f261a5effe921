// The tablebase decision at the root of the move choice: with few enough pieces left, the
// tablebase value of every reply decides the move (a win, or the longest resistance when every
// move loses) or restricts the search to the drawing moves.
#pragma once

#include "core/engine/engine.h"
#include "platform/cstring.h"

// The move to play, or 0 when the search is to decide (then the root list may have been cut to the
// drawing moves and useTablebasesInSearch cleared). Nothing is probed while no tablebases are
// registered (MaxTablebasePieces 0), the piece count lies outside 3..MaxTablebasePieces or the root
// list is empty. Writes the "Nalimov's moves:" line (to standard output when post is on, behind
// "0 <score> 0 0 " in protocol mode; to the log always; as a tell in ics mode), or, when a reply
// cannot be probed, "Error in Nalimov's databases." (to the console when post is on, to the log
// always) and leaves the choice to the search. The game position is restored.
CMove ProbeTablebasesAtRoot(CEngine& engine);

// The move with its move number in the game position: "34. Kd5" with White to move, "34. ... Kd5"
// with Black to move (the number is the game ply / 2 + 1).
CString TablebaseMoveText(CEngine& engine, CMove move);
