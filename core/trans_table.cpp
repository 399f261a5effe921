/*
 * Keeps search results in two tiers of entries indexed by key modulo their sizes: a primary table
 * of n entries and a secondary one of 2n - 1. Store decides which tier gets an entry and moves a
 * displaced primary entry into the secondary tier. Probe looks in the primary tier first and
 * returns one index that covers both tiers. HashLineRepeats follows stored moves from entry to
 * entry to see whether the line they form leads to a repetition.
 */
#include "core/trans_table.h"

#include <algorithm>
#include <cstring>

#include "core/attacks.h"
#include "core/makemove.h"
#include "core/move_order.h"
#include "core/movegen.h"

CTransTable TransTable;
CArray<CMove, CMove> LastPrincipalVariation;

void InitTransTable()
{
    TransTable.primary.reset();
    TransTable.secondary.reset();
    TransTable.primaryCount = TransTable.secondaryCount = 0;
    TransTable.age = 0;
    TransTable.probes = TransTable.hits = 0;
}

void CTransTable::Allocate(i32 n)
{
    // Both counts are divisors and 2n - 1 must stay an i32.
    n = std::clamp<i32>(n, 1, 1 << 30);
    primary.reset();
    secondary.reset();
    // The old tables are freed before the new ones are made, and the counts are zeroed in between:
    // if an allocation throws, the tables are null and the counts are 0.
    primaryCount = secondaryCount = 0;
    primary.reset(new CTransEntry[static_cast<std::size_t>(n)]());
    // The two sizes differ, so keys that share a primary slot mostly spread out: with n = 1000,
    // key 5000 uses primary slot 0 and secondary slot 5000 % 1999 = 1002.
    secondary.reset(new CTransEntry[static_cast<std::size_t>(2 * n - 1)]());
    primaryCount = n;
    secondaryCount = 2 * n - 1;
}

void CTransTable::Clear()
{
    if (primary)
        std::memset(primary.get(), 0, sizeof(CTransEntry) * static_cast<std::size_t>(primaryCount));
    if (secondary)
        std::memset(secondary.get(), 0, sizeof(CTransEntry) * static_cast<std::size_t>(secondaryCount));
    age = 0;
    probes = hits = 0;
}

void CTransTable::Store(u64 key, CMove move, std::int16_t score, std::int8_t depth, u8 bound, bool singleReply)
{
    const CTransEntry entry = {key, move, score, depth,
                               static_cast<u8>((bound & BoundMask) | (singleReply ? SingleReplyFlag : 0) |
                                               (age << AgeShift))};
    CTransEntry& slot = primary[key % static_cast<u64>(primaryCount)];

    // The primary tier keeps the deepest result of the current search, even for the same key.
    if (slot.Age() == age && depth < slot.depth) {
        secondary[key % static_cast<u64>(secondaryCount)] = entry;
        return;
    }
    // A different position is displaced into the secondary tier, unchanged.
    if (slot.Bound() != BoundEmpty && slot.key != key)
        secondary[slot.key % static_cast<u64>(secondaryCount)] = slot;
    slot = entry;
}

// Returns the primary slot, or primaryCount plus the secondary slot, or -1 when neither tier holds
// the key.
i32 CTransTable::Probe(u64 key)
{
    // Both counters stop growing at CounterLimit instead of overflowing.
    if (probes < CounterLimit)
        ++probes;
    const u64 p = key % static_cast<u64>(primaryCount);
    if (primary[p].Bound() != BoundEmpty && primary[p].key == key) {
        if (probes < CounterLimit)
            ++hits;
        return static_cast<i32>(p);
    }
    const u64 s = key % static_cast<u64>(secondaryCount);
    if (secondary[s].Bound() != BoundEmpty && secondary[s].key == key) {
        if (probes < CounterLimit)
            ++hits;
        return primaryCount + static_cast<i32>(s);
    }
    return -1;
}

// Makes the stored reversible, plausible moves one after another until one leads to a repetition,
// then unmakes them all; the position comes back unchanged.
bool HashLineRepeats(CPosition& position, i32 entryIndex)
{
    if (entryIndex == -1)
        return false;
    bool repeats = false;
    int made = 0;
    while (entryIndex != -1) {
        const CMove move = TransTable.Entry(entryIndex).move;
        if (!IsReversible(move) || !IsMovePlausible(position, move, InCheck(position)))
            break;
        // The table may hold a cycle that never repeats inside the reversible stretch: stop where
        // one more move would write past the history.
        if (position.ply + 1 >= HistorySize)
            break;
        MakeMove(position, move);
        ++made;
        if (IsRepetition(position)) {
            repeats = true;
            break;
        }
        entryIndex = TransTable.Probe(position.hashKey);
    }
    for (; made > 0; --made)
        UnmakeMove(position, position.moveHistory[position.ply - 1], position.flagsHistory[position.ply - 1]);
    return repeats;
}
