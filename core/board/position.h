// CPosition: the one record of a chess position, with the placement operations that keep every
// incremental field (bitboards, keys, material, piece-square sums, counters) in step with the board.
#pragma once

#include "core/board/move.h"
#include "core/board/tables.h"
#include "core/types.h"

// PositionFlags: bits 0-2 en-passant file, bit 3 en passant possible, bits 4-7 castling rights.
constexpr u32 FlagEnPassantFileMask = 0x07;
constexpr u32 FlagEnPassant = 0x08;
constexpr u32 FlagBlackQueenSide = 0x10;
constexpr u32 FlagBlackKingSide = 0x20;
constexpr u32 FlagWhiteQueenSide = 0x40;
constexpr u32 FlagWhiteKingSide = 0x80;
constexpr u32 FlagCastlingMask = 0xF0;

struct CPosition {
    i32 board[64];  // 0 empty, White +1..+6, Black -1..-6
    u64 hashKey;
    u64 pawnKey;
    u64 whitePawns;
    u64 blackPawns;
    u64 whiteKnights;
    u64 blackKnights;
    u64 whiteBishops;
    u64 blackBishops;
    u64 whiteRooks;
    u64 blackRooks;
    u64 whiteQueens;
    u64 blackQueens;
    u64 whitePieces;
    u64 blackPieces;
    u64 allPieces;
    i32 whiteKingSq;  // -1 when none
    i32 blackKingSq;
    // Pairs are indexed by colour: [White] = [1], [Black] = [0].
    i32 material[2];
    i32 pstSum[2];
    i32 minorCount[2];
    i32 majorCount[2];
    i32 phase[2];
    u32 flags;
    u8 whiteToMove;
    // Evaluation scratch.
    u64 passedWhite;
    u64 passedBlack;
    i32 endgame;
    i32 winnable;
    i32 kingAttack[2];
    i32 ply;
    i32 contemptPly;
    u64 keyHistory[HistorySize];
    u32 moveHistory[HistorySize];
    u32 flagsHistory[HistorySize];
};

// The piece bitboard of a colour and type pawn..queen (kings have only their square).
inline u64 CPosition::* const PieceBoardMember[2][6] = {
    {nullptr, &CPosition::blackPawns, &CPosition::blackKnights, &CPosition::blackBishops,
     &CPosition::blackRooks, &CPosition::blackQueens},
    {nullptr, &CPosition::whitePawns, &CPosition::whiteKnights, &CPosition::whiteBishops,
     &CPosition::whiteRooks, &CPosition::whiteQueens},
};

inline u64 PiecesOf(const CPosition& p, int colour) { return colour == White ? p.whitePieces : p.blackPieces; }
inline u64 PieceBoard(const CPosition& p, int colour, int type) { return p.*PieceBoardMember[colour][type]; }
inline int KingSquare(const CPosition& p, int colour) { return colour == White ? p.whiteKingSq : p.blackKingSq; }

namespace detail {
// Per piece type: the counters a piece adds to its side.
constexpr i32 MinorWeight[7] = {0, 0, 1, 1, 0, 0, 0};
constexpr i32 MajorWeight[7] = {0, 0, 0, 0, 1, 2, 0};
constexpr i32 PhaseWeight[7] = {0, 0, 3, 3, 5, 9, 0};
}  // namespace detail

// Adds `piece` to every incremental field of `square`; the caller writes board[square] itself.
inline void PutPiece(CPosition& p, int square, int piece)
{
    if (piece == 0)
        return;
    const int colour = piece > 0 ? White : Black;
    const int type = piece > 0 ? piece : -piece;
    const u64 bit = SquareMask[square];
    if (type == King)
        (colour == White ? p.whiteKingSq : p.blackKingSq) = square;
    else {
        p.*PieceBoardMember[colour][type] |= bit;
        p.pstSum[colour] += PieceSquareTable[colour][type][square];
    }
    (colour == White ? p.whitePieces : p.blackPieces) |= bit;
    p.allPieces |= bit;
    const u64 key = ZobristPieceKeys[colour][type - 1][square];
    p.hashKey ^= key;
    if (type == Pawn)
        p.pawnKey ^= key;
    p.material[colour] += PieceValue[type];
    p.minorCount[colour] += detail::MinorWeight[type];
    p.majorCount[colour] += detail::MajorWeight[type];
    p.phase[colour] += detail::PhaseWeight[type];
}

// Takes whatever stands on `square` off every incremental field and empties the square.
inline void RemovePiece(CPosition& p, int square)
{
    const int piece = p.board[square];
    p.board[square] = 0;
    if (piece == 0)
        return;
    const int colour = piece > 0 ? White : Black;
    const int type = piece > 0 ? piece : -piece;
    const u64 clear = SquareClearMask[square];
    if (type == King)
        (colour == White ? p.whiteKingSq : p.blackKingSq) = -1;
    else {
        p.*PieceBoardMember[colour][type] &= clear;
        p.pstSum[colour] -= PieceSquareTable[colour][type][square];
    }
    (colour == White ? p.whitePieces : p.blackPieces) &= clear;
    p.allPieces &= clear;
    const u64 key = ZobristPieceKeys[colour][type - 1][square];
    p.hashKey ^= key;
    if (type == Pawn)
        p.pawnKey ^= key;
    p.material[colour] -= PieceValue[type];
    p.minorCount[colour] -= detail::MinorWeight[type];
    p.majorCount[colour] -= detail::MajorWeight[type];
    p.phase[colour] -= detail::PhaseWeight[type];
}

// Moves the piece on `from` to the empty square `to`.
inline void MovePiece(CPosition& p, int from, int to)
{
    const int piece = p.board[from];
    p.board[to] = piece;
    p.board[from] = 0;
    if (piece == 0)
        return;
    const int colour = piece > 0 ? White : Black;
    const int type = piece > 0 ? piece : -piece;
    const u64 change = SquareMask[from] | SquareMask[to];
    if (type == King)
        (colour == White ? p.whiteKingSq : p.blackKingSq) = to;
    else {
        p.*PieceBoardMember[colour][type] ^= change;
        p.pstSum[colour] += PieceSquareTable[colour][type][to] - PieceSquareTable[colour][type][from];
    }
    (colour == White ? p.whitePieces : p.blackPieces) ^= change;
    p.allPieces ^= change;
    const u64 key = ZobristPieceKeys[colour][type - 1][from] ^ ZobristPieceKeys[colour][type - 1][to];
    p.hashKey ^= key;
    if (type == Pawn)
        p.pawnKey ^= key;
}

// Stores a new PositionFlags word, keeping the state part of the key in step.
inline void SetPositionFlags(CPosition& p, u32 flags)
{
    // Only the low byte has keys; anything wider would index past the table.
    if (flags > 0xFF)
        __builtin_trap();
    if (flags != p.flags) {
        p.hashKey ^= ZobristStateKeys[p.flags] ^ ZobristStateKeys[flags];
        p.flags = flags;
    }
}

// The empty position: no pieces, no rights, White to move, an empty history.
void SetEmptyPosition(CPosition& p);
void SetInitialPosition(CPosition& p);
CPosition& CopyPosition(CPosition& dst, const CPosition& src);

// The en-passant target square of the flags word, for the side to move.
inline int EnPassantSquare(const CPosition& p)
{
    return static_cast<int>(p.flags & FlagEnPassantFileMask) + (p.whiteToMove ? 40 : 16);
}
