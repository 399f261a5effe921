/*
 * Answers whether a square is attacked by a given colour, and whether a move word could have been
 * generated for the position as it stands. SquareAttacked picks the KingAttacked template by
 * colour. IsMovePlausible decodes the word and checks the mover, then sends castling to
 * CastlingPlausible and tests the other kinds against the board.
 */
#include "core/board/attacks.h"

bool SquareAttacked(const CPosition& p, int square, int attacker)
{
    // Any attacker value other than White is taken as Black; KingAttacked works for any square,
    // not only a king's.
    return attacker == White ? KingAttacked<White>(p, square) : KingAttacked<Black>(p, square);
}

namespace {

bool CastlingPlausible(const CPosition& p, bool kingSide)
{
    const bool white = p.whiteToMove != 0;
    const int sign = white ? 1 : -1;
    const int base = white ? 0 : 56;
    const int enemy = white ? Black : White;
    const u32 right = white ? (kingSide ? FlagWhiteKingSide : FlagWhiteQueenSide)
                            : (kingSide ? FlagBlackKingSide : FlagBlackQueenSide);
    // The right alone is not enough: the king must still stand at home, e.g. base 56 plus E1 is e8
    // for Black.
    if (!(p.flags & right) || p.board[base + E1] != sign * King)
        return false;
    // Enemy pawns on the rank in front of the king's way (e2/g2 or c2/e2 for White).
    const int front = white ? 8 : -8;
    const int enemyPawn = -sign * Pawn;
    if (kingSide) {
        if (p.board[base + F1] || p.board[base + G1] || p.board[base + H1] != sign * Rook)
            return false;
        if (p.board[base + E1 + front] == enemyPawn || p.board[base + G1 + front] == enemyPawn)
            return false;
        // Only the square the king crosses is tested here, since the caller's inCheck already
        // covers its start square.
        return !SquareAttacked(p, base + F1, enemy);
    }
    if (p.board[base + D1] || p.board[base + C1] || p.board[base + B1] || p.board[base + A1] != sign * Rook)
        return false;
    if (p.board[base + C1 + front] == enemyPawn || p.board[base + E1 + front] == enemyPawn)
        return false;
    return !SquareAttacked(p, base + D1, enemy);
}

}  // namespace

bool IsMovePlausible(const CPosition& p, CMove move, bool inCheck)
{
    if (move == 0)
        return false;
    const int from = MoveFrom(move);
    const int to = MoveTo(move);
    const int piece = p.board[from];
    const bool white = p.whiteToMove != 0;
    const int sign = white ? 1 : -1;
    // Empty squares and the opponent's pieces fail: for Black, sign -1 turns a negative code
    // positive.
    if (piece * sign < 1)
        return false;

    if (IsKingCastle(move))
        return !inCheck && CastlingPlausible(p, true);
    if (IsQueenCastle(move))
        return !inCheck && CastlingPlausible(p, false);

    const int lastRank = white ? 7 : 0;
    if (IsEnPassant(move)) {
        return piece == sign * Pawn && p.board[to] == 0 && (p.flags & FlagEnPassant) &&
               to == EnPassantSquare(p);
    }

    const int captured = CapturedType(move);
    if (captured) {
        // The target must hold exactly the opponent piece the word names, and a king is never a
        // capture.
        if (captured == King || p.board[to] != -sign * captured)
            return false;
    } else if (p.board[to] != 0) {
        return false;
    }

    const int promotion = PromotionType(move);
    if (promotion) {
        // Only a pawn reaching the last rank promotes, and only to a knight, bishop, rook or queen:
        // anything else would leave a pawn on the last rank or conjure a piece.
        return piece == sign * Pawn && RankOf(to) == lastRank && promotion >= Knight && promotion <= Queen;
    }

    if (piece != sign * MovingType(move))
        return false;
    const int type = MovingType(move);
    if (type == Pawn) {
        if (RankOf(to) == lastRank)
            return false;
        if (to == from + 16 * sign && p.board[from + 8 * sign] != 0)
            return false;
    }
    // Knights and kings need no path; any piece between blocks a slider.
    if ((type == Bishop || type == Rook || type == Queen) && (p.allPieces & BetweenMask[from][to]))
        return false;
    return true;
}
