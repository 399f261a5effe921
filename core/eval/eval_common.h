// Small helpers shared by the evaluation terms. Each term is written once for "us" and used for
// both colours: Black's half is White's seen in a board mirrored top to bottom, which keeps the
// evaluation colour-symmetric by construction.
#pragma once

#include "core/board/attacks.h"
#include "core/board/position.h"

namespace eval {

constexpr u64 FileA = 0x0101010101010101ULL;
constexpr u64 FileH = FileA << 7;
constexpr u64 Rank1 = 0xFFULL;

// The board mirrored top to bottom (a1 <-> a8): rank order reversed.
constexpr u64 FlipRanks(u64 set)
{
    set = ((set >> 8) & 0x00FF00FF00FF00FFULL) | ((set & 0x00FF00FF00FF00FFULL) << 8);
    set = ((set >> 16) & 0x0000FFFF0000FFFFULL) | ((set & 0x0000FFFF0000FFFFULL) << 16);
    return (set >> 32) | (set << 32);
}

template <int Us>
constexpr int Them = Us == White ? Black : White;

// A square named from White's side, seen from Us's side (e4 stays e4 for White, becomes e5 for Black).
template <int Us>
constexpr int Relative(int square) { return Us == White ? square : square ^ 56; }

template <int Us>
constexpr u64 RelativeSet(u64 set) { return Us == White ? set : FlipRanks(set); }

// The rank counted from Us's own side, 0..7.
template <int Us>
constexpr int RelativeRank(int square) { return Us == White ? RankOf(square) : 7 - RankOf(square); }

// The square one step ahead of `square` for Us, or -1 off the board.
template <int Us>
constexpr int SquareAhead(int square)
{
    const int ahead = Us == White ? square + 8 : square - 8;
    return ahead >= 0 && ahead < 64 ? ahead : -1;
}

template <int Us> inline u64 Pawns(const CPosition& p) { return PieceBoard(p, Us, Pawn); }
template <int Us> inline u64 Knights(const CPosition& p) { return PieceBoard(p, Us, Knight); }
template <int Us> inline u64 Bishops(const CPosition& p) { return PieceBoard(p, Us, Bishop); }
template <int Us> inline u64 Rooks(const CPosition& p) { return PieceBoard(p, Us, Rook); }
template <int Us> inline u64 Queens(const CPosition& p) { return PieceBoard(p, Us, Queen); }
template <int Us> inline u64 Pieces(const CPosition& p) { return PiecesOf(p, Us); }
template <int Us> inline int KingOf(const CPosition& p) { return KingSquare(p, Us); }
template <int Us> inline u64& Passed(CPosition& p) { return Us == White ? p.passedWhite : p.passedBlack; }
template <int Us> inline u64 Passed(const CPosition& p) { return Us == White ? p.passedWhite : p.passedBlack; }
template <int Us> inline bool ToMove(const CPosition& p) { return (p.whiteToMove != 0) == (Us == White); }

// The most advanced of a non-empty set of Us's pawns.
template <int Us>
inline int MostAdvanced(u64 set) { return Us == White ? HighestBit(set) : LowestBit(set); }

// An index into a table of `size` entries, kept inside it: set-up positions can go beyond what a
// game reaches.
inline int Clamped(int index, int size) { return index < 0 ? 0 : index >= size ? size - 1 : index; }

}  // namespace eval
