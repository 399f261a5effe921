// Decode tables for the canonical prefix codes of compressed tablebase files.
//
// A table is a first level of 2^firstBits entries, indexed by the next firstBits bits of the
// stream, followed by the tree entries of the longer codes:
// - a first-level entry >= 0 is symbol * 32 + code length (drop that many bits);
// - an entry < 0 names the pair of entries at its negated index: drop the bits read so far, then
//   take entry = table[-entry + next bit] one bit at a time until it is >= 0;
// - a tree entry >= 0 is the symbol itself.
#pragma once

#include "core/types.h"

using i16 = std::int16_t;

constexpr int MaxCodeLength = 31;

// Builds the table of `symbolCount` code lengths. Every length 0: each decode gives symbol 0 and
// reads no bits; exactly one length not 0: it must be 1, and each decode gives that symbol and
// reads no bits. Otherwise the lengths must form a complete prefix code, assigned canonically
// (shorter codes are numerically smaller, equal lengths go to the symbols in increasing order).
// False when the lengths are refused or the tree would not fit in `treeCapacity` entries; a table
// built with true has every entry it can reach filled, so a decode walk never leaves it.
bool BuildDecodeTable(const u8* lengths, int symbolCount, int firstBits, i16* table, int treeCapacity);
