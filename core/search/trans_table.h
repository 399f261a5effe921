// The transposition table: two tiers of 16-byte entries indexed by the position key modulo their
// entry counts, the last principal variation that seeds it, and the reset before each search.
#pragma once

#include <memory>

#include "core/board/position.h"
#include "platform/carray.h"

// Bits 0-1 of CTransEntry::flags.
constexpr u8 BoundEmpty = 0;
constexpr u8 BoundExact = 1;
constexpr u8 BoundLower = 2;  // failed high: score >= beta
constexpr u8 BoundUpper = 3;  // failed low: score <= alpha
constexpr u8 BoundMask = 3;
// Bit 2: in check with exactly one generated evasion. Bits 3-6: the age of the writing search.
constexpr u8 SingleReplyFlag = 4;
constexpr int AgeShift = 3;
constexpr u32 AgeCount = 16;

struct CTransEntry {
    u64 key;
    CMove move;
    std::int16_t score;
    std::int8_t depth;  // remaining plies, never negative
    u8 flags;

    u8 Bound() const { return flags & BoundMask; }
    bool SingleReply() const { return (flags & SingleReplyFlag) != 0; }
    u32 Age() const { return static_cast<u32>(flags >> AgeShift); }
};
static_assert(sizeof(CTransEntry) == 16, "entries are 16 bytes on both targets");

constexpr i32 CounterLimit = 2147483647;

class CTransTable {
public:
    // n primary and 2n - 1 secondary entries, all empty. Throws std::bad_alloc when memory is short.
    void Allocate(i32 n);
    // Both tables to zeros, age and counters to 0 ("new", "setboard").
    void Clear();

    void Store(u64 key, CMove move, std::int16_t score, std::int8_t depth, u8 bound, bool singleReply);
    // The index of the occupied entry holding `key` (primary i, or primaryCount + secondary j), or
    // -1. Counts the probe and the hit.
    i32 Probe(u64 key);
    // The entry a probe index names.
    const CTransEntry& Entry(i32 index) const
    {
        return index < primaryCount ? primary[index] : secondary[index - primaryCount];
    }
    i32 Score(i32 index) const { return Entry(index).score; }
    // Starts loading both slots of `key` into the cache, for a probe that comes a little later.
    void Prefetch(u64 key) const
    {
        __builtin_prefetch(&primary[key % static_cast<u64>(primaryCount)]);
        __builtin_prefetch(&secondary[key % static_cast<u64>(secondaryCount)]);
    }

    // Stores the moves of LastPrincipalVariation along `position`, which is left unchanged.
    void SeedPrincipalVariation(CPosition& position);

    i32 primaryCount = 0;
    i32 secondaryCount = 0;
    std::unique_ptr<CTransEntry[]> primary;
    std::unique_ptr<CTransEntry[]> secondary;
    u32 age = 0;
    i32 probes = 0;  // saturates at CounterLimit
    i32 hits = 0;    // counted only while probes is below CounterLimit
};

extern CTransTable TransTable;
// Set-up of the global table at load: no tables, age and counters 0.
void InitTransTable();

// The moves of the last principal variation, written by the thinking output.
extern CArray<CMove, CMove> LastPrincipalVariation;

// Following the table's moves from `entryIndex` (-1 for none) runs into a repetition. The walk
// stops at the first irreversible or implausible move and where the history has no room left (then
// false); the position is restored before it returns.
bool HashLineRepeats(CPosition& position, i32 entryIndex);

// Ages the table, seeds it with the last principal variation when `seed` is set, and clears the
// pawn hash, the history and killer tables and the evaluation margins.
void ResetSearchTables(CPosition& position, bool seed);
