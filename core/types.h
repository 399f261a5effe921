// Basic integer types, capacities and the square and piece numbering shared by the whole engine.
#pragma once

#include <cstdint>

using u8 = std::uint8_t;
using i32 = std::int32_t;
using u32 = std::uint32_t;
using i64 = std::int64_t;
using u64 = std::uint64_t;

// A legal position has at most 218 moves; every move list holds this many.
constexpr int MaxMoves = 256;
// Plies a game may reach; the front-end refuses moves beyond it.
constexpr int MaxGamePly = 1024;
// Search plies below the root (quiescence stops at this ply).
constexpr int MaxSearchPly = 32;
// The histories hold the game, the search and the quiescence plies beyond it.
constexpr int HistorySize = MaxGamePly + 2 * MaxSearchPly;

// Colour index of every table: 1 White, 0 Black (as the side to move).
constexpr int White = 1;
constexpr int Black = 0;

enum PieceType : int { NoPiece = 0, Pawn = 1, Knight = 2, Bishop = 3, Rook = 4, Queen = 5, King = 6 };

// Squares: a1 = 0, h1 = 7, a8 = 56, h8 = 63.
enum Square : int {
    A1, B1, C1, D1, E1, F1, G1, H1,
    A2, B2, C2, D2, E2, F2, G2, H2,
    A3, B3, C3, D3, E3, F3, G3, H3,
    A4, B4, C4, D4, E4, F4, G4, H4,
    A5, B5, C5, D5, E5, F5, G5, H5,
    A6, B6, C6, D6, E6, F6, G6, H6,
    A7, B7, C7, D7, E7, F7, G7, H7,
    A8, B8, C8, D8, E8, F8, G8, H8
};

constexpr int FileOf(int square) { return square & 7; }
constexpr int RankOf(int square) { return square >> 3; }
constexpr int MakeSquare(int file, int rank) { return file + 8 * rank; }
