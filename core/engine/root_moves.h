// The root list of the engine's move choice (its building and its order) and the first stage of that
// choice: the hints and the opening book.
#pragma once

#include "core/engine/engine.h"

// Results of BuildRootMoves.
enum RootMovesResult : i32 {
    RootPositionIllegal = 0,  // the side not to move is in check; the root list is left as it was
    RootCheckmate = 1,        // no legal move, in check
    RootStalemate = 2,        // no legal move, not in check
    RootMovesFound = 3,       // at least one legal move
};

// Book and hint moves are played up to this move number (game ply / 2) of either side.
constexpr i32 LastBookMoveIndex = 20;
// A book move whose weight is below this percentage of the total is never drawn.
constexpr i32 MinBookShare = 5;

// Fills the root list with the legal moves of the game position (captures first, then quiet
// moves; the evasions in check) and gives each its book weight: the book count of the position
// after it when that count reaches MinBookCount, 0 when it does not or when the hints exclude the
// move. The game position is restored. Counts one node per move tried.
i32 BuildRootMoves(CEngine& engine);

// The hint move of the game position, or a book move drawn with platform::Random15 in proportion
// to the book weights, or 0 when neither has a say. A book move leaves the root list cut to the
// drawn candidates, sorted by weight. Writes the "Book moves:" line: to standard output when post
// is on (behind "0 0 0 0 " in protocol mode), to the log always, and as a tell in ics mode.
CMove ProbeBook(CEngine& engine);

// Orders the root list by rootScores, highest first; equal scores keep their order.
void SortRootMoves(CEngine& engine);

// Moves the root entry at `from` to index `to` (to < from), shifting those between up by one; the
// move, its node count and its score travel together.
void MoveEntryForward(CEngine& engine, int from, int to);
