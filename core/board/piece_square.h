// The piece-square tables: constant, one per colour and piece type pawn..queen (kings have none).
#pragma once

#include <array>

#include "core/types.h"

namespace detail {

// White's tables, written with rank 8 first as a player reads a board.
constexpr i32 WhitePieceSquareRows[5][64] = {
    {   0,   0,   0,   0,   0,   0,   0,   0,  // pawn
       50,  50,  50,  50,  50,  50,  50,  50,
       10,  10,  20,  30,  30,  20,  10,  10,
        5,   5,  10,  25,  25,  10,   5,   5,
        0,   0,   0,  20,  20,   0,   0,   0,
        5,  -5, -10,   0,   0, -10,  -5,   5,
        5,  10,  10, -20, -20,  10,  10,   5,
        0,   0,   0,   0,   0,   0,   0,   0 },
    { -50, -40, -30, -30, -30, -30, -40, -50,  // knight
      -40, -20,   0,   0,   0,   0, -20, -40,
      -30,   0,  10,  15,  15,  10,   0, -30,
      -30,   5,  15,  20,  20,  15,   5, -30,
      -30,   0,  15,  20,  20,  15,   0, -30,
      -30,   5,  10,  15,  15,  10,   5, -30,
      -40, -20,   0,   5,   5,   0, -20, -40,
      -50, -40, -30, -30, -30, -30, -40, -50 },
    { -20, -10, -10, -10, -10, -10, -10, -20,  // bishop
      -10,   0,   0,   0,   0,   0,   0, -10,
      -10,   0,   5,  10,  10,   5,   0, -10,
      -10,   5,   5,  10,  10,   5,   5, -10,
      -10,   0,  10,  10,  10,  10,   0, -10,
      -10,  10,  10,  10,  10,  10,  10, -10,
      -10,   5,   0,   0,   0,   0,   5, -10,
      -20, -10, -10, -10, -10, -10, -10, -20 },
    {   0,   0,   0,   0,   0,   0,   0,   0,  // rook
        5,  10,  10,  10,  10,  10,  10,   5,
       -5,   0,   0,   0,   0,   0,   0,  -5,
       -5,   0,   0,   0,   0,   0,   0,  -5,
       -5,   0,   0,   0,   0,   0,   0,  -5,
       -5,   0,   0,   0,   0,   0,   0,  -5,
       -5,   0,   0,   0,   0,   0,   0,  -5,
        0,   3,   4,   5,   5,   0,   0,   0 },
    { -20, -10, -10,  -5,  -5, -10, -10, -20,  // queen
      -10,   0,   0,   0,   0,   0,   0, -10,
      -10,   0,   5,   5,   5,   5,   0, -10,
       -5,   0,   5,   5,   5,   5,   0,  -5,
        0,   0,   5,   5,   5,   5,   0,  -5,
      -10,   5,   5,   5,   5,   5,   0, -10,
      -10,   0,   5,   0,   0,   0,   0, -10,
      -20, -10, -10,  -5,  -5, -10, -10, -20 },
};

using PieceSquareArray = std::array<std::array<std::array<i32, 64>, 7>, 2>;

constexpr PieceSquareArray BuildPieceSquareTable()
{
    PieceSquareArray tables{};
    for (int type = Pawn; type <= Queen; ++type) {
        for (int square = 0; square < 64; ++square) {
            // Row 0 of the written table is rank 8; Black's table is White's mirrored top to bottom.
            const i32 white = WhitePieceSquareRows[type - 1][(7 - RankOf(square)) * 8 + FileOf(square)];
            tables[White][type][square] = white;
            tables[Black][type][square ^ 56] = white;
        }
    }
    return tables;
}

constexpr std::array<u8, 64> BuildSquareColour()
{
    std::array<u8, 64> colours{};
    for (int square = 0; square < 64; ++square)
        colours[square] = static_cast<u8>((FileOf(square) + RankOf(square)) % 2);
    return colours;
}

}  // namespace detail

// [colour][type][square]; entries of types 0 and 6 (king) are 0.
inline constexpr detail::PieceSquareArray PieceSquareTable = detail::BuildPieceSquareTable();

// 0 for a dark square, 1 for a light one; a1 is dark.
inline constexpr std::array<u8, 64> SquareColour = detail::BuildSquareColour();
