// The command loop: takes the queued lines one by one, decides from the first line between the
// protocol mode ("xboard") and the console mode, and runs each line through the command table
// until "quit".
#pragma once

#include "frontend/game.h"
#include "platform/cstring.h"

// A row's action; words[0] is the command word, every blank separates (empty words are kept).
using CommandHandler = void (*)(CGame& game, const CStringArray& words);

struct CCommandRow {
    const char* word;        // nullptr: the row of a bare coordinate move (LooksLikeMove)
    i32 minWords;            // the line's word count must lie in minWords..maxWords
    i32 maxWords;            // AnyWordCount: no upper bound
    CommandHandler handler;
};

constexpr i32 AnyWordCount = -1;

// Runs until the line "quit" is taken; returns at the first one.
void CommandLoop(CGame& game);

// Runs the first row of the command table that matches the line; false when none matches. Prints
// nothing of its own.
bool RunCommand(CGame& game, const CString& line);
