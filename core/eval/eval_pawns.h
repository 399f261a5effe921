// Evaluation of the pawns: the structure (cached in the pawn hash with the passed-pawn sets) and
// the passed pawns. Both return White's point of view.
#pragma once

#include "core/board/position.h"

// Doubled, isolated, backward, chained and supported pawns; fills passedWhite and passedBlack.
// Probes and stores PawnHash, which must hold a table for the result to be cached.
i32 EvalPawnStructure(CPosition& p);

// Rank, connection, king escort and unstoppable-pawn bonuses of the sets EvalPawnStructure filled.
i32 EvalPassedPawns(const CPosition& p);
