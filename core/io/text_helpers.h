// Text and file helpers on CString and CStringArray: reading text files, splitting command lines,
// formatting numbers. They keep no state, report nothing (a failure shows only in the result) and
// may be called from either thread.
#pragma once

#include <cstdio>

#include "core/types.h"
#include "platform/cstring.h"

// A line of a text file holds at most this many characters; a longer one ends the reading.
constexpr int MaxTextLineLength = 9999;

// Writes the text's bytes to the open file as they are, with no line end added. A failed write
// shows in the stream's error state.
void WriteText(std::FILE* file, const CString& text);

// True when the file can be opened for reading.
bool FileExists(const CString& fileName);

// What ReadTextLines came to. The callers tell the user when that matters: a file cut at a long
// line is not the file the user wrote.
struct CTextLinesRead {
    // False when the file could not be read (missing, a directory, a read that fails on the way);
    // then nothing was appended.
    bool readable = false;
    // The line of the file, counted from 1 with the empty lines, that was longer than
    // MaxTextLineLength and ended the reading; 0 when every line was read.
    i32 longLine = 0;
};

// Appends the non-empty lines of a text file (LF or CRLF line ends, a last line without a line
// end kept) to `lines`, which is not cleared. The first line longer than MaxTextLineLength ends the
// reading: neither it nor any later line is appended, and its number is returned.
CTextLinesRead ReadTextLines(const CString& fileName, CStringArray& lines);

// "Line <n> of <file> is longer than 9999 characters": the start of the line by which a caller
// tells that the reading stopped there; the caller adds what that meant for its work.
CString LongLineText(const CString& fileName, i32 lineNumber);

// Left = the text before the first `separator`, right = the text after it. Without the separator
// the left part is empty and the right part is the whole text. The text is taken by value, so it
// may be one of the outputs.
void SplitAtChar(CString text, CString& left, CString& right, char separator);
void SplitAtText(CString text, CString& left, CString& right, CString separator);

// Appends the pieces between blanks (code 32 only). Every blank separates, so two blanks in a row
// give an empty word; an empty text gives one empty word. `words` is not cleared.
void SplitWords(CString text, CStringArray& words);

// The value of an environment variable; the empty text when it is unset.
CString GetEnvironmentText(const CString& name);

// The directory for temporary files, ending in "/": TEMP, else TMPDIR, else /tmp (an empty variable
// counts as unset). Shared with other users: callers make a private directory inside it.
CString TempDirectory();

// Today's local date as the PGN Date tag writes it: "2024.03.07".
CString TodayPgnDate();

CString IntToText(i32 value);
// A decimal number as atoi reads it: leading white space skipped, an optional sign, the digits up
// to the first other character; no digit reads as 0. Values beyond the i32 range read as the
// nearest i32 instead of overflowing.
i32 TextToInt(const CString& text);
// A time in milliseconds as a command gives it: TextToInt, with a negative number read as no time at
// all, since a wait or a search cannot last less.
i32 TextToMilliseconds(const CString& text);
// Unsigned, so a hash key with its top bit set never prints as a negative number.
CString Int64ToText(u64 value);
// Two decimals, right-aligned in 10 characters; ten stars when the text does not fit.
CString FormatNumber10(double value);
// "+" for a positive value, empty otherwise (a negative value brings its own minus sign).
CString SignPrefix(i32 value);
// Without leading blanks (code 32 only; tabs stay).
CString TrimLeadingBlanks(const CString& text);
