#include "core/search/search.h"

#include <algorithm>
#include <limits>

#include "core/board/attacks.h"
#include "core/board/makemove.h"
#include "core/board/movegen.h"
#include "core/eval/evaluate.h"
#include "core/search/move_order.h"
#include "core/search/search_clock.h"
#include "core/search/tablebase_use.h"
#include "core/search/trans_table.h"

constinit i32 RootAlpha = -FullWindow;
constinit i32 RootBeta = FullWindow;

namespace {

// Ranks 2, 3, 6 and 7, for both colours: a passed pawn pushed onto one of them is extended (a
// pawn that just left home, or one about to promote).
constexpr u64 PassedPawnPushSquares = 0x00FFFF0000FFFF00ULL;

// Futility margins by remaining depth, and the margin of the late reduction at depth 4.
constexpr i32 ReductionMargin = 901;
constexpr i32 FutilityMargin3 = 501;
constexpr i32 FutilityMargin2 = 301;

// Node counts of a day-long analysis outgrow 32 bits: the counter stops at its top.
inline void CountNode(CSearchPosition& position)
{
    if (position.nodes != std::numeric_limits<u32>::max())
        ++position.nodes;
}

u8 BoundOf(i32 result, i32 alpha, i32 beta)
{
    if (result >= beta)
        return BoundLower;
    if (result <= alpha)
        return BoundUpper;
    return BoundExact;
}

// A pawn of `colour` standing on `square` would be passed: no enemy pawn in front of it on its own
// or a neighbouring file, and no own pawn in front of it on its file.
bool PassedOn(const CPosition& p, int colour, int square)
{
    const u64 enemyPawns = colour == White ? p.blackPawns : p.whitePawns;
    const u64 ownPawns = colour == White ? p.whitePawns : p.blackPawns;
    return (PassedPawnMask[colour][square] & enemyPawns) == 0 && (FrontSpan[colour][square] & ownPawns) == 0;
}

template <int Us>
bool NullMoveKingDanger(const CPosition& p)
{
    constexpr int Them = 1 - Us;
    const int king = KingSquare(p, Us);
    const u64 theirQueens = PieceBoard(p, Them, Queen);
    const u64 theirRooks = PieceBoard(p, Them, Rook);
    // Without a queen or a rook no square can have a heavy attacker.
    if (king < 0 || (theirQueens | theirRooks) == 0)
        return false;
    const u64 theirDiagonal = PieceBoard(p, Them, Bishop) | theirQueens;
    const u64 theirStraight = theirRooks | theirQueens;
    const u64 ourQueens = PieceBoard(p, Us, Queen);
    const u64 ourDiagonal = PieceBoard(p, Us, Bishop) | ourQueens;
    const u64 ourStraight = PieceBoard(p, Us, Rook) | ourQueens;

    const u64 occupancy = p.allPieces;
    for (u64 around = KingAttacks[king]; around; around &= around - 1) {
        const int s = LowestBit(around);
        // 1. The enemy sliders lined up on the square. Only a queen on one of its lines or a rook
        // right next to it makes a heavy attacker: without either the square is safe.
        if (!((BishopLines[s] | RookLines[s]) & theirQueens) && !(RookLines[s] & KingAttacks[s] & theirRooks))
            continue;
        const CSliderRow diagonal = SlidersInRow(BishopRays[s], theirDiagonal, occupancy);
        const CSliderRow straight = SlidersInRow(RookRays[s], theirStraight, occupancy);
        if (!(((diagonal.squares | straight.squares) & theirQueens) | (straight.squares & KingAttacks[s])))
            continue;
        // 2. One attacker is what the king itself holds off; the defenders take the rest.
        const int attackers = diagonal.count + straight.count + PopCount(PawnsAttacking<Them>(p, s)) +
                              PopCount(KnightAttacks[s] & PieceBoard(p, Them, Knight));
        const int excess = attackers - 1;
        if (excess == 0)
            continue;
        int defenders = PopCount(PawnsAttacking<Us>(p, s)) +
                        PopCount(KnightAttacks[s] & PieceBoard(p, Us, Knight));
        if (defenders < excess)
            defenders += SlidersInRow(BishopRays[s], ourDiagonal, occupancy).count;
        if (defenders < excess)
            defenders += SlidersInRow(RookRays[s], ourStraight, occupancy).count;
        // 3. One square left short is enough.
        if (excess - defenders >= 1)
            return true;
    }
    return false;
}

// The state of one node of Search that its steps hand on to each other.
struct CNode {
    i32 alpha;
    i32 beta;
    i32 depth;
    i32 ply;
    i32 extensionFraction;
    bool nullAllowed;
    bool recaptureSeen;
    i32 phase;      // the side to move's phase when the null move may be tried, else 0
    i32 reduction;  // of the null move's search
    CMove hashMove;
    CMove move;  // the node's move: the best move searched, or the hash move when none was
    bool singleReply;
    bool inCheck;
    i32 extension;  // in sixtieths: 0, the mate threat's 45 or the check's 60
};

struct COutcome {
    i32 score;
    u8 bound;
};

// 9. Passing proves something only where a real move is sure to do at least as well: not with pawns
// alone (zugzwang), not with few pieces far from the leaves, not with an attackable king, and not
// in check or against a mate score.
inline bool NullMoveWorthTrying(const CSearchPosition& position, const CNode& node)
{
    return node.nullAllowed && node.beta < MateBound && !node.inCheck && node.phase > 0 &&
           (node.phase >= 6 || node.depth <= 6) &&
           !(position.whiteToMove ? NullMoveKingDangerWhite(position) : NullMoveKingDangerBlack(position));
}

// What the decisions on each move of a node read, fixed before its first move.
struct CMoveFacts {
    CMove lastMove;     // the move that led to the node; 0 at the start of the history
    bool afterCapture;  // that move captured
    bool endgameLike;
    int us;
};

// 13a. The recapture extension: a move onto the square the last move captured on. Two recaptures
// in a row are never both extended: the child of an extended one is searched with recaptureSeen.
inline bool ExtendedRecapture(const CNode& node, const CMoveFacts& facts, CMove move)
{
    return node.extension == 0 && !node.recaptureSeen && facts.afterCapture &&
           MoveTo(move) == MoveTo(facts.lastMove);
}

// 13a. The extension of one move, in sixtieths of a ply: the node's own (the mate threat's or the
// check's) or the recapture's, then a passed pawn's push and the single reply to a check.
inline i32 MoveExtension(const CSearchPosition& position, const CNode& node, const CMoveFacts& facts, CMove move,
                         bool recapture, bool firstMove)
{
    i32 extension = recapture ? ExtensionPartial : node.extension;
    if (MovingType(move) == Pawn && PassedOn(position, facts.us, MoveTo(move)) &&
        ((PassedPawnPushSquares & SquareMask[MoveTo(move)]) || facts.endgameLike))
        extension += ExtensionPartial;
    if (node.inCheck && node.singleReply && firstMove)
        extension += ExtensionPartial;
    return extension;
}

// 13b. Far beyond the iteration depth the extensions fade, so that the tree stays finite.
inline i32 FadedExtension(i32 extension, i32 ply, i32 rootDepth)
{
    if (ply > 3 * rootDepth)
        return 0;
    if (ply > 2 * rootDepth)
        return extension / 4;
    if (ply > rootDepth)
        return extension / 2;
    return extension;
}

// 13d. The material balance for the side to move after `move`: what it captures and what it
// promotes to, on top of `balance`.
inline i32 BalanceAfter(CMove move, i32 balance)
{
    i32 margin = PieceValue[CapturedType(move)] + balance;
    if (IsPromotion(move))
        margin += PieceValue[PromotionType(move)] - 100;
    return margin;
}

// 14. Whether any move of the node's list is legal: the first one found ends the walk.
inline bool HasLegalMove(CSearchPosition& position, const CMovePicker& picker)
{
    for (int i = 0; i < picker.count; ++i) {
        const CMove candidate = picker.list[i];
        const u32 oldFlags = MakeMove(position, candidate);
        CountNode(position);
        const bool legal = !OpponentInCheck(position);
        UnmakeMove(position, candidate, oldFlags);
        if (legal)
            return true;
    }
    return false;
}

// 13-15. The moves of a node, from the picker's first move `move` on: the node's result.
COutcome SearchMoves(CSearchPosition& position, CNode& node, CMovePicker& picker, CMove move)
{
    const i32 alpha = node.alpha;
    const i32 beta = node.beta;
    const i32 ply = node.ply;
    const int us = position.whiteToMove ? White : Black;
    const int them = us ^ 1;

    // 13. Each move in turn.
    node.move = 0;
    i32 bestScore = -FullWindow;
    bool movesSearched = false;
    CMoveFacts facts;
    facts.lastMove = position.ply > 0 ? position.moveHistory[position.ply - 1] : 0;
    facts.afterCapture = IsCapture(facts.lastMove);
    facts.endgameLike = EndgameLike(position);
    facts.us = us;
    const i32 balance = position.material[us] - position.material[them];
    const i32 rootDepth = position.rootDepth;
    for (; move != 0; move = NextMove(picker)) {
        // a. The extension, in sixtieths of a ply.
        const bool childRecapture = ExtendedRecapture(node, facts, move);
        const i32 extension = MoveExtension(position, node, facts, move, childRecapture, !movesSearched);

        // b-c. Faded with the distance from the root: whole plies for the child, the rest handed down.
        const i32 total = FadedExtension(extension, ply, rootDepth) + node.extensionFraction;
        const i32 fraction = total % ExtensionUnit;
        i32 childDepth = node.depth + total / ExtensionUnit - 1;

        // d. Futility near the leaves: at depth 3 or 2, a move that cannot bring the material back
        // to the best score so far is not searched unless it checks. At depth 4 (the opponent's
        // phase 4 or more) one that far behind counts as at depth 3: skipped, or searched a ply
        // shallower when it checks. Not the first move, nor an extended one.
        bool futile = false;
        if (movesSearched && extension == 0 && ply > 3) {
            const i32 best = std::max(alpha, bestScore);
            if (best < MateBound && best > -MateBound) {
                const i32 margin = BalanceAfter(move, balance);
                i32 d = childDepth + 1;
                if (d == 4 && margin + ReductionMargin <= best && position.phase[them] >= 4) {
                    d = 3;
                    childDepth -= 1;
                }
                if (d == 3 && margin + FutilityMargin3 <= best)
                    futile = true;
                else if (d == 2 && margin + FutilityMargin2 <= best)
                    futile = true;
            }
        }

        // e. Principal variation search: after the first move a null window proves the move no
        // better; only a move that beats it is searched again with the full window.
        const u32 oldFlags = MakeMove(position, move);
        CountNode(position);
        i32 score;
        if (futile && !InCheck(position)) {
            score = -FullWindow;
        } else if (movesSearched && node.depth > 0) {
            const i32 a = std::max(alpha, bestScore);
            score = -Search(position, -a - 1, -a, childDepth, ply + 1, fraction, true, childRecapture);
            if (a < score && score < beta)
                score = -Search(position, -beta, -std::max(alpha, bestScore), childDepth, ply + 1, fraction, true,
                                childRecapture);
        } else {
            score = -Search(position, -beta, -std::max(alpha, bestScore), childDepth, ply + 1, fraction, true,
                            childRecapture);
        }

        // f. movesSearched is set for a skipped futile move too.
        UnmakeMove(position, move, oldFlags);
        movesSearched = true;

        // g. A move at beta refutes the node.
        if (score > bestScore) {
            bestScore = score;
            node.move = move;
            if (score >= beta)
                return {score, BoundLower};
        }
    }

    // 14. Every move lost to mate, was illegal or was skipped as futile: without a legal move the
    // side is stalemated. With one, the score is only a bound when moves were skipped, so it takes
    // the bound of the window like any other result.
    if (!node.inCheck && bestScore <= -MateBound && !HasLegalMove(position, picker))
        return {0, BoundExact};

    // 15. Inside the window the score is exact, outside it a bound.
    return {bestScore, BoundOf(bestScore, alpha, beta)};
}

// The body of a node of Search: everything between the transposition probe and the node's end
// (steps 5 to 15 of the search).
COutcome SearchNode(CSearchPosition& position, CNode& node)
{
    const i32 alpha = node.alpha;
    const i32 beta = node.beta;
    const i32 ply = node.ply;

    // 5. Bare kings, or a single minor piece, cannot mate.
    const int pieces = PopCount(position.allPieces);
    if (pieces == 2 || (pieces == 3 && position.minorCount[White] + position.minorCount[Black] == 1))
        return {0, BoundExact};

    // 6. Check decides the frontier, the null move and the extensions.
    node.inCheck = InCheck(position);

    // 7. The tablebases replace the search of the node where they answer.
    const CTablebaseStageResult tablebase = TablebaseStage(position, node.depth, ply, node.inCheck);
    if (tablebase.found)
        return {tablebase.score, BoundExact};

    // 8. The frontier, and the last full-width ply even in check.
    if ((node.depth <= 0 && !node.inCheck) || ply >= MaxSearchPly - 1) {
        node.depth = 0;
        const i32 score = Quiesce(position, alpha, beta, ply);
        return {score, BoundOf(score, alpha, beta)};
    }

    // 9. Null move: when even passing keeps the score at beta, a real move will too.
    if (NullMoveWorthTrying(position, node)) {
        const u32 oldFlags = MakeNullMove(position);
        CountNode(position);
        const i32 score = -Search(position, -beta, 1 - beta, node.depth - node.reduction - 1, ply + 1,
                                  node.extensionFraction, false, false);
        UnmakeNullMove(position, oldFlags);
        if (score >= beta)
            return {score, BoundLower};
        // Passing gets the side mated: a threat worth looking at more closely.
        if (score <= -MateBound)
            node.extension = ExtensionPartial;
    }

    // 10. Internal iterative deepening: a node on the principal variation without a move to try
    // first finds one with a shallower search.
    const bool rootWindow = (ply & 1) ? (alpha == RootAlpha && beta == RootBeta)
                                      : (alpha == -RootBeta && beta == -RootAlpha);
    if (node.hashMove == 0 && node.nullAllowed && node.depth >= 3 && rootWindow) {
        Search(position, alpha, beta, node.depth - 2, ply, node.extensionFraction, true, false);
        node.hashMove = position.bestMove;
    }

    // 11. A check is answered a ply deeper. (A king left en prise ended the node on entry.)
    if (node.inCheck)
        node.extension += ExtensionUnit;

    // 12. The picker; no move at all is mate or stalemate.
    CMovePicker picker(position, ply, node.hashMove, node.inCheck, node.singleReply);
    node.singleReply = picker.singleReply != 0;
    CMove move = NextMove(picker);
    if (move == 0)
        return {node.inCheck ? ply - MateScore : 0, BoundExact};

    // 13-15. The moves.
    return SearchMoves(position, node, picker, move);
}

}  // namespace

bool NullMoveKingDangerWhite(const CPosition& position)
{
    return NullMoveKingDanger<White>(position);
}

bool NullMoveKingDangerBlack(const CPosition& position)
{
    return NullMoveKingDanger<Black>(position);
}

bool HashCutoff(CSearchPosition& position, i32 index, u8 bound, i32 alpha, i32 beta, i32& score)
{
    const i32 stored = TransTable.Score(index);
    // An exact score in an ending may come from a line that the table itself turns into a
    // repetition: then only a draw is believed.
    if (bound == BoundExact) {
        if (EndgameLike(position) && HashLineRepeats(position, index)) {
            if (stored != 0)
                return false;
            score = 0;
            return true;
        }
        score = stored;
        return true;
    }
    // With the root window open on one side only, a bound is used only on that side.
    if (RootAlpha == -FullWindow || RootBeta == FullWindow) {
        if (bound == BoundLower && RootAlpha != -FullWindow)
            return false;
        if (bound == BoundUpper && RootBeta != FullWindow)
            return false;
    }
    if ((bound == BoundLower && stored >= beta) || (bound == BoundUpper && stored <= alpha) || alpha >= beta) {
        score = stored;
        return true;
    }
    return false;
}

i32 Quiesce(CSearchPosition& position, i32 alpha, i32 beta, i32 ply)
{
    // 1. The move that led here left a king en prise: taking it ends the game. Tested before
    // standing pat, so that a side whose every move is illegal is not credited with its evaluation.
    if (OpponentInCheck(position))
        return MateScore - ply;

    // 2. Stand pat: the side to move need not capture.
    const i32 stand = Evaluate(position, alpha, beta, ply);
    if (stand >= beta || ply >= MaxSearchPly)
        return stand;

    // 3. Captures, en passant and promotions.
    CMove* list = position.MoveStack[ply];
    const int count = static_cast<int>(GenerateCaptures(position, list));

    // 4. Delta pruning: a capture that cannot lift the score to alpha, even with the largest
    // positional swing seen, is dropped.
    const int us = position.whiteToMove ? White : Black;
    const i32 threshold = alpha - DeltaMargin - (position.material[us] - position.material[us ^ 1]);

    // 5. Keep the rest by key, highest first; equal keys keep their generation order. A capture by a
    // dearer piece (or an even trade when the side is short of alpha) must not lose material.
    CMove kept[MaxMoves];
    i32 keys[MaxMoves];
    int keptCount = 0;
    for (int i = 0; i < count; ++i) {
        const CMove move = list[i];
        const i32 captured = PieceValue[CapturedType(move)];
        if (PieceValue[PromotionType(move)] + captured < threshold)
            continue;
        const i32 moving = PieceValue[MovingType(move)];
        i32 key = captured;
        if (moving > captured || (moving == captured && threshold >= 1)) {
            key = StaticExchange(position, MoveFrom(move), MoveTo(move));
            if (key < 0)
                continue;
        }
        int j = keptCount++;
        for (; j > 0 && keys[j - 1] < key; --j) {
            kept[j] = kept[j - 1];
            keys[j] = keys[j - 1];
        }
        kept[j] = move;
        keys[j] = key;
    }

    // 6. The captures.
    i32 best = stand;
    for (int i = 0; i < keptCount; ++i) {
        const CMove move = kept[i];
        const u32 oldFlags = MakeMove(position, move);
        CountNode(position);
        const i32 score = -Quiesce(position, -beta, -std::max(best, alpha), ply + 1);
        UnmakeMove(position, move, oldFlags);
        if (score > best) {
            best = score;
            if (score >= beta)
                return score;
        }
    }
    return best;
}

i32 Search(CSearchPosition& position, i32 alpha, i32 beta, i32 depth, i32 ply, i32 extensionFraction,
           bool nullAllowed, bool recaptureSeen)
{
    // 1. The clock. The table's slots for this position load meanwhile: they are read at step 4.
    TransTable.Prefetch(position.hashKey);
    if (SearchMustStop())
        return 0;

    // 2. A position met before in the reversible stretch of the history is a draw.
    if (IsRepetition(position))
        return 0;

    // The move that led here left a king en prise: the side to move takes it and wins (the result
    // that steps 5, 11 and 12 give such a node). Tested before the null move, the table and the
    // pruning, so that none of them credits a side whose every move is illegal (stalemate) with more
    // than it has.
    if (OpponentInCheck(position))
        return MateScore - ply;

    // 3. The null move's reduction grows with the depth while there is material on the board.
    CNode node{alpha, beta, depth, ply, extensionFraction, nullAllowed, recaptureSeen, 0, 0, 0, 0, false, false, 0};
    position.bestMove = 0;
    if (nullAllowed) {
        node.phase = position.phase[position.whiteToMove ? White : Black];
        node.reduction = depth >= 12 && node.phase >= 9 ? 4 : depth >= 7 && node.phase >= 9 ? 3 : 2;
    }

    // 4. The transposition table: a cutoff, a reason not to pass, and the move to try first.
    const i32 index = TransTable.Probe(position.hashKey);
    if (index >= 0) {
        const CTransEntry& entry = TransTable.Entry(index);
        i32 score;
        if (entry.depth >= depth && entry.Age() == TransTable.age &&
            HashCutoff(position, index, entry.Bound(), alpha, beta, score))
            return score;
        if (node.nullAllowed && entry.depth >= depth - node.reduction && entry.score < beta &&
            (entry.Bound() == BoundUpper || entry.Bound() == BoundExact))
            node.nullAllowed = false;
        node.hashMove = entry.move;
        node.singleReply = entry.SingleReply();
    }
    node.move = node.hashMove;

    const COutcome outcome = SearchNode(position, node);

    // 16. The node's end: its move for the caller, the table store and the move-ordering tables.
    position.bestMove = node.move;
    if (SearchMustStop())
        return 0;
    const i32 storedDepth = std::clamp<i32>(node.depth, 0, std::numeric_limits<std::int8_t>::max());
    TransTable.Store(position.hashKey, node.move, static_cast<std::int16_t>(outcome.score),
                     static_cast<std::int8_t>(storedDepth), outcome.bound, node.singleReply);
    if (outcome.score >= beta)
        RecordCutoffMove(node.move, storedDepth, ply);
    return outcome.score;
}
