#include "core/eval/eval_endgame.h"

#include <cstdlib>

#include "core/eval/eval_common.h"

namespace {

using namespace eval;

// White's tables, rank 8 first (centre, king side, queen side); Black reads them mirrored.
constexpr i32 KingPlacementRows[3][64] = {
    {-50, -40, -30, -20, -20, -30, -40, -50,
     -30, -20, -10,   0,   0, -10, -20, -30,
     -30, -10,   0,  10,  10,   0, -10, -30,
     -30, -10,  20,  30,  30,  20, -10, -30,
     -30, -10,  30,  40,  40,  30, -10, -30,
     -30, -10,  30,  40,  40,  30, -10, -30,
     -30, -30,   0,   0,   0,   0, -30, -30,
     -50, -30, -30, -30, -30, -30, -30, -50},
    {-90, -70, -50, -40, -30, -20, -20, -30,
     -70, -50, -30, -20, -10, -10, -10, -10,
     -70, -50, -30, -10,  20,  20,  20,   0,
     -70, -50, -30, -10,  30,  30,  30,   0,
     -70, -50, -30, -10,  30,  30,  30,   0,
     -70, -50, -30, -10,  30,  30,  30,   0,
     -70, -50, -30, -30,   0,   0,   0, -10,
     -90, -70, -50, -30, -30, -30, -30, -30},
    {-30, -20, -20, -30, -40, -50, -70, -90,
     -10, -10, -10, -10, -20, -30, -50, -70,
       0,  20,  20,  20, -10, -30, -50, -70,
       0,  30,  30,  30, -10, -30, -50, -70,
       0,  30,  30,  30, -10, -30, -50, -70,
       0,  30,  30,  30, -10, -30, -50, -70,
     -10,   0,   0,   0, -20, -30, -50, -70,
     -30, -30, -30, -30, -30, -50, -70, -90},
};
enum KingPlacement { CentreTable, KingSideTable, QueenSideTable };

template <int Us>
i32 KingPlacementTable(int table, int square)
{
    const int white = Relative<Us>(square);
    return KingPlacementRows[table][(7 - RankOf(white)) * 8 + FileOf(white)];
}

// By the losing king's square (symmetric, so rank order does not matter).
constexpr i32 MatingEdgeTable[64] = {
    100, 96, 93, 90, 90, 93, 96, 100,
    96,  80, 70, 60, 60, 70, 80, 96,
    93,  70, 60, 50, 50, 60, 70, 93,
    90,  60, 50, 40, 40, 50, 60, 90,
    90,  60, 50, 40, 40, 50, 60, 90,
    93,  70, 60, 50, 50, 60, 70, 93,
    96,  80, 70, 60, 60, 70, 80, 96,
    100, 96, 93, 90, 90, 93, 96, 100,
};

// By the bare king's square: 100 in the corners of the bishop's colour, 30 on the other long diagonal.
inline i32 MatingCornerTable(bool darkBishop, int square)
{
    const int file = FileOf(square);
    const int rank = RankOf(square);
    return 30 + 10 * (darkBishop ? std::abs(7 - file - rank) : std::abs(file - rank));
}

constexpr u64 FilesAToD = FileA | (FileA << 1) | (FileA << 2) | (FileA << 3);
constexpr u64 FilesEToH = ~FilesAToD;
constexpr u64 FilesBToG = ~(FileA | FileH);

template <int Us>
constexpr i32 WinBit = Us == White ? 1 : 2;

// Two bishops against a knight, without pawns: the one minor-piece edge that still wins.
template <int Us>
bool TwoBishopsAgainstKnight(const CPosition& p)
{
    return p.phase[Us] == 6 && p.phase[Them<Us>] == 3 && !Knights<Us>(p) && Knights<Them<Us>>(p);
}

// Rook pawns only, with at most a minor piece: drawn when the defending king holds the corner.
template <int Us>
bool RookPawnsDrawn(const CPosition& p)
{
    constexpr int them = Them<Us>;
    const u64 pawns = Pawns<Us>(p);
    if (!pawns || (pawns & FilesBToG) || p.phase[Us] > 3)
        return false;
    if (p.phase[Us] == 3 && Knights<Us>(p))
        return false;
    if (p.phase[Us] == 0 && (pawns & FileA) && (pawns & FileH))
        return false;
    if (Bishops<Us>(p)) {
        // The bishop wins when it controls the promotion corner (h8 dark, a8 light for White).
        const u64 dark = RelativeSet<Us>(DarkSquares);
        const bool darkBishop = (Bishops<Us>(p) & dark) && !(Bishops<them>(p) & dark);
        if (darkBishop ? (pawns & FileH) : (pawns & FileA))
            return false;
    }
    // The king race to the corner.
    const int corner = Relative<Us>((pawns & FileA) ? A8 : H8);
    const int pawn = MostAdvanced<Us>(pawns & FileMaskOfSquare[corner]);
    const int defender = KingDistance[KingOf<them>(p)][corner];
    if (defender <= 1)
        return true;
    const int tempo = ToMove<Us>(p) ? 1 : 0;
    if (defender >= KingDistance[KingOf<Us>(p)][corner] - tempo || defender > KingDistance[pawn][corner] - tempo)
        return false;
    return true;
}

i32 WinnableEqualMajors(const CPosition& p)
{
    const int whitePawnCount = PopCount(p.whitePawns);
    const int blackPawnCount = PopCount(p.blackPawns);
    i32 r = 3;
    // 1. A minor piece up without pawns does not win, except two bishops against a knight.
    if (!whitePawnCount && p.minorCount[White] - p.minorCount[Black] == 1 && !TwoBishopsAgainstKnight<White>(p))
        r &= ~WinBit<White>;
    if (!blackPawnCount && p.minorCount[Black] - p.minorCount[White] == 1 && !TwoBishopsAgainstKnight<Black>(p))
        r &= ~WinBit<Black>;
    if (r < 3)
        return r;
    // 2. Pawn endings with pawns off the edge files on both sides.
    if (p.phase[White] == 0 && p.phase[Black] == 0 && (p.whitePawns & FilesBToG) && (p.blackPawns & FilesBToG))
        return 3;
    // 3. No pieces and at most one pawn against pieces.
    if (p.phase[Black] == 0 && (blackPawnCount == 0 || (blackPawnCount == 1 && p.phase[White] != 0)))
        r &= ~WinBit<Black>;
    if (p.phase[White] == 0 && (whitePawnCount == 0 || (whitePawnCount == 1 && p.phase[Black] != 0)))
        r &= ~WinBit<White>;
    // 4. Rook pawns.
    if (RookPawnsDrawn<White>(p))
        r &= ~WinBit<White>;
    if (RookPawnsDrawn<Black>(p))
        r &= ~WinBit<Black>;
    // 5.
    if (whitePawnCount && blackPawnCount)
        return r;
    // 6. Two bishops against a knight is decided in step 1.
    // 7. Two knights cannot force mate of a bare king.
    if (!whitePawnCount && p.phase[White] == 6 && !p.whiteBishops && p.phase[Black] + blackPawnCount == 0)
        r &= ~WinBit<White>;
    if (!blackPawnCount && p.phase[Black] == 6 && !p.blackBishops && p.phase[White] + whitePawnCount == 0)
        r &= ~WinBit<Black>;
    return r;
}

template <int Us>
bool BareKingStalemateOf(const CPosition& p)
{
    constexpr int them = Them<Us>;
    if (p.material[Us] != 20000)
        return false;
    const u64 pawnCover = PawnAttackSet<them>(Pawns<them>(p));
    const u64 diagonal = Bishops<them>(p) | Queens<them>(p);
    const u64 line = Rooks<them>(p) | Queens<them>(p);
    const int enemyKing = KingOf<them>(p);
    for (u64 zone = KingAttacks[KingOf<Us>(p)]; zone; zone &= zone - 1) {
        const int q = LowestBit(zone);
        const bool covered = (pawnCover & SquareMask[q]) || (KnightAttacks[q] & Knights<them>(p)) ||
                             DiagonalAttackers(q, diagonal, p.allPieces) || StraightAttackers(q, line, p.allPieces) ||
                             (enemyKing >= 0 && (KingAttacks[q] & SquareMask[enemyKing]));
        if (!covered)
            return false;
    }
    return true;
}

}  // namespace

bool BareKingStalemate(const CPosition& p)
{
    return p.whiteToMove ? BareKingStalemateOf<White>(p) : BareKingStalemateOf<Black>(p);
}

i32 WinnableSides(const CPosition& p)
{
    if (p.majorCount[White] == p.majorCount[Black])
        return WinnableEqualMajors(p);
    // Majors against minors of the same count, without pawns of the stronger side: no win.
    const i32 majorLead = p.majorCount[White] - p.majorCount[Black];
    const i32 minorLead = p.minorCount[Black] - p.minorCount[White];
    if (majorLead > 0 && majorLead == minorLead && !p.whitePawns)
        return 2;
    if (majorLead < 0 && -majorLead == -minorLead && !p.blackPawns)
        return 1;
    return 3;
}

i32 MatingTerm(const CPosition& p)
{
    const i32 kings = KingDistance[p.whiteKingSq][p.blackKingSq];
    if (p.phase[White] == 6 && p.phase[Black] == 0 && p.whiteBishops && p.whiteKnights)
        return (2 - kings) * 15 + MatingCornerTable((p.whiteBishops & DarkSquares) != 0, p.blackKingSq);
    if (p.phase[Black] == 6 && p.phase[White] == 0 && p.blackBishops && p.blackKnights)
        return (kings - 2) * 15 - MatingCornerTable((p.blackBishops & DarkSquares) != 0, p.whiteKingSq);
    if (p.material[White] > p.material[Black])
        return (2 - kings) * 15 + MatingEdgeTable[p.blackKingSq];
    if (p.material[Black] > p.material[White])
        return (kings - 2) * 15 - MatingEdgeTable[p.whiteKingSq];
    return 0;
}

i32 EvalKingPlacement(const CPosition& p)
{
    const u64 pawns = p.whitePawns | p.blackPawns;
    int table = CentreTable;
    if (pawns && !(pawns & FilesAToD))
        table = KingSideTable;
    else if (pawns && !(pawns & FilesEToH))
        table = QueenSideTable;
    return KingPlacementTable<White>(table, p.whiteKingSq) - KingPlacementTable<Black>(table, p.blackKingSq);
}
