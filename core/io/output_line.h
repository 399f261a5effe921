// Lines for the interface or the console user: each goes to standard output with a line end,
// flushed at once so that the interface sees it without delay, and to the log as an output line.
// Only the main thread writes standard output.
#pragma once

#include "platform/cstring.h"

// Writes the text and a line end to standard output (when `toStandardOutput` is set; lines meant
// for the console only pass whether the console mode is on) and always logs it with kind O.
void PrintLine(const CString& text, bool toStandardOutput = true);

// Writes the text to standard output exactly as it is (no line end added), flushed, and logs
// nothing: the progress dots and alignment blanks of the console, and the lines whose screen form
// differs from their logged form.
void PrintText(const CString& text);

// Writes the text and a line end to standard output only: lines for the person at the console that
// the log does not keep.
void PrintUnloggedLine(const CString& text);
