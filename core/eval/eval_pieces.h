// Evaluation of the knights, bishops, rooks and queens, White's point of view. Each also adds its
// pieces' nearness to the enemy king to kingAttack (White's pieces to [White], Black's to [Black]).
#pragma once

#include "core/board/position.h"

i32 EvalKnights(CPosition& p);
i32 EvalBishops(CPosition& p);
// Reads passedWhite and passedBlack, so it runs after EvalPawnStructure.
i32 EvalRooks(CPosition& p);
i32 EvalQueens(CPosition& p);
