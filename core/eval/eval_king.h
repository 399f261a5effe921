// Evaluation of the opening development and of king safety, White's point of view.
#pragma once

#include "core/board/position.h"

// Undeveloped minors, early queen, blocked centre bishops, a rook shut in by its own king.
i32 EvalDevelopment(const CPosition& p);

// Open files before the king, pawn cover, attacks on the squares next to the king, shelter.
i32 EvalKingSafety(const CPosition& p);

// Attacks on the squares next to the White (Black) king that the defence does not cover.
i32 KingZonePressureWhite(const CPosition& p);
i32 KingZonePressureBlack(const CPosition& p);
