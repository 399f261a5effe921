// The legality test for moves that come from outside the generator: a person, a GUI or a table of
// the program's own. The generator and make/unmake decide, so what is accepted is exactly what the
// search itself could play.
#pragma once

#include "core/board/position.h"
#include "platform/cstring.h"

// The generated moves of the side to move, in the order the search starts from: the evasions in
// check, otherwise the captures and then the quiet moves. Some may leave the mover's king attacked.
// Returns the count.
u32 GeneratePseudoLegalMoves(const CPosition& p, CMove* list);

// The generated move `move` does not leave the mover's own king attacked. The position is the same
// afterwards.
bool LeavesKingSafe(CPosition& p, CMove move);

// True when `move` is one of the legal moves of the side to move: it is generated here (the
// evasions in check, otherwise captures and quiet moves) and does not leave the mover's king
// attacked. The position is the same afterwards.
bool IsLegalMove(CPosition& p, CMove move);

// The side to move has at least one legal move (it is neither mated nor stalemated).
bool HasLegalMove(CPosition& p);

// The first legal move of the side to move, captures before quiet moves, whose SAN without the
// check sign is `word` byte for byte; 0 when there is none. SAN is never parsed: the word is
// compared with the text of every generated move, and a generated move that would leave the own
// king attacked is passed over (replayed, it would let a king be captured later in the game).
CMove LegalMoveFromSan(CPosition& p, const CString& word);
