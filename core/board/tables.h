// The lookup tables built once at start-up and read everywhere afterwards, the bit scans and the
// slider attacks. Colour index 1 is White, 0 Black.
#pragma once

#include <bit>

#include "core/board/piece_square.h"
#include "core/types.h"

extern u8 LowestBitTable[65536];
extern u8 HighestBitTable[65536];

extern u64 SquareMask[64];
extern u64 SquareClearMask[64];
extern u64 FileMask[8];
extern u64 FileMaskOfSquare[64];
extern i32 KingDistance[64][64];
extern i32 FileDistance[64][64];

extern i32 PieceValue[7];

extern u64 WhitePawnAttacks[64];
extern u64 BlackPawnAttacks[64];
extern u64 KnightAttacks[64];
extern u64 KingAttacks[64];
extern u64 BishopRays[64][4];  // directions -9, -7, +7, +9
extern u64 RookRays[64][4];    // directions -8, -1, +1, +8
// The four rays of a square together: its diagonals, and its rank and file, without the square.
extern u64 BishopLines[64];
extern u64 RookLines[64];

extern u64 BetweenMask[64][64];
extern u64 RayTo[64][64];
// Direction from a to b: 0 south, 1 west, 2 east, 3 north, 4 south-west, 5 south-east,
// 6 north-west, 7 north-east; -1 when a = b or the squares share no line.
extern i32 DirectionTable[64][64];
extern u8 OppositeDirection[8][8];

extern i32 CastlingMaskTable[64];

extern i32 PromotionSquare[2][64];
extern i32 PawnMovesToPromote[2][64];
extern u64 PassedPawnMask[2][64];
extern u64 FrontSpan[2][64];
extern u64 AdjacentFilesMask[64];
extern u64 SideNeighbourMask[64];
extern u64 PassedOrSideMask[2][64];
extern u64 StopAttackMask[2][64];

extern u64 ZobristPieceKeys[2][6][64];
extern u64 ZobristStateKeys[256];
extern u64 ZobristSideKey;

constexpr u64 DarkSquares = 0xaa55aa55aa55aa55ULL;
constexpr u64 LightSquares = 0x55aa55aa55aa55aaULL;

// [colour * 8 + type][from][to]: the piece-square gain of a move; 0 for kings.
extern i32 PieceSquareDelta[16][64][64];

void BuildLookupTables();

// Bit scans of a non-zero word. A 64-bit scan for the lowest bit is a library call on the 32-bit
// target, so that one scans the halves.
inline int LowestBit(u64 word)
{
    if constexpr (sizeof(void*) >= sizeof(u64))
        return std::countr_zero(word);
    const u32 low = static_cast<u32>(word);
    return low != 0 ? std::countr_zero(low) : 32 + std::countr_zero(static_cast<u32>(word >> 32));
}
inline int HighestBit(u64 word) { return 63 - std::countl_zero(word); }
inline int PopCount(u64 word) { return std::popcount(word); }

// The nearest of `blockers`, squares on ray `d` of one square's BishopRays or RookRays: the first two
// rays run towards lower squares, so their nearest square is the highest set bit.
inline int NearestOnRay(int d, u64 blockers) { return d < 2 ? HighestBit(blockers) : LowestBit(blockers); }

// The squares a slider on `square` reaches along its four rays.
inline u64 SliderAttacks(const u64 (&rays)[4], int square, u64 occupancy)
{
    u64 attacks = 0;
    for (int d = 0; d < 4; ++d) {
        const u64 ray = rays[d];
        const u64 blockers = ray & occupancy;
        if (!blockers)
            attacks |= ray;
        else
            attacks |= RayTo[square][NearestOnRay(d, blockers)];
    }
    return attacks;
}

// Seen from `from`, the first occupied square behind `square` on the line through both; -1 when
// the two share no line or nothing stands there.
inline int SquareBehind(int from, int square, u64 occupancy)
{
    const int direction = DirectionTable[from][square];
    if (direction < 0)
        return -1;
    // Directions 0-3 are the rook rays in their order, 4-7 the bishop rays.
    const int index = direction & 3;
    const u64 blockers = (direction >= 4 ? BishopRays[square][index] : RookRays[square][index]) & occupancy;
    return blockers ? NearestOnRay(index, blockers) : -1;
}

inline u64 BishopAttacks(int square, u64 occupancy) { return SliderAttacks(BishopRays[square], square, occupancy); }
inline u64 RookAttacks(int square, u64 occupancy) { return SliderAttacks(RookRays[square], square, occupancy); }

// The pieces of `sliders` (bishops and queens, or rooks and queens) that reach `square`. The rays are
// walked only when one of them shares a line with the square, which most often none does.
inline u64 DiagonalAttackers(int square, u64 sliders, u64 occupancy)
{
    return (BishopLines[square] & sliders) ? BishopAttacks(square, occupancy) & sliders : 0;
}
inline u64 StraightAttackers(int square, u64 sliders, u64 occupancy)
{
    return (RookLines[square] & sliders) ? RookAttacks(square, occupancy) & sliders : 0;
}
