// The commands that set up, show or take back the game's position and those that answer protocol
// requests ("new", "setboard", "undo", "remove", "display", "otim", "ping", "protover").
#pragma once

#include "frontend/game.h"

// "new", "result" and the end of the game object's construction: the initial position, Force
// becomes Play, the engine plays Black, the clocks and the ponder record start afresh and the
// search tables are emptied.
void NewGame(CGame& game);

// The reset of "new" and "setboard": the transposition table and the pawn hash emptied with their
// counters and age, the history and killer tables zeroed, the evaluation margins back to 100.
void FullTableReset();

// The board (turned when the engine plays White), the setboard line, the hash key and the static
// evaluation: on standard output in console mode, always in the log.
void ShowPosition(CGame& game);
// The position's "setboard" line, on standard output in console mode, always logged.
void ShowSetboardLine(CGame& game);
