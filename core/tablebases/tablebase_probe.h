// The one way the engine reads the tablebases: a position to its exact value as a score from the
// side to move's point of view, or no answer.
#pragma once

#include "core/board/position.h"

// The score of a table value v: a win 2v - 45502 (the quickest mate, v = 32766, scores 20030), a
// loss 2v + 45500 (mated now, v = -32766, scores -20032); each move more to the mate brings the
// score 2 nearer to zero.
constexpr i32 TablebaseWinOffset = 45502;
constexpr i32 TablebaseLossOffset = 45500;

// True with `score` set when a registered table holds the position's value; false, with `score`
// untouched, when the material or the side to move is not registered, the entry is illegal or
// broken, or its block cannot be read. Callers probe only positions of at most MaxTablebasePieces
// pieces; the probe does not look. Main thread only (it changes the block cache); allocates nothing.
bool ProbeTablebase(const CPosition& position, i32& score);
