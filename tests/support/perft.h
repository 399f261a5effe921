// Perft along the engine's own road: captures then quiet moves (or the evasions in check), make,
// drop the move when it left the king attacked, unmake.
#pragma once

#include "core/position.h"

u64 Perft(CPosition& p, int depth);

// The legal moves of the position, in generation order; returns the count.
int GenerateLegalMoves(CPosition& p, CMove* list);

// Positions with published perft counts: the start position, the well-known test positions and
// one with 218 legal moves.
struct PerftCase {
    const char* fen;
    int depth;
    u64 nodes;
};
extern const PerftCase PerftCases[8];
