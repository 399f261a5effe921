#include "core/tablebases/index_tables.h"

u8 SquareEnumeration[EnumerationKindCount][64][64];
u8 SquareCount[EnumerationKindCount][64];

PawnOffsets SingleOffsets[EnumerationKindCount];
PawnlessOffsets SingleOffsetsPawnless[EnumerationKindCount];
PawnOffsets PairOffsets[EnumerationKindCount][EnumerationKindCount];
PawnlessOffsets PairOffsetsPawnless[EnumerationKindCount][EnumerationKindCount];
PawnOffsets TripleOffsets[EnumerationKindCount][EnumerationKindCount][EnumerationKindCount];
PawnlessOffsets TripleOffsetsPawnless[EnumerationKindCount][EnumerationKindCount][EnumerationKindCount];

namespace {

bool EnumerationTablesBuilt = false;

// May a piece of `kind` stand on `square` while the other king stands on `king`?
bool SquareAllowed(int kind, int king, int square)
{
    if (square == king)
        return false;
    switch (kind) {
    case KindFreePawn:
        return square >= 8 && square < 56;
    case KindPawn:
        // A pawn that moves toward rank 8 attacks the king from one rank below, one file aside.
        return square >= 8 && square < 56 && !((FileOf(square) != 0 && square + 7 == king) ||
                                               (FileOf(square) != 7 && square + 9 == king));
    case KindKnight:
        return (KnightAttacks[king] & SquareMask[square]) == 0;
    case KindBishop:  // not diagonally next to the king
        return !(KingAttacks[king] & SquareMask[square]) || FileOf(square) == FileOf(king) ||
               RankOf(square) == RankOf(king);
    case KindRook:  // not orthogonally next to the king
        return !(KingAttacks[king] & SquareMask[square]) ||
               (FileOf(square) != FileOf(king) && RankOf(square) != RankOf(king));
    default:
        return (KingAttacks[king] & SquareMask[square]) == 0;
    }
}

// Placements of the pieces of `kinds` (decreasing) with the first king on `first` and the other on
// `second`: like kinds are placed as one group, so their orders do not count.
u32 Placements(const int* kinds, int count, int first, int second)
{
    u32 ways = 1;
    for (int i = 0; i < count;) {
        int size = 1;
        while (i + size < count && kinds[i + size] == kinds[i])
            ++size;
        const u32 free = SquareCount[kinds[i]][second] -
                         (SquareEnumeration[kinds[i]][second][first] != NotEnumerated ? 1u : 0u);
        ways *= GroupRadix(free, size);
        i += size;
    }
    return ways;
}

// Fills the offsets of one combination over a king-pair table by the running total of placements.
template <int Pairs>
void BuildPlacementOffsets(const tablebase_detail::KingPairTable& kingPairs, const int* kinds, int count,
                           PlacementOffsets<Pairs>& offsets)
{
    u32 total = 0;
    for (int first = 0; first < 64; ++first)
        for (int second = 0; second < 64; ++second) {
            const int pair = kingPairs[first][second];
            if (pair == NoKingPair)
                continue;
            offsets.offset[pair] = total;
            total += Placements(kinds, count, first, second);
        }
    offsets.total = total;
}

// The lowest kind that may be combined below `higher`: the free pawn kind only with itself.
int LowestPartner(int higher) { return higher == KindFreePawn ? KindFreePawn : KindPawn; }

bool PawnKind(int kind) { return kind <= KindPawn; }

}  // namespace

void BuildSquareEnumeration(int kind)
{
    for (int king = 0; king < 64; ++king) {
        int count = 0;
        for (int square = 0; square < 64; ++square)
            SquareEnumeration[kind][king][square] =
                SquareAllowed(kind, king, square) ? static_cast<u8>(count++) : NotEnumerated;
        SquareCount[kind][king] = static_cast<u8>(count);
    }
}

void BuildEnumerationTables()
{
    if (EnumerationTablesBuilt)
        return;
    for (int kind = 0; kind < EnumerationKindCount; ++kind)
        BuildSquareEnumeration(kind);

    for (int t1 = 0; t1 < EnumerationKindCount; ++t1) {
        const int single[1] = {t1};
        BuildPlacementOffsets(KingPairIndex, single, 1, SingleOffsets[t1]);
        if (t1 >= KindKnight)
            BuildPlacementOffsets(KingPairIndexPawnless, single, 1, SingleOffsetsPawnless[t1]);
        for (int t2 = LowestPartner(t1); t2 <= t1; ++t2) {
            const int pair[2] = {t1, t2};
            BuildPlacementOffsets(KingPairIndex, pair, 2, PairOffsets[t1][t2]);
            if (t2 >= KindKnight)
                BuildPlacementOffsets(KingPairIndexPawnless, pair, 2, PairOffsetsPawnless[t1][t2]);
            for (int t3 = LowestPartner(t1); t3 <= t2; ++t3) {
                const int triple[3] = {t1, t2, t3};
                if (PawnKind(t3))
                    BuildPlacementOffsets(KingPairIndex, triple, 3, TripleOffsets[t1][t2][t3]);
                else
                    BuildPlacementOffsets(KingPairIndexPawnless, triple, 3, TripleOffsetsPawnless[t1][t2][t3]);
            }
        }
    }
    EnumerationTablesBuilt = true;
}

int ThirdPieceSquare(const CTablebaseBoard& board, int type)
{
    u64 pieces = BoardPieces(board, type);
    // The two lowest squares off.
    pieces &= pieces - 1;
    pieces &= pieces - 1;
    return LowestBit(pieces);
}
