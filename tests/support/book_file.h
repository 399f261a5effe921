// What a book built from a list of games must hold, worked out independently of the builders:
// the games replayed move by move, every position after a move counted, the counts below the book
// threshold dropped, the keys in ascending order, and the entries written in the file format.
#pragma once

#include <string>
#include <vector>

#include "core/types.h"

struct BookFileEntry {
    u64 key;
    i32 count;
};

// Each game is its moves in coordinates separated by blanks ("e2e4 e7e5 g1f3"); only the first
// `maxPlies` count. The test fails at a move that is not legal.
std::string ExpectedBookBytes(const std::vector<std::string>& games, int maxPlies);

// The entries of a book file; the test fails when the bytes are not 4 + 16 × the count, or a
// padding byte is not zero.
std::vector<BookFileEntry> BookFileEntries(const std::string& bytes);

// A game's coordinate moves written together, as a line of the coordinate games file: "e2e4 e7e5"
// gives "e2e4e7e5".
std::string CoordinateLine(const std::string& moves);
