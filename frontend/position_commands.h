// The commands that set up, show or take back the game's position and those that answer protocol
// requests ("new", "setboard", "undo", "remove", "display", "otim", "ping", "protover").
#pragma once

#include "frontend/game.h"
#include "platform/cstring.h"

// "new", "result" and the end of the game object's construction: the initial position, Force
// becomes Play, the engine plays Black, the clocks and the ponder record start afresh and the
// search tables are emptied. In Analyze the analysis starts again on the initial position.
void NewGame(CGame& game);

// "setboard": the position from the four FEN fields, read by the validated FEN reader. A refused
// text leaves the game as it was and is answered with "tellusererror Illegal position" in protocol
// mode or "Illegal position: " and the fields at the console. Accepted: Play becomes Force, the
// engine plays the side not to move, the prediction is dropped, the game starts from here (ply 0)
// and the search tables are emptied; in Analyze the analysis starts again.
void SetBoardFromFen(CGame& game, const CString& placement, const CString& side, const CString& castling,
                     const CString& enPassant);

// "remove": two plies back (those there are), mode and engine colour kept. "undo": one ply back;
// Play becomes Force and the engine changes sides, also when nothing was taken back. Both drop
// the prediction and stop a running search; in Analyze the analysis starts again.
void RemoveTwoPlies(CGame& game);
void UndoOnePly(CGame& game);

// The reset of "new" and "setboard": the transposition table and the pawn hash emptied with their
// counters and age, the history and killer tables zeroed, the evaluation margins back to 100.
void FullTableReset();

// The board (turned when the engine plays White), the setboard line, the hash key and the static
// evaluation: on standard output in console mode, always in the log.
void ShowPosition(CGame& game);
// The position's "setboard" line, on standard output in console mode, always logged.
void ShowSetboardLine(CGame& game);

// "otim" in centiseconds: the opponent's clock in seconds; at 1 centisecond or less, with
// claim_time_exceed on, the engine claims the win: "1-0 {Time exceeded}" or "0-1 {Time exceeded}".
void HandleOtim(CGame& game, i32 centiseconds);
// "pong " and the number.
void SendPong(i32 number);
// The seven feature lines that answer "protover 2", ending with "feature done=1".
void SendFeatures();
