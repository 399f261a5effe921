#include "core/eval/eval_pieces.h"

#include <algorithm>

#include "core/eval/eval_common.h"

namespace {

using namespace eval;

// Tropism by KingDistance or file distance to the enemy king.
constexpr i32 MinorTropism[8] = {3, 3, 3, 2, 1, 0, 0, 0};
constexpr i32 RookTropism[8] = {3, 3, 3, 2, 1, 0, 0, 0};
constexpr i32 RookFileTropism[8] = {4, 3, 1, 0, 0, 0, 0, 0};
constexpr i32 QueenTropism[8] = {4, 4, 4, 2, 1, 0, 0, 0};
constexpr i32 QueenFileTropism[8] = {5, 5, 3, 0, 0, 0, 0, 0};

// White's table, rank 8 first; Black reads it mirrored.
constexpr i32 KnightOutpostRows[64] = {
    0, 0, 0, 0,  0,  0, 0, 0,
    0, 0, 4, 8,  8,  4, 0, 0,
    0, 0, 8, 12, 12, 8, 0, 0,
    0, 0, 8, 10, 10, 8, 0, 0,
    0, 0, 0, 4,  4,  0, 0, 0,
    0, 0, 0, 0,  0,  0, 0, 0,
    0, 0, 0, 0,  0,  0, 0, 0,
    0, 0, 0, 0,  0,  0, 0, 0,
};

template <int Us>
i32 KnightOutpostTable(int square)
{
    const int white = Relative<Us>(square);
    return KnightOutpostRows[(7 - RankOf(white)) * 8 + FileOf(white)];
}

constexpr u64 FilesAToC = FileA | (FileA << 1) | (FileA << 2);
constexpr u64 FilesFToH = (FileA << 5) | (FileA << 6) | (FileA << 7);
constexpr u64 Rank7 = Rank1 << 48;

inline u64 SquaresOfColour(int square) { return SquareColour[square] == 0 ? DarkSquares : LightSquares; }

// File distance to the enemy king, or 7 (no file tropism) when an own pawn stands beside the piece
// or in front of it on its own or an adjacent file.
template <int Us>
int TropismFile(const CPosition& p, int square)
{
    return (PassedOrSideMask[Us][square] & Pawns<Us>(p)) ? 7 : FileDistance[square][KingOf<Them<Us>>(p)];
}

template <int Us>
i32 KnightsSide(CPosition& p)
{
    constexpr int them = Them<Us>;
    const u64 own = Pieces<Us>(p);
    const int enemyKing = KingOf<them>(p);
    i32 s = 0;
    for (u64 set = Knights<Us>(p); set; set &= set - 1) {
        const int q = LowestBit(set);
        p.kingAttack[Us] += MinorTropism[KingDistance[q][enemyKing]];
        s += PopCount(KnightAttacks[q] & ~own);
        const i32 v = KnightOutpostTable<Us>(q);
        if (v != 0 && !(PassedPawnMask[Us][q] & Pawns<them>(p)) && !(FrontSpan[Us][q] & Pawns<Us>(p))) {
            s += v;
            const u64 defenders = PawnsAttacking<Us>(p, q);
            if (defenders) {
                if (PopCount(defenders) >= 2)
                    s += v;
                else if ((Knights<them>(p) | Bishops<them>(p)) & SquaresOfColour(q))
                    s += v >> 1;
                else
                    s += v;
            }
        }
    }
    return s;
}

// A bishop on `home` or with a free line to it, the fianchetto pawn pushed and the king beside.
template <int Us>
bool Fianchetto(const CPosition& p, int bishop, int whiteHome, int whitePawn)
{
    const int home = Relative<Us>(whiteHome);
    const u64 pawns = Pawns<Us>(p);
    return KingDistance[KingOf<Us>(p)][home] <= 1 && (pawns & SquareMask[Relative<Us>(whitePawn)]) &&
           !(pawns & SquareMask[home]) && (bishop == home || !(BetweenMask[bishop][home] & p.allPieces));
}

template <int Us>
i32 BishopsSide(CPosition& p)
{
    constexpr int them = Them<Us>;
    const u64 own = Pieces<Us>(p);
    const u64 bishops = Bishops<Us>(p);
    const int enemyKing = KingOf<them>(p);
    i32 s = 0;
    for (u64 set = bishops; set; set &= set - 1) {
        const int q = LowestBit(set);
        p.kingAttack[Us] += MinorTropism[KingDistance[q][enemyKing]];
        s += 4 * PopCount(KingAttacks[q] & ~own);
        if (p.endgame == 1)
            continue;
        if (Fianchetto<Us>(p, q, G2, G3) || Fianchetto<Us>(p, q, B2, B3))
            s += 10;
    }

    const u64 allPawns = p.whitePawns | p.blackPawns;
    if (PopCount(bishops) == 2)
        return s + (PopCount(allPawns) > 8 ? 10 : 20);
    // Own pawns on the squares of the bishop's colour; without a bishop, White counts its pawns on
    // dark squares and Black (mirrored) on light ones.
    const u64 light = RelativeSet<Us>(LightSquares);
    if (bishops & light)
        s -= 4 * PopCount(Pawns<Us>(p) & light);
    else
        s -= 4 * PopCount(Pawns<Us>(p) & ~light);
    if (p.phase[Us] <= 6 && !Bishops<them>(p) && (allPawns & FilesAToC) && (allPawns & FilesFToH))
        s += 30;
    return s;
}

template <int Us>
i32 RooksSide(CPosition& p)
{
    constexpr int them = Them<Us>;
    const u64 own = Pieces<Us>(p);
    const int enemyKing = KingOf<them>(p);
    const u64 allPawns = p.whitePawns | p.blackPawns;
    i32 s = 0;
    for (u64 set = Rooks<Us>(p); set; set &= set - 1) {
        const int q = LowestBit(set);
        // 1. Nearness to the enemy king.
        p.kingAttack[Us] += std::max(RookFileTropism[TropismFile<Us>(p, q)], RookTropism[KingDistance[q][enemyKing]]);
        // 2. Open and half-open files.
        const u64 file = FileMaskOfSquare[q];
        if (!(file & allPawns))
            s += 12;
        else if (!(file & Pawns<Us>(p)))
            s += 5;
        // 3. Hemmed in along its rank.
        const bool leftShut = FileOf(q) == 0 || (own & SquareMask[q - 1]);
        const bool rightShut = FileOf(q) == 7 || (own & SquareMask[q + 1]);
        if (leftShut && rightShut)
            s -= 30;
        // 4. Behind its own passed pawn in the endgame.
        if (p.endgame == 1) {
            const u64 passed = Passed<Us>(p) & file;
            if (passed) {
                const int pawn = MostAdvanced<Us>(passed);
                if (RelativeRank<Us>(pawn) > RelativeRank<Us>(q) && !(BetweenMask[q][pawn] & p.allPieces))
                    s += 40;
            }
        }
        // 5. On the seventh rank, doubled there with a rook or queen.
        if (RelativeRank<Us>(q) == 6 &&
            (RelativeRank<Us>(enemyKing) == 7 || (Pawns<them>(p) & RelativeSet<Us>(Rank7)))) {
            s += 30;
            const u64 partners = Rooks<Us>(p) | Queens<Us>(p);
            const u64 left = RookRays[q][1] & p.allPieces;
            const u64 right = RookRays[q][2] & p.allPieces;
            if ((left && (partners & SquareMask[NearestOnRay(1, left)])) ||
                (right && (partners & SquareMask[NearestOnRay(2, right)])))
                s += 16;
        }
    }
    return s;
}

template <int Us>
i32 QueensSide(CPosition& p)
{
    constexpr int them = Them<Us>;
    const u64 own = Pieces<Us>(p);
    const int enemyKing = KingOf<them>(p);
    const int kingFile = FileOf(KingOf<Us>(p));
    const bool manyPawns = PopCount(Pawns<Us>(p)) >= 5;
    i32 s = 0;
    for (u64 set = Queens<Us>(p); set; set &= set - 1) {
        const int q = LowestBit(set);
        p.kingAttack[Us] += std::max(QueenFileTropism[TropismFile<Us>(p, q)], QueenTropism[KingDistance[q][enemyKing]]);
        s += 2 * PopCount(KingAttacks[q] & ~own);
        // Wandered to the wing away from its own king.
        const int file = FileOf(q);
        if (manyPawns && ((file <= 1 && kingFile >= 5) || (file >= 6 && kingFile <= 2)))
            s -= 8;
    }
    return s;
}

}  // namespace

i32 EvalKnights(CPosition& p) { return KnightsSide<White>(p) - KnightsSide<Black>(p); }
i32 EvalBishops(CPosition& p) { return BishopsSide<White>(p) - BishopsSide<Black>(p); }
i32 EvalRooks(CPosition& p) { return RooksSide<White>(p) - RooksSide<Black>(p); }
i32 EvalQueens(CPosition& p) { return QueensSide<White>(p) - QueensSide<Black>(p); }
