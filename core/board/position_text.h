// A position as text: the board diagram for people (White at the bottom, or turned for Black) and
// the "setboard" line in FEN that the engine accepts back. Each returns the whole text and prints
// nothing; they read board, flags and whiteToMove only.
#pragma once

#include "core/board/position.h"
#include "platform/cstring.h"

// Three characters by board code: " P " for a white pawn, " *P" for a black one, three blanks for
// an empty square, " ? " for any other code.
CString BoardCellText(i32 code);

// 17 lines of 33 characters, each ending in a newline: separators around the ranks 8 down to 1.
CString ShowBoard(const CPosition& p);
// The same seen from Black's side: ranks 1 up to 8, files h to a.
CString ShowBoardFlipped(const CPosition& p);

// "setboard " and the FEN of the position, the counters always " 0 1"; no newline.
CString PositionToSetboard(const CPosition& p);
