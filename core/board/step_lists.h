// The per-square step and ray lists of the quiet-move generator. They fix the order in which quiet
// moves come out, which the move ordering relies on when two moves score alike. Each list ends
// with -1; the ray lists end with a ray whose first entry is -1.
#pragma once

#include <array>

#include "core/types.h"

namespace detail {

using StepList = std::array<std::array<i32, 9>, 64>;
using RayList = std::array<std::array<std::array<i32, 9>, 5>, 64>;

constexpr bool Inside(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

// Lists the neighbours in a fixed order, top row first and left to right: north-west, north,
// north-east, west, east, south-west, south, south-east. Off-board neighbours are dropped and the
// rest are packed to the front. At most 8 fit, so slot 8 always holds the -1 terminator.
constexpr StepList BuildKingStepList()
{
    StepList list{};
    for (int square = 0; square < 64; ++square) {
        int n = 0;
        for (int dr = 1; dr >= -1; --dr)
            for (int df = -1; df <= 1; ++df)
                if ((df || dr) && Inside(FileOf(square) + df, RankOf(square) + dr))
                    list[square][n++] = MakeSquare(FileOf(square) + df, RankOf(square) + dr);
        for (; n < 9; ++n)
            list[square][n] = -1;
    }
    return list;
}

// Squares with an order of their own: the square, then its targets.
constexpr int KnightSpecialOrders[12][8] = {
    {B3, A5, C5, D4, D2, C1, A1, -1}, {B4, A6, C6, D5, D3, C2, A2, -1}, {B5, A7, C7, D6, D4, C3, A3, -1},
    {B6, A8, C8, D7, D5, C4, A4, -1}, {B7, D8, D6, C5, A5, -1, -1, -1}, {G7, H5, F5, E6, E8, -1, -1, -1},
    {B8, A6, C6, D7, -1, -1, -1, -1}, {C8, A7, B6, D6, E7, -1, -1, -1}, {D8, B7, C6, E6, F7, -1, -1, -1},
    {E8, C7, D6, F6, G7, -1, -1, -1}, {F8, D7, E6, G6, H7, -1, -1, -1}, {G8, E7, F6, H6, -1, -1, -1, -1},
};

// Lists knight targets in the order of `steps`, going clockwise from one file left and two ranks
// down. Off-board targets are dropped, so a1 gets b3 and then c2, followed by -1.
constexpr StepList BuildKnightStepList()
{
    constexpr int steps[8][2] = {{-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}, {1, 2}, {2, 1}, {2, -1}, {1, -2}};
    StepList list{};
    for (int square = 0; square < 64; ++square) {
        int n = 0;
        for (const auto& step : steps)
            if (Inside(FileOf(square) + step[0], RankOf(square) + step[1]))
                list[square][n++] = MakeSquare(FileOf(square) + step[0], RankOf(square) + step[1]);
        for (; n < 9; ++n)
            list[square][n] = -1;
    }
    // The first square of each KnightSpecialOrders row has its whole list overwritten: row entries
    // 1 to 7 become slots 0 to 6, and slots 7 and 8 become -1. Such a row can therefore only set
    // the order and contents, up to seven targets.
    for (const auto& special : KnightSpecialOrders) {
        for (int n = 0; n < 9; ++n)
            list[special[0]][n] = n < 7 ? special[n + 1] : -1;
    }
    return list;
}

enum RayDirection { North, South, East, West, NorthEast, NorthWest, SouthEast, SouthWest };

// Stores one ray at `rays[count]`: the squares from the nearest neighbour in `direction` out to
// the board edge, at most 7, then -1 padding. count advances only for a non-empty ray, which keeps
// rays packed to the front. For example, West from an a-file square adds nothing.
constexpr void AddRay(std::array<std::array<i32, 9>, 5>& rays, int& count, int square, int direction)
{
    constexpr int delta[8][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    int n = 0;
    for (int f = FileOf(square) + delta[direction][0], r = RankOf(square) + delta[direction][1]; Inside(f, r);
         f += delta[direction][0], r += delta[direction][1])
        rays[count][n++] = MakeSquare(f, r);
    if (n == 0)
        return;  // directions without squares are left out
    for (; n < 9; ++n)
        rays[count][n] = -1;
    ++count;
}

// Fills every ray slot from `count` on with -1. A square yields at most four rays, so with five
// slots the last ray always starts with -1 as the end marker.
constexpr void EndRays(std::array<std::array<i32, 9>, 5>& rays, int count)
{
    for (; count < 5; ++count)
        for (int n = 0; n < 9; ++n)
            rays[count][n] = -1;
}

constexpr RayList BuildRookRayList()
{
    RayList list{};
    for (int square = 0; square < 64; ++square) {
        const int rank = RankOf(square);
        // East and west are never of equal length.
        const bool eastLonger = 7 - FileOf(square) > FileOf(square);
        const int longer = eastLonger ? East : West;
        const int shorter = eastLonger ? West : East;
        int count = 0;
        auto& rays = list[square];
        // The rank sets the ray order. Rank 1 puts the two sideways rays before North. Ranks 2 to
        // 6 go North, the sideways rays, then South. Rank 7 goes sideways, North, South, and rank
        // 8 goes sideways, then South. For example, a1 gives East (b1 to h1), then North (a2 to
        // a8); West is empty and dropped.
        if (rank == 0) {
            AddRay(rays, count, square, longer);
            AddRay(rays, count, square, shorter);
            AddRay(rays, count, square, North);
        } else if (rank <= 5) {
            AddRay(rays, count, square, North);
            AddRay(rays, count, square, longer);
            AddRay(rays, count, square, shorter);
            AddRay(rays, count, square, South);
        } else if (rank == 6) {
            AddRay(rays, count, square, longer);
            AddRay(rays, count, square, shorter);
            AddRay(rays, count, square, North);
            AddRay(rays, count, square, South);
        } else {
            AddRay(rays, count, square, longer);
            AddRay(rays, count, square, shorter);
            AddRay(rays, count, square, South);
        }
        EndRays(rays, count);
    }
    return list;
}

// Bishop ray order per square, rank 8 first; each entry lists directions NE=4, NW=5, SE=6, SW=7.
constexpr const char* BishopRayOrder[8][8] = {
    {"SE", "SW SE", "SW SE", "SW SE", "SW SE", "SW SE", "SW SE", "SW"},
    {"NE SE", "NW NE SW SE", "NE NW SE SW", "NW NE SW SE", "NW NE SW SE", "NW NE SE SW", "NW NE SE SW", "NW SW"},
    {"NE SE", "NE NW SE SW", "NE NW SE SW", "NW NE SW SE", "NW NE SW SE", "NW NE SW SE", "NW NE SW SE", "NW SW"},
    {"NE SE", "NE SE NW SW", "NE SE NW SW", "NE NW SE SW", "NW NE SW SE", "NW NE SW SE", "NW NE SW SE", "NW SW"},
    {"NE SE", "NE SE NW SW", "NE NW SE SW", "NE NW SE SW", "NW NE SW SE", "NW NE SW SE", "NW SW NE SE", "NW SW"},
    {"NE SE", "NE NW SE SW", "NE NW SE SW", "NE NW SE SW", "NW NE SE SW", "NW NE SE SW", "NW NE SW SE", "NW SW"},
    {"NE SE", "NE NW SE SW", "NE NW SE SW", "NE NW SE SW", "NW NE SW SE", "NW NE SW SE", "NW NE SW SE", "NW SW"},
    {"NE", "NE NW", "NE NW", "NE NW", "NW NE", "NW NE", "NW NE", "NW"},
};

constexpr RayList BuildBishopRayList()
{
    RayList list{};
    for (int square = 0; square < 64; ++square) {
        // Table rows run from rank 8 down, hence 7 - rank; columns run from file a to file h.
        const char* order = BishopRayOrder[7 - RankOf(square)][FileOf(square)];
        int count = 0;
        // Each token is two letters. After a token the index moves 3 when a space follows and 2
        // when the string ends, which lands it on the terminator. For example, "SW SE" gives
        // SouthWest, then SouthEast.
        for (int i = 0; order[i]; i += order[i + 2] ? 3 : 2) {
            const bool north = order[i] == 'N';
            const bool east = order[i + 1] == 'E';
            AddRay(list[square], count, square,
                   north ? (east ? NorthEast : NorthWest) : (east ? SouthEast : SouthWest));
        }
        EndRays(list[square], count);
    }
    return list;
}

}  // namespace detail

// These are constexpr, so they are computed during compilation and do not depend on
// BuildLookupTables having run.
inline constexpr detail::StepList KingStepList = detail::BuildKingStepList();
inline constexpr detail::StepList KnightStepList = detail::BuildKnightStepList();
inline constexpr detail::RayList RookRayList = detail::BuildRookRayList();
inline constexpr detail::RayList BishopRayList = detail::BuildBishopRayList();
