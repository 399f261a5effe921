// A retrograde solver of the three-piece classes in which White holds one piece besides the kings
// (kqk, krk, kpk; kbk and knk hold draws only), and the table files it writes through the index
// calculators: the tablebase tests' own data, made without fetching anything.
//
// Table bytes, from the side to move's point of view: a win in n moves (it mates with its n-th move)
// 127 - n; a loss in n moves (it is mated after n moves of its own, 0 when it is mated now) n - 126;
// a draw 0; an illegal position, or an index that no position has, 127.
#pragma once

#include <string>
#include <vector>

#include <cstdint>

#include "core/types.h"

using i8 = std::int8_t;

// Class ids the solver handles.
constexpr int SolverKpk = 1;
constexpr int SolverKnk = 2;
constexpr int SolverKbk = 3;
constexpr int SolverKrk = 4;
constexpr int SolverKqk = 5;

// The byte of a position of class `id` with the class's piece White's: side 0 White to move, 1 Black.
// Solved once per process.
i8 SolvedByte(int id, int side, int whiteKing, int blackKing, int pieceSquare);

// The longest win of the class side, in moves (the largest n of its wins).
int LongestSolvedWin(int id, int side);

// The class side's table: every legal position's byte at the index its calculator gives, 127 where no
// position is, the trailing 127s dropped. `conflicts` counts the indices that two positions with
// different bytes share (none when the calculator folds only equivalent positions).
std::vector<u8> SolvedTable(int id, int side, int* conflicts = nullptr);

// The file names of a class side's table: plain ("kqk.nbw", "kqk.nbb") or compressed under one of
// the three spellings registration looks for ("kqk.nbw.emd", "kqk_nbw.emd", "kqknbw.emd").
enum class CTableSpelling { Plain, DotEmd, UnderscoreEmd, BareEmd };
std::string SolvedTableFileName(int id, int side, CTableSpelling spelling);

// Writes the tables of the class's two sides into `directory` under that spelling.
void WriteSolvedTables(const std::string& directory, int id, CTableSpelling spelling);

// A table byte in the value scale of the block cache (what ReadTablebaseValue returns for it).
i32 TableByteValue(i8 b);
