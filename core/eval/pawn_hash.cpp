/*
 * Manages the memory of the global pawn hash: Allocate swaps in a zeroed table, Clear zeroes it in
 * place, and InitPawnHash frees it.
 */
#include "core/eval/pawn_hash.h"

#include <cstring>

CPawnHash PawnHash;

CPawnHash::~CPawnHash()
{
    delete[] entries;
}

void CPawnHash::Allocate(i32 entryCount)
{
    if (entryCount < 1)
        entryCount = 1;
    // Built first, so a failing allocation leaves the old table and count untouched.
    CPawnHashEntry* table = new CPawnHashEntry[entryCount]();
    delete[] entries;
    entries = table;
    count = entryCount;
    probes = hits = 0;
}

void CPawnHash::Clear()
{
    if (entries)
        std::memset(static_cast<void*>(entries), 0, sizeof(CPawnHashEntry) * static_cast<std::size_t>(count));
    probes = hits = 0;
}

void InitPawnHash()
{
    delete[] PawnHash.entries;
    PawnHash.entries = nullptr;
    PawnHash.count = 0;
    PawnHash.probes = PawnHash.hits = 0;
}
