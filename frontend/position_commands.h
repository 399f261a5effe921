// The commands that set up, play or take back the game's position and those that answer protocol
// requests ("new", "setboard", the user's moves, "undo", "remove", "otim", "ping", "protover").
#pragma once

#include "frontend/game.h"
#include "platform/cstring.h"

// "new" and "result": ResetGame, then in Analyze the analysis starts again on the initial position.
void NewGame(CGame& game);

// "setboard": the position from the four FEN fields, read by the validated FEN reader. A refused
// text leaves the game as it was, is answered with "Illegal position: " and the four fields (behind
// "tellusererror " in protocol mode), and gives false. Accepted: Play becomes Force, the engine
// plays the side not to move, the prediction is dropped, the game starts from here (ply 0) and the
// search tables are emptied; in Analyze the analysis starts again.
bool SetBoardFromFen(CGame& game, const CString& placement, const CString& side, const CString& castling,
                     const CString& enPassant);

// "remove": two plies back (those there are), mode and engine colour kept. "undo": one ply back;
// Play becomes Force and the engine changes sides, also when nothing was taken back. Both drop
// the prediction and stop a running search; in Analyze the analysis starts again.
void RemoveTwoPlies(CGame& game);
void UndoOnePly(CGame& game);

// "otim" in centiseconds: the opponent's clock in seconds; at 1 centisecond or less, with
// claim_time_exceed on, the engine claims the win: "1-0 {Time exceeded}" or "0-1 {Time exceeded}".
void HandleOtim(CGame& game, i32 centiseconds);
// "pong " and the number.
void SendPong(i32 number);
// The seven feature lines that answer "protover 2", ending with "feature done=1".
void SendFeatures();

// The user's move: made when it is one of the legal moves of the position and the history has
// room, and the position shown; then, in Play, the engine's answer (a ponder hit when the text is
// that of the predicted reply) and, in Analyze, a new analysis. Otherwise "Bad move: " and the
// text, in both modes, and false.
bool HandleUserMove(CGame& game, const CString& text);
