// The legality test for moves that come from outside the generator: a person, a GUI or a table of
// the program's own. The generator and make/unmake decide, so what is accepted is exactly what the
// search itself could play.
#pragma once

#include "core/position.h"
#include "platform/cstring.h"

// True when `move` is one of the legal moves of the side to move: it is generated here (the
// evasions in check, otherwise captures and quiet moves) and does not leave the mover's king
// attacked. The position is the same afterwards.
bool IsLegalMove(CPosition& p, CMove move);

// The first legal move of the side to move, captures before quiet moves, whose SAN without the
// check sign is `word` byte for byte; 0 when there is none. SAN is never parsed: the word is
// compared with the text of every generated move, and a generated move that would leave the own
// king attacked is passed over (replayed, it would let a king be captured later in the game).
CMove LegalMoveFromSan(CPosition& p, const CString& word);
