// Helpers of the evaluation tests and the benchmark.
#pragma once

#include <memory>

#include "core/board/makemove.h"
#include "core/board/position.h"
#include "tests/support/perft.h"

// Lookup tables built, a pawn hash of 1 MB allocated once, margins and pawn hash reset.
void EnsureEvaluation();

// The colour-flipped twin: board mirrored top to bottom, every piece's colour swapped, the other
// side to move, castling rights swapped; the en-passant file and the ply count kept.
std::unique_ptr<CPosition> ColourFlipped(const CPosition& p);

// Calls visit(position, depth) for every node of the legal move tree down to `depth`, the root
// (depth 0) included.
template <typename Visit>
void VisitTree(CPosition& p, int depth, Visit&& visit, int reached = 0)
{
    visit(p, reached);
    if (depth == 0)
        return;
    CMove moves[MaxMoves];
    const int count = GenerateLegalMoves(p, moves);
    for (int i = 0; i < count; ++i) {
        const u32 oldFlags = MakeMove(p, moves[i]);
        VisitTree(p, depth - 1, visit, reached + 1);
        UnmakeMove(p, moves[i], oldFlags);
    }
}
