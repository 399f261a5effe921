// The console command "test_epd": runs a suite of test positions in EPD form. Each line is set up,
// searched for a fixed time and judged by the engine's move against the moves it lists: a "bm"
// line is solved when the engine plays one of its best moves, an "am" line when it avoids all the
// moves to avoid. Every line is echoed, followed by "Success", "Failure" or "Wrong: " and the line;
// the suite ends with the lines "Solved: " and "Unsolved: " and their counts.
//
// A line:  2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - bm Qg6; id "WAC.001";
// The position part (placement, side to move, castling, en passant) ends at the first " bm" or,
// when there is none, at the first " am"; the moves part is all of the rest. The engine's move in
// SAN without the check sign, behind one blank, counts as listed when it occurs anywhere in the
// moves part ("Qxf7+" lists Qxf7; so does an id string that holds " Qxf7").
#pragma once

#include "frontend/game.h"
#include "platform/cstring.h"

// The opcodes that end the position part, in the order they are looked for.
inline constexpr const char* EpdBestMoves = " bm";
inline constexpr const char* EpdAvoidMoves = " am";

// The command. A line without an opcode, with fewer than four words before it, with a position
// the FEN reader refuses, or with no legal move (mate, stalemate) is answered with "Wrong: " and
// the line; it is neither searched nor counted, and the game is left as it was. Every other line
// is set up through setboard's own handler (so the game ends at the last position set up, and Play
// becomes Force), waits pauseMs milliseconds and is searched for msPerPosition milliseconds (both
// not negative: TextToMilliseconds), without the extra time of a falling score. An analysis ends
// (Force) when the suite starts. A file that cannot be read gives only the two count lines. A line
// longer than MaxTextLineLength ends the suite: the lines before it are run, and "Line <n> of
// <file> is longer than 9999 characters: it and the lines after it were not read." comes before
// the counts.
void TestEpd(CGame& game, const CString& epdFile, i32 msPerPosition, i32 pauseMs);
