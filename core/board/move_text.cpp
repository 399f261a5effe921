#include "core/board/move_text.h"

#include <cstdlib>

#include "core/board/attacks.h"
#include "core/board/makemove.h"
#include "core/board/movegen.h"

namespace {

bool OnBoard(int square) { return square >= 0 && square < 64; }

bool OnFirstOrLastRank(int square) { return RankOf(square) == 0 || RankOf(square) == 7; }

char PromotionLetter(int type)
{
    switch (type) {
    case Knight: return 'n';
    case Bishop: return 'b';
    case Rook: return 'r';
    case Queen: return 'q';
    default: return '?';
    }
}

// The word from the board alone (castling, en passant, promotion, plain), not yet validated.
CMove BuildFromBoard(int from, int to, int promotion, const CPosition& p)
{
    const int piece = p.board[from];
    const int target = p.board[to];
    // 1. Castling: the king's two-square step from its home square; the rights are not looked at.
    if (p.whiteToMove && from == E1 && piece == King) {
        if (to == G1)
            return WhiteKingCastle;
        if (to == C1)
            return WhiteQueenCastle;
    }
    if (!p.whiteToMove && from == E8 && piece == -King) {
        if (to == G8)
            return BlackKingCastle;
        if (to == C8)
            return BlackQueenCastle;
    }
    // 2. En passant: a pawn's diagonal step forward to an empty square.
    if (target == 0) {
        if (p.whiteToMove && piece == Pawn && (to == from + 7 || to == from + 9))
            return BuildEnPassant(from, to);
        if (!p.whiteToMove && piece == -Pawn && (to == from - 9 || to == from - 7))
            return BuildEnPassant(from, to);
    }
    // 3. A promotion is a pawn move whatever stands on the from-square.
    if (promotion != 0)
        return BuildMove(from, to, Pawn, std::abs(target), promotion);
    // 4. Anything else: the piece on the from-square and what it captures.
    return BuildMove(from, to, std::abs(piece), std::abs(target));
}

}  // namespace

char PieceLetter(u32 type)
{
    switch (type) {
    case Knight: return 'N';
    case Bishop: return 'B';
    case Rook: return 'R';
    case Queen: return 'Q';
    case King: return 'K';
    default: return '?';
    }
}

CString SquareName(int square)
{
    const char name[2] = {static_cast<char>('a' + FileOf(square)), static_cast<char>('1' + RankOf(square))};
    return CString(name, 2);
}

int SquareFromText(char file, char rank)
{
    // Letters out of range, read as they stand, would name another square than the one written.
    if (file < 'a' || file > 'h' || rank < '1' || rank > '8')
        return -1;
    return (file - 'a') + 8 * (rank - '1');
}

CString CharToText(char c)
{
    return CString(c);
}

CMove MoveFromSquares(int from, int to, int promotion, const CPosition& p)
{
    // The squares come from input text: nothing outside the board may index it.
    if (!OnBoard(from) || !OnBoard(to))
        return 0;
    if (promotion != 0 && (promotion < Knight || promotion > Queen))
        return 0;
    const CMove move = BuildFromBoard(from, to, promotion, p);
    // Validation: a real piece, a real capture, at most one of the three special bits.
    const int moving = MovingType(move);
    if (moving < Pawn || moving > King || CapturedType(move) > King)
        return 0;
    const int specials = (IsEnPassant(move) ? 1 : 0) + (IsKingCastle(move) ? 1 : 0) + (IsQueenCastle(move) ? 1 : 0);
    if (specials > 1)
        return 0;
    // A pawn that reaches the edge rank without becoming a piece would stand where no pawn may.
    if (moving == Pawn && PromotionType(move) == 0 && OnFirstOrLastRank(to))
        return 0;
    return move;
}

CMove MoveFromCoordinates(const CString& text, const CPosition& p)
{
    if (text.GetLength() < 4)
        return 0;
    const int from = SquareFromText(text[0], text[1]);
    const int to = SquareFromText(text[2], text[3]);
    int promotion = 0;
    for (int type = Knight; type <= Queen && text.GetLength() == 5; ++type) {
        if (text[4] == PromotionLetter(type))
            promotion = type;
    }
    return MoveFromSquares(from, to, promotion, p);
}

CString MoveToCoordinates(CMove move)
{
    CString text = SquareName(MoveFrom(move)) + SquareName(MoveTo(move));
    if (PromotionType(move) != 0)
        text += PromotionLetter(PromotionType(move));
    return text;
}

CString MoveToSan(CMove move, CPosition& p, bool checkSign)
{
    const int from = MoveFrom(move);
    const int to = MoveTo(move);
    const int type = MovingType(move);
    const bool capture = CapturedType(move) != 0;
    CString san;
    // 1. Castling, 2. pawns, 3. the king, 4. the other pieces with the disambiguation they need.
    if (IsKingCastle(move)) {
        san = "O-O";
    } else if (IsQueenCastle(move)) {
        san = "O-O-O";
    } else if (type == Pawn) {
        if (capture)
            san = CString(static_cast<char>('a' + FileOf(from))) + "x";
        san += SquareName(to);
        if (PromotionType(move) != 0)
            san += CString("=") + PieceLetter(static_cast<u32>(PromotionType(move)));
    } else if (type == King) {
        san = CString("K") + (capture ? "x" : "") + SquareName(to);
    } else {
        san = CString(PieceLetter(static_cast<u32>(type)));
        const int other = OtherAttackerOfSquare(p, type, from, to);
        if (other < -1) {
            // Three or more such pieces: the full from-square, pins not looked at.
            san += SquareName(from);
        } else if (other >= 0 && !PinForbidsMove(p, other, to)) {
            san += FileOf(from) != FileOf(other) ? static_cast<char>('a' + FileOf(from))
                                                 : static_cast<char>('1' + RankOf(from));
        }
        if (capture)
            san += "x";
        san += SquareName(to);
    }
    // 5. The check sign; a mate is written with "+" as well.
    if (checkSign) {
        const u32 oldFlags = MakeMove(p, move);
        if (InCheck(p))
            san += "+";
        UnmakeMove(p, move, oldFlags);
    }
    return san;
}

int OtherAttackerOfSquare(const CPosition& p, int type, int from, int to)
{
    // Kings have no bitboard, and only one stands on each side.
    if (type < Pawn || type > Queen)
        return -1;
    const int colour = p.whiteToMove ? White : Black;
    u64 reach;
    if (type == Knight)
        reach = KnightAttacks[to];
    else if (type == Bishop)
        reach = BishopAttacks(to, p.allPieces);
    else if (type == Rook)
        reach = RookAttacks(to, p.allPieces);
    else
        reach = BishopAttacks(to, p.allPieces) | RookAttacks(to, p.allPieces);
    const u64 others = reach & PieceBoard(p, colour, type) & SquareClearMask[from];
    const int count = PopCount(others);
    if (count == 0)
        return -1;
    return count == 1 ? LowestBit(others) : -count;
}

bool PinForbidsMove(const CPosition& p, int square, int target)
{
    const int king = KingSquare(p, p.whiteToMove ? White : Black);
    if (king < 0 || !IsPinned(p, square))
        return false;
    // A pinned piece may still slide along the pin line, towards its king or towards the pinner.
    const int pinLine = DirectionTable[king][square];
    const int targetLine = DirectionTable[king][target];
    const bool onLine = targetLine >= 0 && (targetLine == pinLine || OppositeDirection[pinLine][targetLine]);
    return !onLine;
}
