#include "core/eval/eval_king.h"

#include <algorithm>

#include "core/eval/eval_common.h"

namespace {

using namespace eval;

// By the king-zone pressure; pressures beyond the table count as its last entry.
constexpr i32 KingDangerTable[20] = {0,    5,    10,   20,   40,   80,   160,  320,  640,  1000,
                                     1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000};

constexpr u64 Rank2 = Rank1 << 8;

// White's squares on which a rook is shut in by its king on `king`; Black's are the mirror.
constexpr u64 RookTrapSquares(int king)
{
    switch (king) {
    case A1: return 1ULL << A2;
    case B1: return (1ULL << A1) | (1ULL << A2);
    case C1: return (1ULL << A1) | (1ULL << B1) | (1ULL << A2);
    case F1: return (1ULL << G1) | (1ULL << H1) | (1ULL << H2);
    case G1: return (1ULL << H1) | (1ULL << H2);
    case H1: return 1ULL << H2;
    default: return 0;
    }
}

// Us's development from Us's point of view (penalties only). Squares are named from White's side.
template <int Us>
i32 DevelopmentSide(const CPosition& p)
{
    const int sign = Us == White ? 1 : -1;
    const auto has = [&](int square, int type) { return p.board[Relative<Us>(square)] == sign * type; };
    const auto occupied = [&](int square) { return p.board[Relative<Us>(square)] != 0; };
    i32 s = 0;
    if (has(C2, Pawn) && has(D4, Pawn) && !has(E4, Pawn) && has(C3, Knight))
        s -= 6;
    if ((Knights<Us>(p) | Bishops<Us>(p)) & RelativeSet<Us>(Rank1))
        s -= 10;
    // An early queen sortie; a side without a queen has nothing to develop.
    if (Queens<Us>(p) && !has(D1, Queen))
        s -= 12;
    if (has(D2, Pawn) && has(C1, Bishop)) {
        s -= 20;
        if (occupied(D3))
            s -= 12;
    }
    if (has(E2, Pawn) && has(F1, Bishop)) {
        s -= 20;
        if (occupied(E3))
            s -= 12;
    }
    if (has(D2, Pawn) && has(E2, Pawn))
        s -= 20;
    if (has(D3, Pawn) && (has(E2, Bishop) || has(F1, Bishop)))
        s -= 12;
    if (has(E3, Pawn) && (has(C1, Bishop) || has(D2, Bishop)))
        s -= 12;
    if (Rooks<Us>(p) & RelativeSet<Us>(RookTrapSquares(Relative<Us>(KingOf<Us>(p)))))
        s -= 30;
    return s;
}

template <int Us>
i32 ZonePressure(const CPosition& p)
{
    constexpr int them = Them<Us>;
    const u64 occupancy = p.allPieces;
    const u64 theirDiagonal = Bishops<them>(p) | Queens<them>(p);
    const u64 theirLine = Rooks<them>(p) | Queens<them>(p);
    const u64 ourDiagonal = Bishops<Us>(p) | Queens<Us>(p);
    const u64 ourLine = Rooks<Us>(p) | Queens<Us>(p);
    i32 total = 0;
    for (u64 zone = KingAttacks[KingOf<Us>(p)]; zone; zone &= zone - 1) {
        const int q = LowestBit(zone);
        // 1. Attackers of q (pawns and knights in one count: they stand on different squares). Most
        // squares share no line with a slider: their rays need no walk.
        const u64 steppers = PawnsAttacking<them>(p, q) | (KnightAttacks[q] & Knights<them>(p));
        int attackers = steppers ? PopCount(steppers) : 0;
        if (BishopLines[q] & theirDiagonal)
            attackers += SlidersInRow(BishopRays[q], theirDiagonal, occupancy).count;
        if (RookLines[q] & theirLine)
            attackers += SlidersInRow(RookRays[q], theirLine, occupancy).count;
        if (attackers == 0)
            continue;
        // 2. Less its defenders; a square the defence covers adds nothing.
        int net = attackers - PopCount(PawnsAttacking<Us>(p, q) | (KnightAttacks[q] & Knights<Us>(p)));
        if (net >= 1 && (BishopLines[q] & ourDiagonal))
            net -= SlidersInRow(BishopRays[q], ourDiagonal, occupancy).count;
        if (net >= 1 && (RookLines[q] & ourLine))
            net -= SlidersInRow(RookRays[q], ourLine, occupancy).count;
        if (net >= 1)
            total += net;
    }
    return total;
}

// Us's king safety from Us's point of view, before the queen adjustments.
template <int Us>
i32 KingSafetySide(const CPosition& p)
{
    constexpr int them = Them<Us>;
    const int king = KingOf<Us>(p);
    const u64 ownPawns = Pawns<Us>(p);
    const u64 heavy = Rooks<them>(p) | Queens<them>(p);
    i32 w = 0;

    // 1. Open and half-open file before the king against two heavy pieces.
    if (PopCount(heavy) >= 2) {
        if (!(FrontSpan[Us][king] & ownPawns))
            w -= 30;
        else if (!(FrontSpan[Us][king] & Pawns<them>(p)))
            w -= 7;
    }
    // 2. Pawn cover.
    w += 10 * std::min(2, PopCount(KingAttacks[king] & ownPawns));
    // 3. Attacks next to the king.
    w -= KingDangerTable[Clamped(ZonePressure<Us>(p), 20)];
    // 4. A king still in the centre.
    if (FileOf(king) == 3 || FileOf(king) == 4)
        w -= 10;
    // 5. No escape square on the second rank against a heavy piece.
    if (RelativeRank<Us>(king) == 0 && heavy && !(KingAttacks[king] & RelativeSet<Us>(Rank2) & ~ownPawns))
        w -= 12;
    // 6. Shelter of a castled king.
    const int home = Relative<Us>(king);
    const auto pawnOn = [&](int square) { return (ownPawns & SquareMask[Relative<Us>(square)]) != 0; };
    const auto empty = [&](int square) { return p.board[Relative<Us>(square)] == 0; };
    if (home == G1 && pawnOn(F2) && (pawnOn(G2) || pawnOn(G3)) && (pawnOn(H2) || pawnOn(H3)) && empty(H1))
        w += pawnOn(G2) ? 30 : 15;
    else if (home == H1 && pawnOn(G2) && (pawnOn(H2) || pawnOn(H3)))
        w += 15;
    if (home == B1 && pawnOn(C2) && (pawnOn(B2) || pawnOn(B3)) && (pawnOn(A2) || pawnOn(A3)) && empty(A1))
        w += pawnOn(B2) ? 30 : 15;
    else if (home == A1 && pawnOn(B2) && (pawnOn(A2) || pawnOn(A3)))
        w += 15;
    return w;
}

}  // namespace

i32 EvalDevelopment(const CPosition& p)
{
    return DevelopmentSide<White>(p) - DevelopmentSide<Black>(p);
}

i32 KingZonePressureWhite(const CPosition& p) { return ZonePressure<White>(p); }
i32 KingZonePressureBlack(const CPosition& p) { return ZonePressure<Black>(p); }

i32 EvalKingSafety(const CPosition& p)
{
    const i32 white = KingSafetySide<White>(p);
    const i32 black = KingSafetySide<Black>(p);
    // A side with a queen gains 30 against a king whose safety is below 35. Both are decided from
    // the unadjusted parts, so that neither adjustment sees the other.
    i32 score = white - black;
    if (white < 35 && p.blackQueens)
        score -= 30;
    if (black < 35 && p.whiteQueens)
        score += 30;
    return score;
}
