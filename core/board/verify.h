// Consistency checks of positions, for tests and debug builds.
#pragma once

#include <string>

#include "core/board/position.h"

// Recomputes every incremental field from `board` and compares; on a mismatch returns false and
// names the field in `why`.
bool VerifyPosition(const CPosition& p, std::string* why = nullptr);

// Equal in every field but the evaluation scratch and the history above `ply`.
bool SamePosition(const CPosition& a, const CPosition& b, std::string* why = nullptr);
