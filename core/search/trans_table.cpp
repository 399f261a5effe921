#include "core/search/trans_table.h"

#include <algorithm>
#include <cstring>

#include "core/board/attacks.h"
#include "core/board/makemove.h"
#include "core/board/movegen.h"
#include "core/eval/evaluate.h"
#include "core/search/move_order.h"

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
    primaryCount = secondaryCount = 0;
    primary.reset(new CTransEntry[static_cast<std::size_t>(n)]());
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

i32 CTransTable::Probe(u64 key)
{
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

void CTransTable::SeedPrincipalVariation(CPosition& position)
{
    // 1. Nothing to seed.
    const int length = LastPrincipalVariation.GetSize();
    if (length == 0)
        return;

    // 2. After the engine's own move the variation still begins with that move: skip it.
    bool inCheck = InCheck(position);
    const int start = IsMovePlausible(position, LastPrincipalVariation[0], inCheck) ? 0 : 1;

    // 3. Store each move under the key of the position it is played in, as an exact depth-0
    // result, so that the new search tries the old line first. The walk stays within the search
    // plies and the history.
    CMove made[MaxSearchPly];
    u32 keptFlags[MaxSearchPly];
    CMove evasions[MaxMoves];
    int count = 0;
    for (int i = start; i < length && count < MaxSearchPly && position.ply + 1 < HistorySize; ++i) {
        const CMove move = LastPrincipalVariation[i];
        if (!IsMovePlausible(position, move, inCheck))
            break;
        const bool singleReply = inCheck && GenerateEvasions(position, evasions) == 1;
        const i32 score = Evaluate(position, -30000, 30000, -1);
        Store(position.hashKey, move, static_cast<std::int16_t>(score), 0, BoundExact, singleReply);
        keptFlags[count] = MakeMove(position, move);
        made[count++] = move;
        inCheck = InCheck(position);
    }

    // 4. Back to the position handed in.
    while (count > 0) {
        --count;
        UnmakeMove(position, made[count], keptFlags[count]);
    }
}

void ResetSearchTables(CPosition& position, bool seed)
{
    // 1. A new search: ageing replaces clearing, so older entries stay readable but lose every
    // replacement contest and cut nothing off.
    TransTable.age = (TransTable.age + 1) % AgeCount;
    TransTable.probes = TransTable.hits = 0;
    // 2. The last principal variation is searched first again.
    if (seed)
        TransTable.SeedPrincipalVariation(position);
    // 3. The counters report the search alone.
    TransTable.probes = TransTable.hits = 0;
    // 4-6. No pawn entry (not even seeding's), history, killer or margin carries over.
    ResetEvaluationTables();
    InitHistoryTables();
}
