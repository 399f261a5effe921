#include "core/eval/eval_pawns.h"

#include <algorithm>
#include <climits>

#include "core/eval/eval_common.h"
#include "core/eval/pawn_hash.h"

namespace {

using namespace eval;

// By the number of own pawns on the file.
constexpr i32 DoubledPawnPenalty[8] = {0, 0, 5, 10, 20, 40, 80, 0};
// By relative rank.
constexpr i32 PassedRankBonus[8] = {0, 8, 16, 32, 60, 100, 160, 0};
// By the relative rank of the less advanced pawn of the pair.
constexpr i32 ConnectedPassedBonus[8] = {0, 0, 0, 12, 24, 48, 100, 0};
// By the pawn's moves to promote.
constexpr i32 UnstoppablePawnBonus[8] = {0, 500, 400, 300, 200, 100, 100, 0};
// By relative rank.
constexpr i32 KingEscortBonus[8] = {0, 0, 0, 0, 12, 60, 100, 0};

// Us's pawn structure from Us's point of view; collects Us's passed pawns.
template <int Us>
i32 PawnStructureSide(const CPosition& p, u64& passed)
{
    const u64 own = Pawns<Us>(p);
    const u64 enemy = Pawns<Them<Us>>(p);
    i32 s = 0;
    for (u64 set = own; set; set &= set - 1) {
        const int q = LowestBit(set);
        if (SideNeighbourMask[q] & own)
            s += 2;
        if (PawnsAttacking<Us>(p, q))
            s += 3;
        if (!(PassedPawnMask[Us][q] & enemy) && !(FrontSpan[Us][q] & own)) {
            passed |= SquareMask[q];
            // In the endgame a passed pawn is worth its run, whatever its shape.
            if (p.endgame == 1)
                continue;
        }
        if (!(AdjacentFilesMask[q] & own))
            s -= 20;
        else if (!(PassedOrSideMask[Them<Us>][q] & own) && (StopAttackMask[Us][q] & enemy) &&
                 !(FileMaskOfSquare[q] & enemy))
            s -= 20;
        s -= DoubledPawnPenalty[Clamped(PopCount(FileMaskOfSquare[q] & own), 8)];
    }
    return s;
}

// Us's passed-pawn bonuses from Us's point of view.
template <int Us>
i32 PassedPawnsSide(const CPosition& p)
{
    constexpr int them = Them<Us>;
    const u64 passed = Passed<Us>(p);
    const int ownKing = KingOf<Us>(p);
    i32 s = 0;
    for (u64 set = passed; set; set &= set - 1) {
        const int q = LowestBit(set);
        const int r = RelativeRank<Us>(q);
        s += PassedRankBonus[r];

        // Connected with a passed pawn on the next file to the right.
        if (FileOf(q) != 7) {
            const u64 partners = passed & FileMask[FileOf(q) + 1];
            if (partners) {
                const int partner = LowestBit(partners);
                const int m = std::min(r, RelativeRank<Us>(partner));
                s += ConnectedPassedBonus[m];
                if (m >= 5 && p.phase[them] < 9) {
                    const int aheadQ = SquareAhead<Us>(q);
                    const int aheadP = SquareAhead<Us>(partner);
                    const u64 fronts = (aheadQ >= 0 ? SquareMask[aheadQ] : 0) | (aheadP >= 0 ? SquareMask[aheadP] : 0);
                    if (!(fronts & Pieces<them>(p)))
                        s += 100;
                }
            }
        }

        if (p.endgame == 1 && KingDistance[ownKing][q] == 1 && RelativeRank<Us>(ownKing) >= r)
            s += KingEscortBonus[r];

        // The rule of the square against a king without pieces.
        if (p.phase[them] == 0) {
            const int n = PawnMovesToPromote[Us][q];
            const int k = KingDistance[PromotionSquare[Us][q]][KingOf<them>(p)];
            if (ToMove<Us>(p) ? n < k : n + 1 < k)
                s += UnstoppablePawnBonus[n];
        }
    }
    return s;
}

}  // namespace

i32 EvalPawnStructure(CPosition& p)
{
    // 1. Fresh sets; count the probe.
    p.passedWhite = p.passedBlack = 0;
    CPawnHash& hash = PawnHash;
    if (hash.probes != INT_MAX)
        ++hash.probes;
    CPawnHashEntry* entry = hash.count > 0 ? &hash.EntryFor(p.pawnKey) : nullptr;

    // 2. A hit gives the stored score, whatever endgame flag it was stored under.
    if (entry && entry->valid && entry->pawnKey == p.pawnKey) {
        if (hash.probes < INT_MAX)
            ++hash.hits;
        p.passedWhite = entry->passed & p.whitePawns;
        p.passedBlack = entry->passed & p.blackPawns;
        return entry->score;
    }

    // 3-4. Both sides' pawns.
    const i32 s = PawnStructureSide<White>(p, p.passedWhite) - PawnStructureSide<Black>(p, p.passedBlack);

    // 5. Store over whatever the slot held.
    if (entry) {
        entry->pawnKey = p.pawnKey;
        entry->passed = p.passedWhite | p.passedBlack;
        entry->score = static_cast<std::int16_t>(s);
        entry->valid = 1;
    }
    return s;
}

i32 EvalPassedPawns(const CPosition& p)
{
    return PassedPawnsSide<White>(p) - PassedPawnsSide<Black>(p);
}
