// What the solver says about a whole position: the byte of any position of its five classes in
// either colouring, and the score the probe and the search give a solved result.
#pragma once

#include <memory>
#include <string>

#include "core/board/position.h"
#include "tests/support/tablebase_solver.h"

// The five classes the solver makes (kpk, knk, kbk, krk, kqk).
inline constexpr int SolvedClassIds[] = {SolverKpk, SolverKnk, SolverKbk, SolverKrk, SolverKqk};

// The piece type of a solved class.
int SolvedClassPiece(int id);

// A position of a solved class as the solver numbers it (the lone piece White's; side 0: its side
// moves), or, reversed, the same with the colours exchanged and the board turned top to bottom.
std::unique_ptr<CPosition> SolvedClassPosition(int id, int side, int whiteKing, int blackKing, int square,
                                               bool reversed);

// The solver's byte of the position from its side to move's point of view (a win in n moves
// 127 - n, a loss in n moves n - 126, a draw 0, 127 illegal), whichever colour holds the lone piece;
// 0 for the bare kings; 127 for any other material.
i8 SolvedPositionByte(const CPosition& p);

// The moves to the mate of a won or lost byte (0: mated now).
int SolvedMoves(i8 b);

// The score of a solved byte as the probe gives it: a win in n moves 20032 - 2n, a loss in n moves
// 2n - 20032, a draw 0.
i32 SolvedScore(i8 b);

// Writes the tables of the five classes into `directory` (created when missing) under the spelling.
void WriteSolvedClasses(const std::string& directory, CTableSpelling spelling);

// The solved classes written plain into `directory`, registered and the cache laid out, and the
// search allowed to probe them (MaxTablebasePieces). Returns the largest piece count: 3.
i32 UseSolvedTablebases(const std::string& directory);
// Every registration forgotten and no probe allowed any more.
void StopUsingTablebases();

// Probes every `stride`-th legal position of a solved class (both sides to move, in the colouring
// given) and compares the score with the solver's.
struct CSolvedProbeTally {
    int positions = 0;
    int wrong = 0;
    std::string firstWrong;  // the first position the probe got wrong, with what it said
};
CSolvedProbeTally ProbeSolvedPositions(int id, bool reversed, int stride);

// Writes the solved classes plain and compressed below `directory`, registers each set and checks
// every `stride`-th position of every class in both colourings against the solver.
void ExpectSolvedClassesProbed(const std::string& directory, int stride);
