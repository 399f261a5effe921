// Shared helpers of the unit tests.
#pragma once

#include <memory>
#include <string>

#include "core/fen.h"
#include "core/position.h"

// Builds the lookup tables once for the whole test program.
void EnsureTables();

// A position read from FEN; the test fails when the text is refused.
std::unique_ptr<CPosition> PositionFromFen(const std::string& fen);

// The square named like "e4".
int SquareFromName(const char* name);
