// The legality test for moves that come from outside the generator: a person, a GUI or a table of
// the program's own. The generator and make/unmake decide, so what is accepted is exactly what the
// search itself could play.
#pragma once

#include "core/position.h"

// True when `move` is one of the legal moves of the side to move: it is generated here (the
// evasions in check, otherwise captures and quiet moves) and does not leave the mover's king
// attacked. The position is the same afterwards.
bool IsLegalMove(CPosition& p, CMove move);
