// Move text: CMove to coordinate text (what the protocol carries both ways) and to SAN (every line
// for people), and squares back to a CMove. SAN is never parsed: readers of SAN compare a token
// with MoveToSan, without the check sign, of every generated move.
#pragma once

#include "core/board/move.h"
#include "core/board/position.h"
#include "platform/cstring.h"

// N, B, R, Q, K for types 2..6; "?" for anything else, the pawn included.
char PieceLetter(u32 type);
// "e4" for square 28.
CString SquareName(int square);
// Square 28 for the letters 'e' and '4'; -1 unless the file is 'a' to 'h' and the rank '1' to '8'.
int SquareFromText(char file, char rank);
CString CharToText(char c);

// The move word for the squares and promotion type (0 or 2..5) in this position, or 0 when no
// valid word results: a square outside 0..63, an empty from-square without a promotion type, a
// pawn reaching the first or last rank without a promotion type, an unknown promotion type. Reads
// board and whiteToMove only; the rules of movement and the castling and en-passant rights are left
// to IsMovePlausible.
CMove MoveFromSquares(int from, int to, int promotion, const CPosition& p);

// The move word for coordinate text ("e2e4", "e7e8q", castling as the king's move) in this
// position, or 0 when the text is shorter than four characters, names a square off the board or
// gives no move word (MoveFromSquares). A promotion letter (n, b, r, q) counts only in a text of
// exactly five characters. Whether the move is legal is left to the caller.
CMove MoveFromCoordinates(const CString& text, const CPosition& p);

// "e2e4", "e7e8q", castling as the king's move "e1g1", the zero move "a1a1".
CString MoveToCoordinates(CMove move);

// SAN of a move of the side to move: "O-O", "exd8=Q", "Nbd2", "R1a3", "Qh4e1". With `checkSign`
// set the move is made and taken back to append "+" when it gives check (mate included; "#" is
// never written); the position is the same afterwards.
CString MoveToSan(CMove move, CPosition& p, bool checkSign);

// The square of the one other piece of this type of the side to move that reaches `to` (pins not
// considered), -1 when there is none, minus their number when there are two or more.
int OtherAttackerOfSquare(const CPosition& p, int type, int from, int to);

// True when a pin to its king forbids the piece on `square` to move to `target`: it is pinned and
// the target lies off the line through the king and the piece.
bool PinForbidsMove(const CPosition& p, int square, int target);
