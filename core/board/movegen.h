// Pseudo-legal move generation into caller-owned lists of MaxMoves words. The order of the moves is
// fixed (the move ordering lets the earlier of two equal moves win).
#pragma once

#include "core/board/position.h"

// Castling, non-promoting pawn pushes and piece moves to empty squares.
u32 GenerateQuiet(const CPosition& p, CMove* list);
// Captures (en passant included) and every promotion.
u32 GenerateCaptures(const CPosition& p, CMove* list);
// Replies to check; only for a side in check. Some illegal king moves remain for the caller's test.
u32 GenerateEvasions(const CPosition& p, CMove* list);

// `square` stands between the king of the side to move and an enemy slider on that line, with
// nothing else between; the square's own contents are not looked at.
bool IsPinned(const CPosition& p, int square);
