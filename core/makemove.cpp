/*
 * Plays and takes back moves on a CPosition, branching on the kind of move. MakeMove keeps only
 * the castling flags, moves the pieces and trims the castling rights. RecordMove then flips the
 * side and hash, stores the move and old flags at the current ply and the new key one ply later.
 * UnmakeMove needs the same move and the flags MakeMove returned, in reverse order, because it
 * rebuilds captured pieces from the move word and restores the flags whole. IsRepetition reads the
 * key history that RecordMove fills.
 */
#include "core/makemove.h"

namespace {

void UpdateCastlingRights(CPosition& p, int from, int to)
{
    // A right survives only if both the from and the to square's mask entries keep it, so a move
    // touching either square clears what that square's entry clears.
    SetPositionFlags(p, p.flags & static_cast<u32>(CastlingMaskTable[from] & CastlingMaskTable[to]));
}

void RecordMove(CPosition& p, CMove move, u32 oldFlags)
{
    p.whiteToMove ^= 1;
    p.hashKey ^= ZobristSideKey;
    p.moveHistory[p.ply] = move;
    p.flagsHistory[p.ply] = oldFlags;
    ++p.ply;
    // The key is written at the new ply, so after the move keyHistory[ply] is the current key,
    // which IsRepetition compares against.
    p.keyHistory[p.ply] = p.hashKey;
}

}  // namespace

u32 MakeMove(CPosition& p, CMove move)
{
    const u32 oldFlags = p.flags;
    const int from = MoveFrom(move);
    const int to = MoveTo(move);
    const bool white = p.whiteToMove != 0;
    // Only castling bits are kept: an en passant chance lasts a single move, and a double pawn
    // push below sets it again.
    SetPositionFlags(p, p.flags & FlagCastlingMask);

    if (IsQuiet(move)) {
        // A double step differs by 16 squares; the flag stores the file `to & 7`, e.g. a push to
        // square 28 stores file 4.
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
        // The taken pawn stands one rank behind the target as seen from the mover: 8 below for
        // white, 8 above for black.
        RemovePiece(p, white ? to - 8 : to + 8);
    } else if (IsKingCastle(move)) {
        if (white) {
            MovePiece(p, E1, G1);
            MovePiece(p, H1, F1);
            // Castling spends both of the side's rights.
            SetPositionFlags(p, p.flags & ~(FlagWhiteKingSide | FlagWhiteQueenSide));
        } else {
            MovePiece(p, E8, G8);
            MovePiece(p, H8, F8);
            SetPositionFlags(p, p.flags & ~(FlagBlackKingSide | FlagBlackQueenSide));
        }
    } else {
        // The remaining case is queen-side castling.
        if (white) {
            MovePiece(p, E1, C1);
            MovePiece(p, A1, D1);
            SetPositionFlags(p, p.flags & ~(FlagWhiteKingSide | FlagWhiteQueenSide));
        } else {
            MovePiece(p, E8, C8);
            MovePiece(p, A8, D8);
            SetPositionFlags(p, p.flags & ~(FlagBlackKingSide | FlagBlackQueenSide));
        }
    }

    RecordMove(p, move, oldFlags);
    return oldFlags;
}

void UnmakeMove(CPosition& p, CMove move, u32 oldFlags)
{
    // The side and side key are flipped back first, so `white` below names the side that made the
    // move.
    p.whiteToMove ^= 1;
    p.hashKey ^= ZobristSideKey;
    const int from = MoveFrom(move);
    const int to = MoveTo(move);
    const bool white = p.whiteToMove != 0;  // the side that made the move
    const int opponentSign = white ? -1 : 1;

    if (IsQuiet(move)) {
        MovePiece(p, to, from);
    } else if ((move & (MovePromotionMask | MoveEnPassantBit | MoveCastleMask)) == 0) {
        MovePiece(p, to, from);
        // The captured type is read from the move word and signed for the opponent, which is why
        // the move must be the one given to MakeMove.
        const int captured = opponentSign * CapturedType(move);
        p.board[to] = captured;
        PutPiece(p, to, captured);
    } else if (IsPromotion(move)) {
        // The promoted piece leaves `to` and a pawn of the mover is put back on `from`.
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
    } else if (IsKingCastle(move)) {
        if (white) {
            MovePiece(p, F1, H1);
            MovePiece(p, G1, E1);
        } else {
            MovePiece(p, F8, H8);
            MovePiece(p, G8, E8);
        }
    } else {
        if (white) {
            MovePiece(p, D1, A1);
            MovePiece(p, C1, E1);
        } else {
            MovePiece(p, D8, A8);
            MovePiece(p, C8, E8);
        }
    }

    // Restoring the saved flags brings back the castling rights and any en passant file the move
    // cleared.
    SetPositionFlags(p, oldFlags);
    --p.ply;
}

u32 MakeNullMove(CPosition& p)
{
    const u32 oldFlags = p.flags;
    SetPositionFlags(p, p.flags & FlagCastlingMask);
    // Move 0 is recorded so the histories stay in step with ply; only side, hash, flags and ply
    // change.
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
    // The walk goes back only while moves are reversible: past an irreversible move no earlier
    // position can recur.
    for (int i = p.ply - 1; i >= 0; --i) {
        if (!IsReversible(p.moveHistory[i]))
            return false;
        if (p.keyHistory[i] == key)
            return true;
    }
    return false;
}
