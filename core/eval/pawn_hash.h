// CPawnHash: the cache of the pawn-structure score and the passed-pawn sets, keyed by the pawn key.
#pragma once

#include "core/types.h"

struct CPawnHashEntry {
    u64 pawnKey;
    u64 passed;  // passed pawns of both colours when stored
    std::int16_t score;  // pawn-structure score, White's point of view
    u8 valid;  // 1 once stored
};

class CPawnHash {
public:
    i32 count = 0;  // 2^k - 1 once allocated; 0 while there is no table
    CPawnHashEntry* entries = nullptr;
    i32 probes = 0;  // saturates at 2,147,483,647
    i32 hits = 0;

    // The load state: no table, every field zero (what InitPawnHash leaves).
    constexpr CPawnHash() = default;
    ~CPawnHash();
    CPawnHash(const CPawnHash&) = delete;
    CPawnHash& operator=(const CPawnHash&) = delete;

    // A table of `entryCount` zeroed entries (at least 1), the counters zero. Start-up sizing calls
    // it with HashEntryCount(max_pawns_size, PawnHashEntryBytes).
    void Allocate(i32 entryCount);
    // Every entry and both counters back to zero.
    void Clear();
    // The entry a pawn key maps to: the key modulo the count, never a mask.
    CPawnHashEntry& EntryFor(u64 pawnKey) { return entries[pawnKey % static_cast<u64>(count)]; }
};

extern CPawnHash PawnHash;

// Releases the table and zeroes the holder.
void InitPawnHash();
