// The console commands that build the opening book from a text file of games, one game a line:
// "create_opening_book" reads SAN tokens separated by blanks (Nf3, exd5, O-O, e8=Q; no check
// signs), "create_opening_book_old" reads four-character coordinate moves written together
// (e2e4e7e5g1f3). Both replay each game from the initial position on the game's position, count
// the games that reach each position in their first MaxBookPlies plies, keep the positions that
// reached MinBookCount, sort them by key and save them as the book file; the new book replaces the
// one in memory, so the engine plays from it at once.
#pragma once

#include "frontend/game.h"
#include "platform/cstring.h"

// Plies counted per game: the opening, not the middle game.
constexpr int MaxBookPlies = 40;

// Characters of one move in the coordinate format: from-square and to-square, no promotion piece.
constexpr int CoordinateMoveLength = 4;

// Both builders: a games file that cannot be read (missing, a directory, a failed read) gives the
// line "Cannot read the games file: " and the name, and the book in memory and on disk stays as it
// was, and so does the game. So does a file with a line longer than MaxTextLineLength, with the
// line "Line <n> of <games> is longer than 9999 characters: the book was not changed.". A file
// read whole, even an empty one, replaces the book.

// A game's line stops at a word that is no legal move of its position, with the line of the words
// played and "WRONG MOVE: " and the word on standard output and in the log.
void CreateOpeningBook(CGame& game, const CString& gamesFile, const CString& bookFile);

// A game's line stops at a group that names no square pair or no legal move of its position: the
// whole line goes to standard output and the log.
void CreateOpeningBookOld(CGame& game, const CString& gamesFile, const CString& bookFile);
