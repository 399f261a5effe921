// The three text passes of the "annotate" command, which reduce a PGN file to one line of SAN move
// tokens per game: pass 1 splits move numbers from their moves, pass 2 drops tag pairs, comments,
// variations, numeric annotation glyphs and the check, mate and result signs, pass 3 keeps the
// tokens that begin with a letter and starts a new line at every game's "1.". Each pass exists for
// files (what the command runs) and for texts (the same code on a string).
#pragma once

#include <istream>

#include "platform/cstring.h"

// Pass 2 ends its output line at the first blank after this many characters.
constexpr int PassLineLength = 60;

// What a pass on files came to: done, or stopped at an input that could not be read (missing, a
// directory, a read that failed on the way) or an output that could not be written.
enum class PassOutcome { Done, CannotRead, CannotWrite };

// Each reads `inFile` and creates or truncates `outFile`; an input that cannot be opened leaves the
// output empty, so that no earlier run's text is taken for this one.
PassOutcome AnnotatePass1(const CString& inFile, const CString& outFile);
PassOutcome AnnotatePass2(const CString& inFile, const CString& outFile);
PassOutcome AnnotatePass3(const CString& inFile, const CString& outFile);

// Pass 1: every "." gets a blank after it, so "12.Nf3" becomes "12. Nf3".
CString AnnotatePass1Text(const CString& text);
// Pass 2: the movetext outside tag pairs, comments and variations, tokens separated by single
// blanks, in lines of about PassLineLength characters. Brackets inside a quoted tag value (with
// its \" and \\ escapes) and parentheses and brackets inside a comment count for nothing: a tag
// [Event "Rapid (2"] or a comment {:(} must not swallow the moves after it.
CString AnnotatePass2Text(const CString& text);
// Pass 3: one line of the tokens that begin with a letter for each game.
CString AnnotatePass3Text(const CString& text);

// The characters up to the next blank or the end of the input, line ends skipped without ending the
// token (tokens continue across lines). Empty only at a blank or at the end of the input. Returns
// `token`.
CString& ReadToken(CString& token, std::istream& input);
