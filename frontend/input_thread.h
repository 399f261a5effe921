// The reader thread: the only reader of standard input. For every line it logs the line, stops
// the running search or ponder search when the line calls for it, and queues the line for the
// command loop. It never runs a command and never touches the position.
#pragma once

#include <cstdio>

#include "platform/cstring.h"

// Characters kept of an input line; the rest of a longer line is read and discarded.
constexpr int MaxInputLineLength = 999;

// The thread's procedure, started by main with no argument; it returns after "quit" or at the
// end of standard input, which counts as "quit".
void InputThreadProc();

// The reader's work on any stream (the thread passes standard input).
void ReadInputLines(std::FILE* input);

// The reader's work on one line read: logs it, stops the search when the line calls for it (and
// replaces an empty line by the predicted reply) and tells whether the line is to be queued.
bool HandleInputLine(CString& line);

// A line that interrupts the search: a stop word ("?", "new", "force", "remove", "undo", "exit",
// a "result" or a "setboard" line) or a move (after "usermove" or bare, the predicted reply
// included). The reader thread counts it before it raises the stop and the command loop counts it
// off when it takes it: until then every search of the game stops at once and no ponder search
// starts, so that in a burst of lines only the last one's search runs.
bool IsInterruption(const CString& line);

// "?": a request to move now. It ends the engine's own search, not the ponder search that follows
// its move.
bool IsMoveNowRequest(const CString& line);

// A bare coordinate move: 4 or 5 characters, file and rank letters in range, a fifth character
// one of q, r, b, n. Lower case only.
bool LooksLikeMove(const CString& text);
