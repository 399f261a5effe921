// CMove: the 32-bit move word. Its layout is written here once.
#pragma once

#include "core/types.h"

using CMove = u32;

// Fields from bit 0: from (6 bits), to (6), moving type (3), captured type (3) and promotion type
// (3), then the en passant bit and two castling bits at 21 to 23.
constexpr u32 MoveFromShift = 0;
constexpr u32 MoveToShift = 6;
constexpr u32 MovePieceShift = 12;
constexpr u32 MoveCapturedShift = 15;
constexpr u32 MovePromotionShift = 18;

constexpr u32 MoveSquareMask = 0x3f;
constexpr u32 MoveTypeMask = 0x7;
constexpr u32 MoveEnPassantBit = 1u << 21;
constexpr u32 MoveKingCastleBit = 1u << 22;
constexpr u32 MoveQueenCastleBit = 1u << 23;
// Bits 15..23: capture, promotion, en passant and castling; a move with none of them is quiet.
constexpr u32 MoveSpecialMask = 0xff8000;
// Piece types are 3-bit values with 0 meaning none, so a non-zero captured or promotion field is
// the whole test for a capture or a promotion.
constexpr u32 MoveCaptureMask = MoveTypeMask << MoveCapturedShift;
constexpr u32 MovePromotionMask = MoveTypeMask << MovePromotionShift;
constexpr u32 MoveCastleMask = MoveKingCastleBit | MoveQueenCastleBit;

constexpr int MoveFrom(CMove m) { return static_cast<int>((m >> MoveFromShift) & MoveSquareMask); }
constexpr int MoveTo(CMove m) { return static_cast<int>((m >> MoveToShift) & MoveSquareMask); }
constexpr int MovingType(CMove m) { return static_cast<int>((m >> MovePieceShift) & MoveTypeMask); }
constexpr int CapturedType(CMove m) { return static_cast<int>((m >> MoveCapturedShift) & MoveTypeMask); }
constexpr int PromotionType(CMove m) { return static_cast<int>((m >> MovePromotionShift) & MoveTypeMask); }
constexpr bool IsEnPassant(CMove m) { return (m & MoveEnPassantBit) != 0; }
constexpr bool IsKingCastle(CMove m) { return (m & MoveKingCastleBit) != 0; }
constexpr bool IsQueenCastle(CMove m) { return (m & MoveQueenCastleBit) != 0; }
constexpr bool IsCastle(CMove m) { return (m & MoveCastleMask) != 0; }
// An en passant word carries a captured pawn, so IsCapture is true for it and IsQuiet false;
// MakeMove tells it apart by its own bit.
constexpr bool IsQuiet(CMove m) { return (m & MoveSpecialMask) == 0; }
constexpr bool IsCapture(CMove m) { return (m & MoveCaptureMask) != 0; }
constexpr bool IsPromotion(CMove m) { return (m & MovePromotionMask) != 0; }
// 0x1000 is 1 << MovePieceShift: true only when the moving field holds 1, the pawn's code.
constexpr bool IsPawnMove(CMove m) { return (m & 0x7000) == 0x1000; }
// Reversible: a real move of a piece other than a pawn, with no capture, promotion or castling.
constexpr bool IsReversible(CMove m) { return m != 0 && (m & 0x6000) != 0 && (m & MoveSpecialMask) == 0; }

// No field is masked: from and to must be 0 to 63 and types 0 to 7, or they spill into the next
// field.
constexpr CMove BuildMove(int from, int to, int piece, int captured = 0, int promotion = 0)
{
    return static_cast<CMove>(from) | static_cast<CMove>(to) << MoveToShift |
           static_cast<CMove>(piece) << MovePieceShift | static_cast<CMove>(captured) << MoveCapturedShift |
           static_cast<CMove>(promotion) << MovePromotionShift;
}

constexpr CMove BuildEnPassant(int from, int to)
{
    // The captured field is set to pawn, so IsCapture holds for en passant.
    return BuildMove(from, to, Pawn, Pawn) | MoveEnPassantBit;
}

constexpr CMove WhiteKingCastle = BuildMove(E1, G1, King) | MoveKingCastleBit;
constexpr CMove WhiteQueenCastle = BuildMove(E1, C1, King) | MoveQueenCastleBit;
constexpr CMove BlackKingCastle = BuildMove(E8, G8, King) | MoveKingCastleBit;
constexpr CMove BlackQueenCastle = BuildMove(E8, C8, King) | MoveQueenCastleBit;

static_assert(sizeof(CMove) == 4);
// E.g. e1 (4) | g1 (6) << 6 gives 0x184, the king type in bits 12 to 14 gives 0x6000, and bit 22
// gives 0x400000.
static_assert(WhiteKingCastle == 0x406184 && WhiteQueenCastle == 0x806084);
static_assert(BlackKingCastle == 0x406fbc && BlackQueenCastle == 0x806ebc);
static_assert(BuildEnPassant(0, 0) == 0x209000);
