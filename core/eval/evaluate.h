// The static evaluation: the score of a position in centipawns for the side to move.
#pragma once

#include "core/board/position.h"

// Margin of the lazy cut; grows to the largest part of a score the cut has ever skipped.
extern i32 LazyMargin;
// Margin of the quiescence delta pruning; grows to the largest positional part of a score.
extern i32 DeltaMargin;

// Few pieces left: a phase of at most 13 a side (a queen and a minor piece), or at most 16 a side
// with the queens gone. The evaluation's endgame flag, and the search's test for its passed-pawn
// extension and its distrust of exact hash scores.
inline bool EndgameLike(const CPosition& p)
{
    if (p.phase[White] <= 13 && p.phase[Black] <= 13)
        return true;
    return p.phase[White] <= 16 && p.phase[Black] <= 16 && (p.whiteQueens | p.blackQueens) == 0;
}

// The score for the side to move. `ply` is the distance from the search root, -1 from outside
// the search; only its parity counts. A score at least LazyMargin outside alpha..beta may come
// back as a bound without the piece terms. Writes the position's evaluation scratch fields.
i32 Evaluate(CPosition& p, i32 alpha, i32 beta, i32 ply);

// Both margins back to 100 and the pawn hash emptied: before a search, a new game or a set-up.
void ResetEvaluationTables();

// The parts of the driver, White's point of view.
i32 MaterialImbalance(const CPosition& p);
i32 TrappedBishops(const CPosition& p);
// Keeping the queen (and the pawns) for the side that started the search; only its parity of
// `ply` counts.
i32 EvalRootSide(const CPosition& p, i32 ply);
