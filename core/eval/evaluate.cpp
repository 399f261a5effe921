#include "core/eval/evaluate.h"

#include <algorithm>
#include <cstdlib>

#include "core/eval/eval_common.h"
#include "core/eval/eval_endgame.h"
#include "core/eval/eval_king.h"
#include "core/eval/eval_pawns.h"
#include "core/eval/eval_pieces.h"
#include "core/eval/pawn_hash.h"

i32 LazyMargin = 100;
i32 DeltaMargin = 100;

namespace {

using eval::Clamped;

// By the kingAttack sum; sums past the table count as its last entry.
constexpr i32 KingAttackWeight[120] = {
    0,   2,   5,   9,   14,  20,  30,  40,  50,  60,  70,  80,  90,  100, 110, 120, 125, 125, 130, 130,
    135, 135, 140, 145, 150, 160, 170, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180,
    180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180,
    180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180,
    180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180,
    180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180,
};

constexpr i32 CannotWinShift = 3;

}  // namespace

void ResetEvaluationTables()
{
    LazyMargin = 100;
    DeltaMargin = 100;
    PawnHash.Clear();
}

i32 MaterialImbalance(const CPosition& p)
{
    const i32 whiteMinors = p.minorCount[White];
    const i32 blackMinors = p.minorCount[Black];
    const i32 whiteMajors = p.majorCount[White];
    const i32 blackMajors = p.majorCount[Black];
    // The first case that fits decides.
    if (whiteMinors == blackMinors && whiteMajors == blackMajors) {
        if (p.whiteQueens && !p.blackQueens)
            return 60;
        if (p.blackQueens && !p.whiteQueens)
            return -60;
        return 0;
    }
    if (whiteMinors == blackMinors)
        return whiteMajors > blackMajors ? 120 : -120;
    if (whiteMajors == blackMajors)
        return whiteMinors > blackMinors ? 120 : -120;
    if (whiteMajors - blackMajors == 1) {
        // A rook against minors: two minors are worth more, one less.
        if (blackMinors - whiteMinors >= 2)
            return -120;
        return blackMinors - whiteMinors == 1 ? 30 : 0;
    }
    if (blackMajors - whiteMajors == 1) {
        if (whiteMinors - blackMinors >= 2)
            return 120;
        return whiteMinors - blackMinors == 1 ? -30 : 0;
    }
    return 0;
}

i32 TrappedBishops(const CPosition& p)
{
    i32 t = 0;
    if (p.board[A7] == Bishop && p.board[B6] == -Pawn)
        t -= 175;
    else if (p.board[H7] == Bishop && p.board[G6] == -Pawn)
        t -= 175;
    if (p.board[A2] == -Bishop && p.board[B3] == Pawn)
        t += 175;
    else if (p.board[H2] == -Bishop && p.board[G3] == Pawn)
        t += 175;
    return t;
}

i32 EvalRootSide(const CPosition& p, i32 ply)
{
    // The side to move at an even distance from the root is the side that started the search.
    const bool rootIsWhite = ((ply & 1) == 0) == (p.whiteToMove != 0);
    const bool allPawns = PopCount(p.whitePawns | p.blackPawns) == 16;
    if (rootIsWhite)
        return (p.whiteQueens ? 0 : -30) + (allPawns ? 20 : 0);
    return (p.blackQueens ? 0 : 30) - (allPawns ? 20 : 0);
}

namespace {

// The steps of Evaluate that are units of their own; the numbers are its steps.

// 3, 5, 16. The score of a side that cannot win, pulled towards a draw; the kings' placement still
// counts.
inline i32 CannotWinScore(const CPosition& p, i32 score)
{
    return (score + EvalKingPlacement(p)) >> CannotWinShift;
}

// 13. The weight of White's king attack against Black's; sums past the table count as its last entry.
inline i32 KingAttackBalance(const CPosition& p)
{
    return KingAttackWeight[Clamped(p.kingAttack[White], 120)] - KingAttackWeight[Clamped(p.kingAttack[Black], 120)];
}

// 15. A bishop a side, on squares of opposite colours, and no other piece: a drawish ending.
inline bool OppositeBishopsAlone(const CPosition& p)
{
    return p.phase[White] == 3 && p.phase[Black] == 3 && p.whiteBishops && p.blackBishops &&
           SquareColour[LowestBit(p.whiteBishops)] != SquareColour[LowestBit(p.blackBishops)];
}

// 17-19. The lazy margin grows to the largest part of a score the cut could have skipped (`lazyScore`
// is the score the cut saw, `margin` the lazy margin it used), the delta margin to the largest
// part of a score that is not material.
inline void GrowMargins(i32 score, i32 lazyScore, i32 margin, i32 materialDiff)
{
    const i32 skipped = std::abs(score - lazyScore);
    if (skipped > margin)
        LazyMargin = skipped;
    DeltaMargin = std::max(DeltaMargin, std::abs(score - materialDiff));
}

}  // namespace

i32 Evaluate(CPosition& p, i32 alpha, i32 beta, i32 ply)
{
    const i32 materialDiff = p.material[White] - p.material[Black];
    const auto forSideToMove = [&p](i32 whiteScore) { return p.whiteToMove ? whiteScore : -whiteScore; };
    // The piece terms add to kingAttack; no call may read what an earlier one left.
    p.kingAttack[White] = p.kingAttack[Black] = 0;

    // 1. Material and piece-square sums.
    const i32 base = materialDiff + (p.pstSum[White] - p.pstSum[Black]);

    // 2. The endgame flag.
    p.endgame = EndgameLike(p);
    p.winnable = 3;

    // 3. Endings that nobody can win score near zero.
    if (p.endgame == 1) {
        if (BareKingStalemate(p))
            return 0;
        p.winnable = WinnableSides(p);
        if (p.winnable == 0)
            return forSideToMove(CannotWinScore(p, base));
    }

    // 4. Material imbalance.
    i32 score = base + MaterialImbalance(p);

    // 5. Pawnless positions: the mating term decides; nothing else applies.
    if (!(p.whitePawns | p.blackPawns)) {
        score += MatingTerm(p);
        if (score > 0 && !(p.winnable & 1))
            return forSideToMove(CannotWinScore(p, score));
        if (score < 0 && !(p.winnable & 2))
            score = CannotWinScore(p, score);
        return forSideToMove(score);
    }

    // 6-7. Trapped bishops, pawn structure (fills the passed-pawn sets), passed pawns.
    score += EvalPawnStructure(p) + TrappedBishops(p);
    score += EvalPassedPawns(p);

    // 8. Development, early in the game only.
    if (p.ply / 2 < 21 && p.endgame != 1)
        score += EvalDevelopment(p);

    // 9. King safety.
    if (p.endgame != 1)
        score += EvalKingSafety(p);

    // 10. Lazy cut: far enough outside the window, the piece terms cannot bring the score back.
    const i32 margin = LazyMargin;
    if (p.winnable == 3) {
        const i32 s = forSideToMove(score);
        if (s - margin >= beta)
            return s - margin;
        if (s + margin <= alpha)
            return s + margin;
    }
    const i32 lazyScore = score;

    // 11-12. Piece terms (kingAttack was cleared on entry).
    score += EvalKnights(p);
    score += EvalBishops(p);
    score += EvalRooks(p);
    score += EvalQueens(p);

    // 13. Root side and king attack.
    if (p.endgame != 1)
        score += EvalRootSide(p, ply) + KingAttackBalance(p);

    // 14. Active king in the endgame.
    if (p.endgame == 1)
        score += EvalKingPlacement(p);

    // 15. Opposite-coloured bishops alone: keep the material, halve the rest.
    if (OppositeBishopsAlone(p))
        score = (score + materialDiff) / 2;

    // 16. A side that cannot win (bit 0 of winnable for White, bit 1 for Black) gets little for its
    // advantage.
    if (score > 0 && !(p.winnable & 1))
        score = CannotWinScore(p, score);
    else if (score < 0 && !(p.winnable & 2))
        score = CannotWinScore(p, score);

    // 17-19. The margins learn from the score.
    GrowMargins(score, lazyScore, margin, materialDiff);

    // 20.
    return forSideToMove(score);
}
