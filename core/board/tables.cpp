/*
 * Defines the global lookup tables, which all read zero until BuildLookupTables has filled them,
 * so it must run before any use. Its stages feed each other in order: SquareMask and KingDistance
 * are read by StepAttacks and Ray, the rays feed the line masks and DirectionTable, BetweenMask
 * feeds RayTo, and SideNeighbourMask feeds PassedOrSideMask. Hash keys are copied from compiled-in
 * constants, and PieceSquareDelta is derived from PieceSquareTable.
 */
#include "core/board/tables.h"

#include <cstdlib>

#include "core/board/zobrist_keys.h"

u8 LowestBitTable[65536];
u8 HighestBitTable[65536];

u64 SquareMask[64];
u64 SquareClearMask[64];
u64 FileMask[8];
u64 FileMaskOfSquare[64];
i32 KingDistance[64][64];
i32 FileDistance[64][64];

i32 PieceValue[7];

u64 WhitePawnAttacks[64];
u64 BlackPawnAttacks[64];
u64 KnightAttacks[64];
u64 KingAttacks[64];
u64 BishopRays[64][4];
u64 RookRays[64][4];
u64 BishopLines[64];
u64 RookLines[64];

u64 BetweenMask[64][64];
u64 RayTo[64][64];
i32 DirectionTable[64][64];
u8 OppositeDirection[8][8];

i32 CastlingMaskTable[64];

i32 PromotionSquare[2][64];
i32 PawnMovesToPromote[2][64];
u64 PassedPawnMask[2][64];
u64 FrontSpan[2][64];
u64 AdjacentFilesMask[64];
u64 SideNeighbourMask[64];
u64 PassedOrSideMask[2][64];
u64 StopAttackMask[2][64];

u64 ZobristPieceKeys[2][6][64];
u64 ZobristStateKeys[256];
u64 ZobristSideKey;

i32 PieceSquareDelta[16][64][64];

namespace {

bool OnBoard(int square) { return square >= 0 && square < 64; }

// Keeps each target of square + step that is on the board and within king distance below
// maxDistance. This drops steps that wrapped to the other edge: a knight on h1 (7) plus 10 reaches
// 17, which is b3, six files away, so it is dropped.
u64 StepAttacks(int square, const int* steps, int count, int maxDistance)
{
    u64 set = 0;
    for (int i = 0; i < count; ++i) {
        const int target = square + steps[i];
        if (OnBoard(target) && KingDistance[square][target] < maxDistance)
            set |= SquareMask[target];
    }
    return set;
}

// Walks by `step` while each new square is one king step from the previous one, so the walk stops
// at the edge instead of wrapping. For example, from h1 with +1 the next square is a2, seven files
// away, so the ray stays empty.
u64 Ray(int square, int step)
{
    u64 ray = 0;
    int previous = square;
    for (int target = square + step; OnBoard(target) && KingDistance[previous][target] == 1; target += step) {
        ray |= SquareMask[target];
        previous = target;
    }
    return ray;
}

}  // namespace


void BuildLookupTables()
{
    // 1. Bit scans of 16-bit chunks.
    LowestBitTable[0] = HighestBitTable[0] = 0;
    for (int value = 1; value < 65536; ++value) {
        LowestBitTable[value] = static_cast<u8>(std::countr_zero(static_cast<unsigned>(value)));
        // 31 - countl_zero on the 32-bit value gives the highest set bit; for example, 0x8000
        // gives 31 - 16 = 15.
        HighestBitTable[value] = static_cast<u8>(31 - std::countl_zero(static_cast<unsigned>(value)));
    }

    // 2. Squares and files.
    for (int file = 0; file < 8; ++file)
        FileMask[file] = 0x0101010101010101ULL << file;
    for (int square = 0; square < 64; ++square) {
        SquareMask[square] = 1ULL << square;
        SquareClearMask[square] = ~SquareMask[square];
        FileMaskOfSquare[square] = FileMask[FileOf(square)];
    }

    // 3. Distances.
    for (int a = 0; a < 64; ++a) {
        for (int b = 0; b < 64; ++b) {
            const int files = std::abs(FileOf(a) - FileOf(b));
            const int ranks = std::abs(RankOf(a) - RankOf(b));
            KingDistance[a][b] = files > ranks ? files : ranks;
            FileDistance[a][b] = files;
        }
    }

    // 4. Material.
    const i32 values[7] = {0, 100, 300, 300, 500, 900, 20000};
    for (int type = 0; type < 7; ++type)
        PieceValue[type] = values[type];

    // 5. Step attacks; the distance limit removes steps that wrap round the board edge.
    static const int knightSteps[8] = {-17, -15, -10, -6, 6, 10, 15, 17};
    static const int kingSteps[8] = {-9, -8, -7, -1, 1, 7, 8, 9};
    for (int square = 0; square < 64; ++square) {
        const int rank = RankOf(square);
        const int file = FileOf(square);
        WhitePawnAttacks[square] = BlackPawnAttacks[square] = 0;
        // Pawns on the first and last ranks get no attacks. +7 and -9 capture toward file a, +9
        // and -7 toward file h, and each is skipped on the edge file where it would wrap.
        if (rank >= 1 && rank <= 6) {
            if (file != 0) {
                WhitePawnAttacks[square] |= SquareMask[square + 7];
                BlackPawnAttacks[square] |= SquareMask[square - 9];
            }
            if (file != 7) {
                WhitePawnAttacks[square] |= SquareMask[square + 9];
                BlackPawnAttacks[square] |= SquareMask[square - 7];
            }
        }
        KnightAttacks[square] = StepAttacks(square, knightSteps, 8, 3);
        KingAttacks[square] = StepAttacks(square, kingSteps, 8, 2);
    }

    // 6-7. Squares between two squares on a line, and the same with the far square.
    for (int a = 0; a < 64; ++a) {
        for (int b = 0; b < 64; ++b) {
            BetweenMask[a][b] = 0;
            const int df = FileOf(b) - FileOf(a);
            const int dr = RankOf(b) - RankOf(a);
            int step = 0;
            // A step is chosen only when b shares a rank, file or diagonal with a. For other
            // pairs, and when a == b, BetweenMask stays empty and RayTo holds just b. For example,
            // a1 (0) to c3 (18) has df = dr = 2, so the step is 9, between is b2, and RayTo is b2
            // plus c3.
            if (a == b)
                step = 0;
            else if (dr == 0)
                step = df > 0 ? 1 : -1;
            else if (df == 0)
                step = dr > 0 ? 8 : -8;
            else if (df == dr)
                step = dr > 0 ? 9 : -9;
            else if (df == -dr)
                step = dr > 0 ? 7 : -7;
            if (step != 0) {
                for (int s = a + step; s != b; s += step)
                    BetweenMask[a][b] |= SquareMask[s];
            }
            RayTo[a][b] = BetweenMask[a][b] | SquareMask[b];
        }
    }

    // 8. Rays to the board edge.
    static const int bishopSteps[4] = {-9, -7, 7, 9};
    static const int rookSteps[4] = {-8, -1, 1, 8};
    for (int square = 0; square < 64; ++square) {
        for (int d = 0; d < 4; ++d) {
            BishopRays[square][d] = Ray(square, bishopSteps[d]);
            RookRays[square][d] = Ray(square, rookSteps[d]);
        }
        const u64(&bishop)[4] = BishopRays[square];
        const u64(&rook)[4] = RookRays[square];
        BishopLines[square] = bishop[0] | bishop[1] | bishop[2] | bishop[3];
        RookLines[square] = rook[0] | rook[1] | rook[2] | rook[3];
    }

    // 9. Direction codes: rook directions 0..3, bishop directions 4..7, in ray order.
    for (int a = 0; a < 64; ++a) {
        for (int b = 0; b < 64; ++b) {
            // A square's eight rays are disjoint, so at most one test matches. For example, from
            // a1, h8 lies on BishopRays[0][3] (+9) and gets code 4 + 3 = 7.
            DirectionTable[a][b] = -1;
            for (int d = 0; d < 4; ++d) {
                if (RookRays[a][d] & SquareMask[b])
                    DirectionTable[a][b] = d;
                if (BishopRays[a][d] & SquareMask[b])
                    DirectionTable[a][b] = 4 + d;
            }
        }
    }
    for (int d1 = 0; d1 < 8; ++d1)
        for (int d2 = 0; d2 < 8; ++d2)
            OppositeDirection[d1][d2] = 0;
    // Marks these code pairs as opposite: south and north, west and east, south-west and
    // north-east, south-east and north-west.
    static const int oppositePairs[4][2] = {{0, 3}, {1, 2}, {4, 7}, {5, 6}};
    for (const auto& pair : oppositePairs) {
        OppositeDirection[pair[0]][pair[1]] = 1;
        OppositeDirection[pair[1]][pair[0]] = 1;
    }

    // 10. Hash keys.
    for (int colour = 0; colour < 2; ++colour)
        for (int type = 0; type < 6; ++type)
            for (int square = 0; square < 64; ++square)
                ZobristPieceKeys[colour][type][square] = ZobristPieceKeyConstants[colour][type * 64 + square];
    for (int word = 0; word < 256; ++word)
        ZobristStateKeys[word] = ZobristStateKeyConstants[word];
    ZobristSideKey = ZobristSideKeyConstant;

    // 11. Castling masks and promotion geometry.
    for (int square = 0; square < 64; ++square)
        CastlingMaskTable[square] = 0xFF;
    CastlingMaskTable[A1] = 0xBF;
    CastlingMaskTable[E1] = 0x3F;
    CastlingMaskTable[H1] = 0x7F;
    CastlingMaskTable[A8] = 0xEF;
    CastlingMaskTable[E8] = 0xCF;
    CastlingMaskTable[H8] = 0xDF;
    // Gives the moves a white pawn needs, by rank index. Index 1 counts 5 rather than 6 because
    // the double step covers two ranks, and index 3 needs 4. Black reads the same row mirrored
    // through 7 - rank.
    static const i32 whiteMovesByRank[8] = {0, 5, 5, 4, 3, 2, 1, 0};
    for (int square = 0; square < 64; ++square) {
        PromotionSquare[White][square] = 56 + FileOf(square);
        PromotionSquare[Black][square] = FileOf(square);
        PawnMovesToPromote[White][square] = whiteMovesByRank[RankOf(square)];
        PawnMovesToPromote[Black][square] = whiteMovesByRank[7 - RankOf(square)];
    }

    // 12. Pawn geometry; the side neighbours come first, since PassedOrSideMask is made from them.
    for (int square = 0; square < 64; ++square) {
        const int file = FileOf(square);
        const int rank = RankOf(square);
        SideNeighbourMask[square] = 0;
        if (file != 0)
            SideNeighbourMask[square] |= SquareMask[square - 1];
        if (file != 7)
            SideNeighbourMask[square] |= SquareMask[square + 1];
        AdjacentFilesMask[square] = 0;
        if (file != 0)
            AdjacentFilesMask[square] |= FileMask[file - 1];
        if (file != 7)
            AdjacentFilesMask[square] |= FileMask[file + 1];
        FrontSpan[White][square] = FrontSpan[Black][square] = 0;
        for (int r = rank + 1; r < 8; ++r)
            FrontSpan[White][square] |= SquareMask[MakeSquare(file, r)];
        for (int r = rank - 1; r >= 0; --r)
            FrontSpan[Black][square] |= SquareMask[MakeSquare(file, r)];
        for (int colour = 0; colour < 2; ++colour) {
            const u64 span = FrontSpan[colour][square];
            // Adds the front span's copies shifted one file each way. Masking file a after the
            // left shift and file h after the right shift removes bits that wrapped onto the next
            // rank.
            PassedPawnMask[colour][square] =
                span | ((span << 1) & ~FileMask[0]) | ((span >> 1) & ~FileMask[7]);
            PassedOrSideMask[colour][square] = PassedPawnMask[colour][square] | SideNeighbourMask[square];
        }
        StopAttackMask[White][square] = StopAttackMask[Black][square] = 0;
        // These are the squares two ranks ahead on the neighbouring files, which flank the square
        // in front. The rank limits keep square + 17 within rank index 6 and square - 17 at rank
        // index 1 or above.
        if (rank <= 4) {
            if (file != 0)
                StopAttackMask[White][square] |= SquareMask[square + 15];
            if (file != 7)
                StopAttackMask[White][square] |= SquareMask[square + 17];
        }
        if (rank >= 3) {
            if (file != 0)
                StopAttackMask[Black][square] |= SquareMask[square - 17];
            if (file != 7)
                StopAttackMask[Black][square] |= SquareMask[square - 15];
        }
    }

    // 13. Piece-square gains of every move, for the move ordering.
    for (int index = 0; index < 16; ++index) {
        // Only Pawn to Queen read the table, so kings and the other type slots get 0. For example,
        // a move from a square scoring 5 to one scoring 12 stores 7.
        const int colour = index / 8;
        const int type = index % 8;
        for (int from = 0; from < 64; ++from) {
            for (int to = 0; to < 64; ++to) {
                PieceSquareDelta[index][from][to] =
                    (type >= Pawn && type <= Queen)
                        ? PieceSquareTable[colour][type][to] - PieceSquareTable[colour][type][from]
                        : 0;
            }
        }
    }
}
