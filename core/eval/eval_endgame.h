// Endgame knowledge of the evaluation: stalemate of a bare king, which sides can still win, the
// mating term of pawnless endings and the king placement of the endgame. White's point of view.
#pragma once

#include "core/board/position.h"

// The side to move has a bare king and every square next to it is covered.
bool BareKingStalemate(const CPosition& p);

// Bit 0: White can still win; bit 1: Black can.
i32 WinnableSides(const CPosition& p);

// Drives the bare or weaker king to the edge (to a corner of the bishop's colour with bishop and
// knight) and the kings together. Only without pawns on the board.
i32 MatingTerm(const CPosition& p);

// The kings' squares, from tables chosen by the wings the pawns stand on.
i32 EvalKingPlacement(const CPosition& p);
