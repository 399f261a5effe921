#include "core/search/move_order.h"

#include <cstring>
#include <limits>

#include "core/board/attacks.h"
#include "core/board/movegen.h"

i32 HistoryTable[64][64];
CKillerMoves KillerMoves;

void InitHistoryTables()
{
    std::memset(HistoryTable, 0, sizeof HistoryTable);
    std::memset(&KillerMoves, 0, sizeof KillerMoves);
}

void RecordCutoffMove(CMove move, i32 depth, i32 ply)
{
    if (move == 0 || (move & (MoveCaptureMask | MovePromotionMask)) != 0)
        return;
    // Never decayed, so a long analysis would overflow a plain sum: saturate instead.
    i32& entry = HistoryTable[MoveFrom(move)][MoveTo(move)];
    const i64 sum = static_cast<i64>(entry) + static_cast<i64>(depth) * depth;
    entry = sum > std::numeric_limits<i32>::max() ? std::numeric_limits<i32>::max() : static_cast<i32>(sum);

    if (ply < 0 || ply >= KillerPlies)
        return;
    if (move != KillerMoves.first[ply]) {
        KillerMoves.second[ply] = KillerMoves.first[ply];
        KillerMoves.first[ply] = move;
    }
}

i32 MaterialGain(CMove move)
{
    if (IsPromotion(move))
        return PieceValue[PromotionType(move)] + PieceValue[CapturedType(move)] - 100;
    if (IsCapture(move)) {
        const i32 gain = PieceValue[CapturedType(move)] - PieceValue[MovingType(move)];
        return gain > 0 ? gain : 0;
    }
    return 0;
}

namespace {

// The order keys of one move. The exchange value is dear and decides only between two captures of
// equal gain, so it is computed on first use.
struct COrderKeys {
    COrderKeys(const CPosition& p, CMove m, bool withGain)
        : move(m),
          gain(withGain ? MaterialGain(m) : 0),
          history(HistoryTable[MoveFrom(m)][MoveTo(m)]),
          pieceSquare(PieceSquareDelta[(p.whiteToMove ? 8 : 0) + MovingType(m)][MoveFrom(m)][MoveTo(m)])
    {
    }

    i32 Exchange(const CPosition& p)
    {
        if (!exchangeKnown) {
            exchange = StaticExchange(p, MoveFrom(move), MoveTo(move));
            exchangeKnown = true;
        }
        return exchange;
    }

    CMove move;
    i32 gain;
    i32 history;
    i32 pieceSquare;
    i32 exchange = 0;
    bool exchangeKnown = false;
};

bool QuietKeysBetter(const COrderKeys& a, const COrderKeys& b)
{
    if (a.history != b.history)
        return a.history > b.history;
    return a.pieceSquare > b.pieceSquare;
}

bool CaptureKeysBetter(const CPosition& p, COrderKeys& a, COrderKeys& b)
{
    if (a.gain != b.gain)
        return a.gain > b.gain;
    if (IsCapture(a.move) && IsCapture(b.move)) {
        const i32 ea = a.Exchange(p);
        const i32 eb = b.Exchange(p);
        if (ea != eb)
            return ea > eb;
    }
    return QuietKeysBetter(a, b);
}

// The slider behind `square`, seen from `to`, that a capture from `square` uncovers; 0 when none.
u64 XRayAttacker(const CPosition& p, int to, int square)
{
    const int behind = SquareBehind(to, square, p.allPieces);
    if (behind < 0)
        return 0;
    const u64 queens = p.whiteQueens | p.blackQueens;
    const u64 sliders = DirectionTable[to][square] >= 4 ? (p.whiteBishops | p.blackBishops | queens)
                                                        : (p.whiteRooks | p.blackRooks | queens);
    return sliders & SquareMask[behind];
}

constexpr int CapturerOrder[5] = {Pawn, Knight, Bishop, Rook, Queen};

}  // namespace

bool CaptureBetter(const CPosition& position, CMove a, CMove b)
{
    COrderKeys ka(position, a, true);
    COrderKeys kb(position, b, true);
    return CaptureKeysBetter(position, ka, kb);
}

bool QuietBetter(const CPosition& position, CMove a, CMove b)
{
    return QuietKeysBetter(COrderKeys(position, a, false), COrderKeys(position, b, false));
}

i32 StaticExchange(const CPosition& p, int from, int to)
{
    // 1. Every piece of either colour that reaches `to` over the board as it stands.
    const u64 occupancy = p.allPieces;
    const u64 queens = p.whiteQueens | p.blackQueens;
    u64 attackers = DiagonalAttackers(to, p.whiteBishops | p.blackBishops | queens, occupancy) |
                    StraightAttackers(to, p.whiteRooks | p.blackRooks | queens, occupancy) |
                    (KnightAttacks[to] & (p.whiteKnights | p.blackKnights)) | PawnsAttacking<White>(p, to) |
                    PawnsAttacking<Black>(p, to);
    for (int colour = Black; colour <= White; ++colour) {
        const int king = KingSquare(p, colour);
        if (king >= 0 && (KingAttacks[to] & SquareMask[king]))
            attackers |= SquareMask[king];
    }

    // 2. The first capture. Every capture takes one distinct square other than `to` out of the set
    // (an x-ray only uncovers a piece behind the capturer), so 64 entries hold any board, set-up
    // positions with more than 32 pieces included.
    i32 gain[64];
    gain[0] = PieceValue[p.board[to] < 0 ? -p.board[to] : p.board[to]];
    const int firstPiece = p.board[from];
    i32 standing = PieceValue[firstPiece < 0 ? -firstPiece : firstPiece];
    attackers &= ~SquareMask[from];
    attackers |= XRayAttacker(p, to, from);

    // 3. The sides take turns with their least valuable attacker.
    int side = p.whiteToMove ? Black : White;
    int last = 0;
    while (attackers && last < 63) {
        const u64 own = attackers & PiecesOf(p, side);
        if (!own)
            break;
        int square = -1;
        int type = King;
        for (const int candidate : CapturerOrder) {
            const u64 pieces = own & PieceBoard(p, side, candidate);
            if (pieces) {
                square = LowestBit(pieces);
                type = candidate;
                break;
            }
        }
        if (square < 0)
            square = KingSquare(p, side);  // only the king is left in `own`
        ++last;
        gain[last] = standing - gain[last - 1];
        standing = PieceValue[type];
        attackers &= ~SquareMask[square];
        attackers |= XRayAttacker(p, to, square);
        side ^= 1;
    }

    // 4. Each side may stop instead of recapturing: fold the list back from its end.
    for (int i = last; i >= 1; --i)
        if (-gain[i] < gain[i - 1])
            gain[i - 1] = -gain[i];
    return gain[0];
}

CMovePicker::CMovePicker(CSearchPosition& searchPosition, i32 nodePly, CMove tableMove, bool nodeInCheck,
                         bool entrySingleReply)
    : position(searchPosition),
      list(searchPosition.MoveStack[nodePly]),
      ply(nodePly),
      next(0),
      count(0),
      stage(StageHashMove),
      hashMove(0),
      killer1(0),
      killer2(0),
      inCheck(nodeInCheck),
      singleReply(entrySingleReply)
{
    if (IsMovePlausible(position, tableMove, nodeInCheck)) {
        hashMove = tableMove;
        list[0] = tableMove;
        count = 1;
    } else if (nodeInCheck) {
        count = static_cast<i32>(GenerateEvasions(position, list));
        stage = StageCaptures;
        if (count == 1)
            singleReply = 1;
    } else {
        stage = StageGenerate;
    }
}

namespace {

// Drops the first copy of `move` among the moves not yet handed out.
void RemoveMove(CMovePicker& mp, CMove move)
{
    if (move == 0)
        return;
    for (int i = mp.next; i < mp.count; ++i) {
        if (mp.list[i] == move) {
            for (int j = i + 1; j < mp.count; ++j)
                mp.list[j - 1] = mp.list[j];
            --mp.count;
            return;
        }
    }
}

// Selection, not a sort: the best of the rest is swapped into slot `next`; among equals the
// earliest slot wins because only a strictly better move replaces the one kept.
template <bool Capture>
CMove TakeBest(CMovePicker& mp)
{
    const CPosition& p = mp.position;
    int bestIndex = mp.next;
    COrderKeys best(p, mp.list[bestIndex], Capture);
    for (int i = mp.next + 1; i < mp.count; ++i) {
        COrderKeys candidate(p, mp.list[i], Capture);
        bool better;
        if constexpr (Capture)
            better = CaptureKeysBetter(p, candidate, best);  // may work out exchange values on demand
        else
            better = QuietKeysBetter(candidate, best);
        if (better) {
            best = candidate;
            bestIndex = i;
        }
    }
    const CMove move = mp.list[bestIndex];
    mp.list[bestIndex] = mp.list[mp.next];
    mp.list[mp.next++] = move;
    return move;
}

CMove TakeBestCapture(CMovePicker& mp) { return TakeBest<true>(mp); }
CMove TakeBestQuiet(CMovePicker& mp) { return TakeBest<false>(mp); }

// Appends a killer when it is a move of this position.
CMove AppendKiller(CMovePicker& mp, CMove killer)
{
    if (killer == 0 || !IsMovePlausible(mp.position, killer, false))
        return 0;
    mp.list[mp.count++] = killer;
    return killer;
}

}  // namespace

CMove NextMove(CMovePicker& mp)
{
    // A stage that adds nothing falls through to the next within the same call.
    for (;;) {
        switch (mp.stage) {
        case StageHashMove:
            mp.stage = StageGenerate;
            if (mp.next < mp.count)
                return mp.list[mp.next++];
            break;

        case StageGenerate:
            if (!mp.inCheck)
                mp.count += static_cast<i32>(GenerateCaptures(mp.position, mp.list + mp.count));
            else if (!mp.singleReply)
                mp.count += static_cast<i32>(GenerateEvasions(mp.position, mp.list + mp.count));
            RemoveMove(mp, mp.hashMove);
            mp.stage = StageCaptures;
            break;

        case StageCaptures:
            if (mp.next < mp.count)
                return TakeBestCapture(mp);
            if (mp.inCheck)
                return 0;
            mp.killer1 = AppendKiller(mp, KillerMoves.first[mp.ply]);
            mp.stage = StageKiller1;
            break;

        case StageKiller1:
            if (mp.next < mp.count)
                return TakeBestQuiet(mp);
            mp.killer2 = AppendKiller(mp, KillerMoves.second[mp.ply]);
            mp.stage = StageKiller2;
            break;

        case StageKiller2:
            if (mp.next < mp.count)
                return TakeBestQuiet(mp);
            mp.count += static_cast<i32>(GenerateQuiet(mp.position, mp.list + mp.count));
            RemoveMove(mp, mp.hashMove);
            RemoveMove(mp, mp.killer1);
            RemoveMove(mp, mp.killer2);
            mp.stage = StageQuiet;
            break;

        default:
            if (mp.next < mp.count)
                return TakeBestQuiet(mp);
            return 0;
        }
    }
}
