// Shared helpers of the unit tests.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>

#include "core/board/fen.h"
#include "core/board/position.h"

// Builds the lookup tables once for the whole test program.
void EnsureTables();

// The initial position.
std::unique_ptr<CPosition> InitialPosition();

// A position read from FEN; the test fails when the text is refused.
std::unique_ptr<CPosition> PositionFromFen(const std::string& fen);

// The square named like "e4".
int SquareFromName(const char* name);
// The set of the named squares, as a bitboard.
u64 Squares(std::initializer_list<const char*> names);

// A move in coordinates, without any check of the position ("e2e4", "e7e8q").
std::string CoordinateText(CMove m);
// The moves of a list in coordinates, separated by blanks.
std::string MoveListText(const CMove* list, int count);

// The generated move (legal or not) of the position written in coordinates; the test fails when
// there is none.
CMove GeneratedMove(const CPosition& p, const char* text);

// The legal move of the position written in coordinates ("e2e4", "e7e8q"); 0 when there is none.
CMove LegalMove(CPosition& p, const char* text);

// Makes the moves of a blank-separated coordinate list; the test fails at an illegal one.
void PlayMoves(CPosition& p, const char* moves);
