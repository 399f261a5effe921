// The console command "save_game": the game as a PGN file, the tag pairs and the moves in SAN,
// numbered, in lines of about 75 characters, ended by the result marker "*". The game itself is not
// changed.
#pragma once

#include "frontend/game.h"
#include "platform/cstring.h"

// The opponent's name in the tags; the engine's is ProgramName.
inline constexpr const char* OpponentName = "NN";

// A line of moves is written as soon as it holds more than this many characters.
constexpr int PgnLineLength = 74;

// PGN's result of a game without a recorded result: the Result tag's value and the last token of the
// movetext, which ends the game for PGN readers.
inline constexpr const char* UnknownResult = "*";

// Writes the file, creating or truncating it, and reports "The PGN file has been created.", or
// "Error while creating the file " with the name and "." when it cannot be created or written.
// The moves are replayed from the initial position, or from the position of the last setboard
// (then with the SetUp and FEN tags and the numbering of that position). A move that is not a legal
// move of the replayed position (the side to move changed by "white" or "black" in mid-game)
// writes no file: "Wrong move: " and the move in coordinates.
void SaveGamePgn(CGame& game, const CString& fileName);
