// Attack and legality tests: check, the legality of the move just made, and the plausibility of a
// move that did not come from the generator for this position.
#pragma once

#include "core/board/position.h"

// The squares that the pawns of `Colour` in `pawns` attack. Shifts, not the pawn tables, so that
// squares of the first and last ranks (where the tables are empty) count as well.
template <int Colour>
constexpr u64 PawnAttackSet(u64 pawns)
{
    constexpr u64 fileA = 0x0101010101010101ULL;
    constexpr u64 fileH = fileA << 7;
    if constexpr (Colour == White)
        return ((pawns & ~fileA) << 7) | ((pawns & ~fileH) << 9);
    else
        return ((pawns & ~fileA) >> 9) | ((pawns & ~fileH) >> 7);
}

// The pawns of `Colour` that attack `square`: they stand where a pawn of the other colour on the
// square would attack.
template <int Colour>
inline u64 PawnsAttacking(const CPosition& p, int square)
{
    return PawnAttackSet<1 - Colour>(SquareMask[square]) & PieceBoard(p, Colour, Pawn);
}

// The pieces of `sliders` lined up on a square along its four `rays` (BishopRays[square] or
// RookRays[square]): on each ray, from the nearest piece outward, every slider met until the first
// other piece. Unlike DiagonalAttackers and StraightAttackers, a slider behind another counts too.
// The count comes with the squares: a bit count is a library call on the 32-bit target.
struct CSliderRow {
    u64 squares = 0;
    int count = 0;
};

inline CSliderRow SlidersInRow(const u64 (&rays)[4], u64 sliders, u64 occupancy)
{
    CSliderRow row;
    for (int d = 0; d < 4; ++d) {
        // Most rays hold none of the few sliders: nothing to walk.
        if (!(rays[d] & sliders))
            continue;
        for (u64 blockers = rays[d] & occupancy; blockers;) {
            const int square = NearestOnRay(d, blockers);
            if (!(sliders & SquareMask[square]))
                break;
            row.squares |= SquareMask[square];
            ++row.count;
            blockers &= SquareClearMask[square];
        }
    }
    return row;
}

// Is `king` (the square of a king of the colour opposite to `attacker`) attacked by `attacker`?
// Pawns are looked up on the board, with the edge guards the pawn tables cannot give on ranks 1 and 8.
template <int Attacker>
inline bool KingAttacked(const CPosition& p, int king)
{
    constexpr int pawn = Attacker == White ? Pawn : -Pawn;
    const int file = FileOf(king);
    if constexpr (Attacker == Black) {
        if (king < 48 && ((file != 0 && p.board[king + 7] == pawn) || (file != 7 && p.board[king + 9] == pawn)))
            return true;
    } else {
        if (king >= 16 && ((file != 0 && p.board[king - 9] == pawn) || (file != 7 && p.board[king - 7] == pawn)))
            return true;
    }
    if (KnightAttacks[king] & PieceBoard(p, Attacker, Knight))
        return true;
    const u64 queens = PieceBoard(p, Attacker, Queen);
    if (DiagonalAttackers(king, PieceBoard(p, Attacker, Bishop) | queens, p.allPieces))
        return true;
    if (StraightAttackers(king, PieceBoard(p, Attacker, Rook) | queens, p.allPieces))
        return true;
    const int enemyKing = KingSquare(p, Attacker);
    return enemyKing >= 0 && (KingAttacks[king] & SquareMask[enemyKing]);
}

// Is `square` attacked by any piece of `attacker`, the board as it stands?
bool SquareAttacked(const CPosition& p, int square, int attacker);

// The king of the side to move is attacked.
inline bool InCheck(const CPosition& p)
{
    return p.whiteToMove ? KingAttacked<Black>(p, p.whiteKingSq) : KingAttacked<White>(p, p.blackKingSq);
}

// The king of the side not to move is attacked: after MakeMove, the move was illegal.
inline bool OpponentInCheck(const CPosition& p)
{
    return p.whiteToMove ? KingAttacked<White>(p, p.blackKingSq) : KingAttacked<Black>(p, p.whiteKingSq);
}

// Could the generator have produced `move` here? Leaving the own king attacked is not tested.
bool IsMovePlausible(const CPosition& p, CMove move, bool inCheck);
