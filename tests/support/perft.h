// Perft along the engine's own road: captures then quiet moves (or the evasions in check), make,
// drop the move when it left the king attacked, unmake.
#pragma once

#include "core/board/position.h"

u64 Perft(CPosition& p, int depth);

// The legal moves of the position, in generation order; returns the count.
int GenerateLegalMoves(CPosition& p, CMove* list);
