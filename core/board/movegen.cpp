#include "core/board/movegen.h"

#include "core/board/attacks.h"
#include "core/board/step_lists.h"

namespace {

// White visits squares from h8 down, Black from a1 up: the pieces nearest the enemy come first.
template <int Us>
inline int NextSquare(u64& set)
{
    const int square = Us == White ? HighestBit(set) : LowestBit(set);
    set &= SquareClearMask[square];
    return square;
}

inline CMove* AddPromotions(CMove* out, int from, int to, int captured)
{
    static constexpr int order[4] = {Queen, Rook, Knight, Bishop};
    for (int promotion : order)
        *out++ = BuildMove(from, to, Pawn, captured, promotion);
    return out;
}

inline int CapturedOn(const CPosition& p, int square)
{
    const int piece = p.board[square];
    return piece > 0 ? piece : -piece;
}

template <int Us>
CMove* WalkRays(const CPosition& p, CMove* out, int from, int type, const detail::RayList& rays)
{
    for (int r = 0; r < 5 && rays[from][r][0] >= 0; ++r) {
        for (int n = 0; n < 9; ++n) {
            const int to = rays[from][r][n];
            if (to < 0 || p.board[to])
                break;
            *out++ = BuildMove(from, to, type);
        }
    }
    return out;
}

template <int Us>
u32 GenerateQuietFor(const CPosition& p, CMove* list)
{
    constexpr int Them = 1 - Us;
    constexpr int forward = Us == White ? 8 : -8;
    CMove* out = list;
    const int base = Us == White ? 0 : 56;

    // 1-2. Castling: the rights stand for the king and rook on their squares.
    if (p.flags & (Us == White ? FlagWhiteKingSide : FlagBlackKingSide)) {
        if (!p.board[base + F1] && !p.board[base + G1] && !SquareAttacked(p, base + E1, Them) &&
            !SquareAttacked(p, base + F1, Them))
            *out++ = Us == White ? WhiteKingCastle : BlackKingCastle;
    }
    if (p.flags & (Us == White ? FlagWhiteQueenSide : FlagBlackQueenSide)) {
        if (!p.board[base + B1] && !p.board[base + C1] && !p.board[base + D1] &&
            !SquareAttacked(p, base + E1, Them) && !SquareAttacked(p, base + D1, Them))
            *out++ = Us == White ? WhiteQueenCastle : BlackQueenCastle;
    }

    // 3. Pawn pushes that do not promote, each single push followed by its double push.
    const int lastRank = Us == White ? 7 : 0;
    const int secondRank = Us == White ? 1 : 6;
    for (u64 pawns = PieceBoard(p, Us, Pawn); pawns;) {
        const int from = NextSquare<Us>(pawns);
        const int to = from + forward;
        if (p.board[to] || RankOf(to) == lastRank)
            continue;
        *out++ = BuildMove(from, to, Pawn);
        if (RankOf(from) == secondRank && !p.board[to + forward])
            *out++ = BuildMove(from, to + forward, Pawn);
    }

    // 4. Knights.
    for (u64 knights = PieceBoard(p, Us, Knight); knights;) {
        const int from = NextSquare<Us>(knights);
        for (int n = 0; KnightStepList[from][n] >= 0; ++n) {
            const int to = KnightStepList[from][n];
            if (!p.board[to])
                *out++ = BuildMove(from, to, Knight);
        }
    }

    // 5-7. Sliders; queens walk the rook rays first.
    for (u64 bishops = PieceBoard(p, Us, Bishop); bishops;)
        out = WalkRays<Us>(p, out, NextSquare<Us>(bishops), Bishop, BishopRayList);
    for (u64 rooks = PieceBoard(p, Us, Rook); rooks;)
        out = WalkRays<Us>(p, out, NextSquare<Us>(rooks), Rook, RookRayList);
    for (u64 queens = PieceBoard(p, Us, Queen); queens;) {
        const int from = NextSquare<Us>(queens);
        out = WalkRays<Us>(p, out, from, Queen, RookRayList);
        out = WalkRays<Us>(p, out, from, Queen, BishopRayList);
    }

    // 8. The king, without any attack test.
    const int king = KingSquare(p, Us);
    for (int n = 0; KingStepList[king][n] >= 0; ++n) {
        const int to = KingStepList[king][n];
        if (!p.board[to])
            *out++ = BuildMove(king, to, King);
    }
    return static_cast<u32>(out - list);
}

// Knight, bishop, rook or queen on `from`.
inline u64 PieceAttacks(int type, int from, u64 occupied)
{
    switch (type) {
    case Knight: return KnightAttacks[from];
    case Bishop: return BishopAttacks(from, occupied);
    case Rook: return RookAttacks(from, occupied);
    default: return BishopAttacks(from, occupied) | RookAttacks(from, occupied);
    }
}

template <int Us>
CMove* AddPieceCaptures(const CPosition& p, CMove* out, int type, u64 targets)
{
    for (u64 pieces = PieceBoard(p, Us, type); pieces;) {
        const int from = NextSquare<Us>(pieces);
        for (u64 set = PieceAttacks(type, from, p.allPieces) & targets; set;) {
            const int to = NextSquare<Us>(set);
            *out++ = BuildMove(from, to, type, CapturedOn(p, to));
        }
    }
    return out;
}

template <int Us>
u32 GenerateCapturesFor(const CPosition& p, CMove* list)
{
    constexpr int Them = 1 - Us;
    constexpr int forward = Us == White ? 8 : -8;
    CMove* out = list;
    const u64 pawns = PieceBoard(p, Us, Pawn);
    const u64 enemies = PiecesOf(p, Them);

    // 1. Push promotions.
    const u64 seventh = Us == White ? 0x00FF000000000000ULL : 0x000000000000FF00ULL;
    for (u64 set = pawns & seventh; set;) {
        const int from = NextSquare<Us>(set);
        if (!p.board[from + forward])
            out = AddPromotions(out, from, from + forward, 0);
    }

    // 2. Pawn captures towards file a, then towards file h; the en-passant square is a target.
    u64 targets = enemies;
    if (p.flags & FlagEnPassant)
        targets |= SquareMask[EnPassantSquare(p)];
    const u64 lastRankMask = Us == White ? 0xFF00000000000000ULL : 0x00000000000000FFULL;
    for (int side = 0; side < 2; ++side) {
        // White: +7 then +9; Black: -9 then -7.
        const int step = Us == White ? (side == 0 ? 7 : 9) : (side == 0 ? -9 : -7);
        const u64 movers = pawns & ~FileMask[side == 0 ? 0 : 7];
        const u64 reach = step > 0 ? movers << step : movers >> -step;
        for (u64 set = reach & targets; set;) {
            const int to = NextSquare<Us>(set);
            const int from = to - step;
            if (!p.board[to])
                *out++ = BuildEnPassant(from, to);
            else if (SquareMask[to] & lastRankMask)
                out = AddPromotions(out, from, to, CapturedOn(p, to));
            else
                *out++ = BuildMove(from, to, Pawn, CapturedOn(p, to));
        }
    }

    // 3. Pieces, then the king (no attack test).
    out = AddPieceCaptures<Us>(p, out, Knight, enemies);
    out = AddPieceCaptures<Us>(p, out, Bishop, enemies);
    out = AddPieceCaptures<Us>(p, out, Rook, enemies);
    out = AddPieceCaptures<Us>(p, out, Queen, enemies);
    const int king = KingSquare(p, Us);
    for (u64 set = KingAttacks[king] & enemies; set;) {
        const int to = NextSquare<Us>(set);
        *out++ = BuildMove(king, to, King, CapturedOn(p, to));
    }
    return static_cast<u32>(out - list);
}

inline bool IsSlider(int piece)
{
    const int type = piece > 0 ? piece : -piece;
    return type == Bishop || type == Rook || type == Queen;
}

// The kinds of evasion, in the order GenerateEvasionsFor produces them; the numbers are its steps.

// 1. Every enemy piece that checks the king on `king`. Enemy pawns are read from the board, guarded
// at the edges.
template <int Us>
inline u64 Checkers(const CPosition& p, int king)
{
    constexpr int Them = 1 - Us;
    constexpr int sign = Us == White ? 1 : -1;
    const u64 occupied = p.allPieces;
    u64 checkers = 0;
    const int kingFile = FileOf(king);
    const int pawnLeft = Us == White ? king + 7 : king - 9;
    const int pawnRight = Us == White ? king + 9 : king - 7;
    if (kingFile != 0 && pawnLeft >= 0 && pawnLeft < 64 && p.board[pawnLeft] == -sign * Pawn)
        checkers |= SquareMask[pawnLeft];
    if (kingFile != 7 && pawnRight >= 0 && pawnRight < 64 && p.board[pawnRight] == -sign * Pawn)
        checkers |= SquareMask[pawnRight];
    const u64 enemyQueens = PieceBoard(p, Them, Queen);
    checkers |= StraightAttackers(king, PieceBoard(p, Them, Rook) | enemyQueens, occupied);
    checkers |= DiagonalAttackers(king, PieceBoard(p, Them, Bishop) | enemyQueens, occupied);
    const int enemyKing = KingSquare(p, Them);
    if (enemyKing >= 0)
        checkers |= KingAttacks[king] & SquareMask[enemyKing];
    checkers |= KnightAttacks[king] & PieceBoard(p, Them, Knight);
    return checkers;
}

// 3. King moves, given the directions d1 and d2 of the checking lines (-1 for none). A step straight
// back along a checking line is still attacked once the king has left its square; without a line
// (a pawn or a knight checks first) every step is left to the caller's legality test.
template <int Us>
inline CMove* AddKingEvasions(const CPosition& p, CMove* out, int king, int d1, int d2)
{
    constexpr int Them = 1 - Us;
    for (u64 set = KingAttacks[king] & ~PiecesOf(p, Us); set;) {
        const int to = NextSquare<Us>(set);
        if (d1 >= 0) {
            const int m = DirectionTable[king][to];
            if (OppositeDirection[d1][m] || (d2 >= 0 && OppositeDirection[d2][m]))
                continue;
            if (SquareAttacked(p, to, Them))
                continue;
        }
        *out++ = BuildMove(king, to, King, CapturedOn(p, to));
    }
    return out;
}

// 5a. Pawn captures of the single checker, from the file-a side and then from the file-h side, each
// followed by the en-passant capture from that side when the checker is the pawn that has just
// made its double step.
template <int Us>
inline CMove* AddPawnCapturesOfChecker(const CPosition& p, CMove* out, int checker)
{
    constexpr int sign = Us == White ? 1 : -1;
    constexpr int forward = Us == White ? 8 : -8;
    const int checkerFile = FileOf(checker);
    const bool epOnChecker = (p.flags & FlagEnPassant) && EnPassantSquare(p) == checker + forward;
    const bool lastRank = RankOf(checker) == (Us == White ? 7 : 0);
    for (int side = 0; side < 2; ++side) {
        if (checkerFile == (side == 0 ? 0 : 7))
            continue;
        const int from = Us == White ? checker - (side == 0 ? 9 : 7) : checker + (side == 0 ? 7 : 9);
        if (from >= 0 && from < 64 && p.board[from] == sign * Pawn && !IsPinned(p, from)) {
            if (lastRank)
                out = AddPromotions(out, from, checker, CapturedOn(p, checker));
            else
                *out++ = BuildMove(from, checker, Pawn, CapturedOn(p, checker));
        }
        const int beside = checker + (side == 0 ? -1 : 1);
        if (epOnChecker && p.board[beside] == sign * Pawn && !IsPinned(p, beside))
            *out++ = BuildEnPassant(beside, checker + forward);
    }
    return out;
}

// 5b. Pawn pushes onto the squares between the king and a checking slider (`between`, empty for any
// other checker): double pushes first, then single pushes.
template <int Us>
inline CMove* AddBlockingPushes(const CPosition& p, CMove* out, u64 between)
{
    constexpr int sign = Us == White ? 1 : -1;
    constexpr int forward = Us == White ? 8 : -8;
    if (!between)
        return out;
    const int doubleRank = Us == White ? 3 : 4;
    for (u64 set = between & (0xFFULL << (8 * doubleRank)); set;) {
        const int to = NextSquare<Us>(set);
        const int from = to - 2 * forward;
        if (p.board[from] == sign * Pawn && !p.board[to - forward] && !IsPinned(p, from))
            *out++ = BuildMove(from, to, Pawn);
    }
    for (u64 set = between; set;) {
        const int to = NextSquare<Us>(set);
        const int from = to - forward;
        if (from < 0 || from >= 64 || p.board[from] != sign * Pawn || IsPinned(p, from))
            continue;
        if (RankOf(to) == (Us == White ? 7 : 0))
            out = AddPromotions(out, from, to, 0);
        else
            *out++ = BuildMove(from, to, Pawn);
    }
    return out;
}

// 6. Knights, bishops, rooks and queens that are not pinned and reach `targets` (the checker, and
// the squares between it and the king when it is a slider).
template <int Us>
inline CMove* AddPieceEvasions(const CPosition& p, CMove* out, u64 targets)
{
    for (int type = Knight; type <= Queen; ++type) {
        for (u64 pieces = PieceBoard(p, Us, type); pieces;) {
            const int from = NextSquare<Us>(pieces);
            const u64 attacks = PieceAttacks(type, from, p.allPieces) & targets;
            if (!attacks || IsPinned(p, from))
                continue;
            for (u64 set = attacks; set;) {
                const int to = NextSquare<Us>(set);
                *out++ = BuildMove(from, to, type, CapturedOn(p, to));
            }
        }
    }
    return out;
}

template <int Us>
u32 GenerateEvasionsFor(const CPosition& p, CMove* list)
{
    CMove* out = list;
    const int king = KingSquare(p, Us);

    // 1. Checkers.
    const u64 checkers = Checkers<Us>(p, king);
    const int count = PopCount(checkers);
    if (count == 0)
        return 0;

    // 2. Check lines: only a slider has one.
    const int first = LowestBit(checkers);
    const int d1 = IsSlider(p.board[first]) ? DirectionTable[king][first] : -1;
    int d2 = -1;
    if (count == 2) {
        const int second = HighestBit(checkers);
        d2 = IsSlider(p.board[second]) ? DirectionTable[king][second] : -1;
    }

    // 3. King moves.
    out = AddKingEvasions<Us>(p, out, king, d1, d2);

    // 4. Double check: only the king can move.
    if (count >= 2)
        return static_cast<u32>(out - list);

    // 5. Pawns against the single checker: captures (en passant included), then blocking pushes.
    const int checker = first;
    const u64 between = IsSlider(p.board[checker]) ? BetweenMask[king][checker] : 0;
    out = AddPawnCapturesOfChecker<Us>(p, out, checker);
    out = AddBlockingPushes<Us>(p, out, between);

    // 6. Pieces that capture the checker or block its line.
    out = AddPieceEvasions<Us>(p, out, SquareMask[checker] | between);
    return static_cast<u32>(out - list);
}

}  // namespace

u32 GenerateQuiet(const CPosition& p, CMove* list)
{
    return p.whiteToMove ? GenerateQuietFor<White>(p, list) : GenerateQuietFor<Black>(p, list);
}

u32 GenerateCaptures(const CPosition& p, CMove* list)
{
    return p.whiteToMove ? GenerateCapturesFor<White>(p, list) : GenerateCapturesFor<Black>(p, list);
}

u32 GenerateEvasions(const CPosition& p, CMove* list)
{
    return p.whiteToMove ? GenerateEvasionsFor<White>(p, list) : GenerateEvasionsFor<Black>(p, list);
}

bool IsPinned(const CPosition& p, int square)
{
    const int king = p.whiteToMove ? p.whiteKingSq : p.blackKingSq;
    const int d = DirectionTable[king][square];
    if (d < 0 || (BetweenMask[king][square] & p.allPieces))
        return false;
    const int behind = SquareBehind(king, square, p.allPieces);
    if (behind < 0)
        return false;
    const int piece = p.board[behind];
    const int enemySign = p.whiteToMove ? -1 : 1;
    if (piece * enemySign <= 0)
        return false;
    const int type = piece * enemySign;
    return type == Queen || (d >= 4 ? type == Bishop : type == Rook);
}
