// A fixed-depth search from a root position for the tests and the benchmark, made the way the root
// iteration makes it: each legal root move is made, the position after it is copied into a search
// position and searched at ply 0, with the root window fully open.
#pragma once

#include "core/search/search_position.h"

struct CFixedSearchResult {
    CMove bestMove = 0;  // 0 when the root has no legal move
    i32 score = 0;       // of the best root move, for the side to move at the root
    u64 nodes = 0;       // root moves made and every node below them
    bool restored = true;  // every searched position came back as it was handed in
};

// The benchmark's and the signature's table sizes: the program's default pawn hash and a 16 MB
// transposition table. The pawn hash keeps a structure score from the position that stored it, so
// its size, like the table's, changes the search: both are fixed wherever node counts are compared.
constexpr i32 BenchTableMegabytes = 16;

// Lookup tables, and a transposition table and a pawn hash of `megabytes` each, at the program's
// fixed bytes per entry (the same entry counts on both targets); reallocated only when the size
// changes.
void EnsureSearchTables(i32 megabytes);

// The state of a new game: an empty transposition table, no history or killers, fresh evaluation
// margins and an empty pawn hash.
void ClearSearchTables();

// From empty tables (allocated by EnsureSearchTables beforehand), iterations 0 to depth - 1; iteration k searches each root move to k plies
// below it, the first iteration with the full window for every move (their scores order the root
// list), later ones by principal variation search with the best move of the last iteration first.
// The clock gets a budget that cannot run out. A root move that repeats a position is left to
// Search, which scores it 0. Without a legal root move: best move 0, score 0 when stalemated, the
// mate score one ply above ply 0 when mated. With `verify` set, every searched position is compared
// with its copy from before the search.
CFixedSearchResult SearchFixedDepth(CPosition& position, int depth, bool verify = false);
