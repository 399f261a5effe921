// The end of the game, tested at three points of the engine's turn: before it searches (mate or
// stalemate of the side to move), after the search (resignation) and after its move (mate,
// stalemate, threefold repetition, the fifty-move rule and insufficient material). A test that
// ends the game writes the result line in both modes and changes neither the mode nor the position.
#pragma once

#include "core/board/position.h"
#include "frontend/game.h"

// The opponent is short of time below this many seconds; the engine then plays on.
constexpr i32 ShortOfTimeSeconds = 60;

// Before the engine searches: true when it cannot move here. Mate and stalemate write their
// result line. A position whose side not to move is in check (reachable only through "white" or
// "black") is refused with "tellusererror Illegal position" in protocol mode and "Illegal
// position: " and its FEN at the console: no search, no move. Otherwise the engine's root list
// holds the legal moves.
bool CheckGameOverBeforeMove(CGame& game);

// After a search: true when the side to move, for which the engine searched, resigns (the line
// is written): its score is below GiveUpMargin and the opponent is not short of time.
bool CheckResign(CGame& game);

// After the engine's move: true when it ended the game (the line is written).
bool CheckGameOverAfterMove(CGame& game);

// The draw rules on the history since the start or the last setboard.
// The position stands for the third time, counting back over reversible moves only.
bool IsThreefoldRepetition(const CPosition& position);
// The last 100 plies hold no pawn move and no capture.
bool IsFiftyMoveDraw(const CPosition& position);
// Bare kings, or a lone knight or bishop beside them.
bool IsInsufficientMaterial(const CPosition& position);
