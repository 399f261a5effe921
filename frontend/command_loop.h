// The command loop: takes the queued lines one by one, decides from the first line between the
// protocol mode ("xboard") and the console mode, and runs each line through the command table
// until "quit".
#pragma once

#include "frontend/game.h"
#include "platform/cstring.h"

// A row's action; words[0] is the command word, every blank separates (empty words are kept).
// False when the handler refused the line (a move or a position that is not sound) and changed
// nothing.
using CommandHandler = bool (*)(CGame& game, const CStringArray& words);

struct CCommandRow {
    const char* word;        // nullptr: the row of a bare coordinate move (LooksLikeMove)
    i32 minWords;            // the line's word count must lie in minWords..maxWords
    i32 maxWords;            // AnyWordCount: no upper bound
    CommandHandler handler;
};

constexpr i32 AnyWordCount = -1;

// Runs until the line "quit" is taken; returns at the first one.
void CommandLoop(CGame& game);

enum class CommandOutcome {
    Done,     // a row matched and its handler carried the line out
    Refused,  // a row matched and its handler refused the line
    NoRow,    // no row matched
};

// Runs the first row of the command table that matches the line. Prints nothing of its own.
CommandOutcome RunCommand(CGame& game, const CString& line);
