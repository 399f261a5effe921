// The game's position shown: the board, its setboard line, its hash key and its static evaluation.
#pragma once

#include "frontend/game.h"

// The board (turned when the engine plays White), the setboard line, the hash key and the static
// evaluation: on standard output in console mode, always in the log.
void ShowPosition(CGame& game);
// The position's "setboard" line, on standard output in console mode, always logged.
void ShowSetboardLine(CGame& game);

