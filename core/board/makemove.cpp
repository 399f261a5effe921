/*
 * Applies and takes back moves on a CPosition, keeping board, piece sets, flags, hash key and the
 * per-ply history in step. MakeMove returns the flags word from before the move, and UnmakeMove
 * needs that word and the same move; calls must nest, each unmake matching the latest make.
 * RecordMove writes the move, old flags and new key at each ply, and IsRepetition walks those
 * entries backwards.
 */
#include "core/board/makemove.h"

namespace {

void UpdateCastlingRights(CPosition& p, int from, int to)
{
    // Rights are ANDed with the entries of both squares, so a right cleared by either square is
    // lost; only UnmakeMove's restore brings it back.
    SetPositionFlags(p, p.flags & static_cast<u32>(CastlingMaskTable[from] & CastlingMaskTable[to]));
}

// The squares a castling move takes the king and the rook from and to: White's on the first rank,
// Black's the same on the eighth.
struct CCastlingWay {
    int kingFrom;
    int kingTo;
    int rookFrom;
    int rookTo;
};

CCastlingWay CastlingWay(bool white, bool kingSide)
{
    const int base = white ? 0 : 56;
    if (kingSide)
        return {base + E1, base + G1, base + H1, base + F1};
    return {base + E1, base + C1, base + A1, base + D1};
}

void RecordMove(CPosition& p, CMove move, u32 oldFlags)
{
    p.whiteToMove ^= 1;
    p.hashKey ^= ZobristSideKey;
    p.moveHistory[p.ply] = move;
    p.flagsHistory[p.ply] = oldFlags;
    ++p.ply;
    // After the increment, keyHistory[ply] is the key of the new position, the one IsRepetition
    // compares with.
    p.keyHistory[p.ply] = p.hashKey;
}

}  // namespace

u32 MakeMove(CPosition& p, CMove move)
{
    const u32 oldFlags = p.flags;
    const int from = MoveFrom(move);
    const int to = MoveTo(move);
    const bool white = p.whiteToMove != 0;
    // En passant lasts one move: each move starts with only the castling rights kept, and a double
    // step sets the flag again.
    SetPositionFlags(p, p.flags & FlagCastlingMask);

    if (IsQuiet(move)) {
        // The distance is 16 only for a double step of either colour; the flag keeps only the
        // file, to & 7.
        if (MovingType(move) == Pawn && (to - from == 16 || from - to == 16))
            SetPositionFlags(p, (p.flags & FlagCastlingMask) | FlagEnPassant | static_cast<u32>(to & 7));
        MovePiece(p, from, to);
        UpdateCastlingRights(p, from, to);
    } else if ((move & (MovePromotionMask | MoveEnPassantBit | MoveCastleMask)) == 0) {
        RemovePiece(p, to);
        MovePiece(p, from, to);
        UpdateCastlingRights(p, from, to);
    } else if (IsPromotion(move)) {
        const int promoted = white ? PromotionType(move) : -PromotionType(move);
        if (IsCapture(move)) {
            RemovePiece(p, to);
            RemovePiece(p, from);
            p.board[to] = promoted;
            PutPiece(p, to, promoted);
            // A rook taken on its corner takes the opponent's right with it.
            UpdateCastlingRights(p, from, to);
        } else {
            RemovePiece(p, from);
            p.board[to] = promoted;
            PutPiece(p, to, promoted);
        }
    } else if (IsEnPassant(move)) {
        MovePiece(p, from, to);
        // The captured pawn stands behind the target: for White one rank lower, e.g. a capture to
        // d6 removes the pawn on d5.
        RemovePiece(p, white ? to - 8 : to + 8);
    } else {
        // Castling: the side loses both its rights.
        const CCastlingWay way = CastlingWay(white, IsKingCastle(move));
        MovePiece(p, way.kingFrom, way.kingTo);
        MovePiece(p, way.rookFrom, way.rookTo);
        SetPositionFlags(p, p.flags & ~(white ? FlagWhiteKingSide | FlagWhiteQueenSide
                                              : FlagBlackKingSide | FlagBlackQueenSide));
    }

    RecordMove(p, move, oldFlags);
    return oldFlags;
}

void UnmakeMove(CPosition& p, CMove move, u32 oldFlags)
{
    p.whiteToMove ^= 1;
    p.hashKey ^= ZobristSideKey;
    const int from = MoveFrom(move);
    const int to = MoveTo(move);
    // After the flip this is again the side that made the move, as in MakeMove.
    const bool white = p.whiteToMove != 0;  // the side that made the move
    const int opponentSign = white ? -1 : 1;

    if (IsQuiet(move)) {
        MovePiece(p, to, from);
    } else if ((move & (MovePromotionMask | MoveEnPassantBit | MoveCastleMask)) == 0) {
        MovePiece(p, to, from);
        const int captured = opponentSign * CapturedType(move);
        p.board[to] = captured;
        PutPiece(p, to, captured);
    } else if (IsPromotion(move)) {
        RemovePiece(p, to);
        const int pawn = white ? Pawn : -Pawn;
        p.board[from] = pawn;
        PutPiece(p, from, pawn);
        if (IsCapture(move)) {
            const int captured = opponentSign * CapturedType(move);
            p.board[to] = captured;
            PutPiece(p, to, captured);
        }
    } else if (IsEnPassant(move)) {
        MovePiece(p, to, from);
        const int square = white ? to - 8 : to + 8;
        p.board[square] = opponentSign * Pawn;
        PutPiece(p, square, opponentSign * Pawn);
    } else {
        const CCastlingWay way = CastlingWay(white, IsKingCastle(move));
        MovePiece(p, way.rookTo, way.rookFrom);
        MovePiece(p, way.kingTo, way.kingFrom);
    }

    // The restored word brings back castling rights and en passant, which no step above touches.
    SetPositionFlags(p, oldFlags);
    --p.ply;
}

u32 MakeNullMove(CPosition& p)
{
    const u32 oldFlags = p.flags;
    SetPositionFlags(p, p.flags & FlagCastlingMask);
    // A null move is recorded as word 0, which IsReversible rejects, so a repetition search stops
    // at it.
    RecordMove(p, 0, oldFlags);
    return oldFlags;
}

void UnmakeNullMove(CPosition& p, u32 oldFlags)
{
    p.whiteToMove ^= 1;
    p.hashKey ^= ZobristSideKey;
    SetPositionFlags(p, oldFlags);
    --p.ply;
}

bool IsRepetition(const CPosition& p)
{
    const u64 key = p.keyHistory[p.ply];
    // Walks back over the moves made, stopping at the first irreversible one. E.g. after Nf3 Nf6
    // Ng1 Ng8 (ply 4), all four are reversible and keyHistory[0] matches, so it returns true.
    for (int i = p.ply - 1; i >= 0; --i) {
        if (!IsReversible(p.moveHistory[i]))
            return false;
        if (p.keyHistory[i] == key)
            return true;
    }
    return false;
}
