// Making and taking back whole moves, null moves, and the repetition test.
#pragma once

#include "core/board/position.h"

// Makes `move` for the side to move and returns the flags word from before it. Nothing is tested:
// the caller passes a generated or checked move and tests OpponentInCheck afterwards.
u32 MakeMove(CPosition& p, CMove move);
// Takes back `move`, the last move made, with the word MakeMove returned for it.
void UnmakeMove(CPosition& p, CMove move, u32 oldFlags);

u32 MakeNullMove(CPosition& p);
void UnmakeNullMove(CPosition& p, u32 oldFlags);

// The current position already occurred within the reversible tail of the history.
bool IsRepetition(const CPosition& p);
