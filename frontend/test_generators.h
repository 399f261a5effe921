// The console command "test_generators": times ten million generations of the captures and quiet
// moves of the game's position. The position is not changed; the history and killer tables are
// left empty.
#pragma once

#include "frontend/game.h"

// Generations timed, each of the captures and then of the quiet moves.
constexpr i32 GeneratorTestRuns = 10000000;

// The position the timings are usually quoted for, printed for the person at the console to set
// up; the test itself times the position in play.
inline constexpr const char* FamousTestPosition =
    "setboard 2r1r1k1/3n1p2/p4q1p/3P1bp1/Np6/1P1n2P1/P2Q1PBP/1N1R1RK1 w - - 0 1";

// `runs` is GeneratorTestRuns for the command; tests time fewer.
void TestGenerators(CGame& game, i32 runs = GeneratorTestRuns);
