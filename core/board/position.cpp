/*
 * Sets up and copies CPosition records. SetEmptyPosition zeroes every field and seeds the key with
 * the side key for White to move. SetInitialPosition starts from that, places the pieces through
 * PutPiece and grants castling through SetPositionFlags, so the hash key follows each change.
 * CopyPosition copies the board, the incremental fields and the used part of the histories, but
 * leaves dst's evaluation scratch fields as they were.
 */
#include "core/board/position.h"

#include <cstring>

void SetEmptyPosition(CPosition& p)
{
    std::memset(p.board, 0, sizeof p.board);
    p.hashKey = p.pawnKey = 0;
    p.whitePawns = p.blackPawns = p.whiteKnights = p.blackKnights = 0;
    p.whiteBishops = p.blackBishops = p.whiteRooks = p.blackRooks = 0;
    p.whiteQueens = p.blackQueens = 0;
    p.whitePieces = p.blackPieces = p.allPieces = 0;
    p.whiteKingSq = p.blackKingSq = -1;
    for (int colour = 0; colour < 2; ++colour)
        p.material[colour] = p.pstSum[colour] = p.minorCount[colour] = p.majorCount[colour] = p.phase[colour] = 0;
    p.flags = 0;
    p.whiteToMove = 1;
    // The key starts at zero, so after this the empty position's key is just the side key.
    p.hashKey ^= ZobristSideKey;
    p.passedWhite = p.passedBlack = 0;
    p.endgame = p.winnable = 0;
    p.kingAttack[0] = p.kingAttack[1] = 0;
    p.ply = 0;
    p.contemptPly = 0;
    p.keyHistory[0] = p.hashKey;
    p.moveHistory[0] = 0;
    p.flagsHistory[0] = 0;
}

void SetInitialPosition(CPosition& p)
{
    SetEmptyPosition(p);
    static const int backRank[8] = {Rook, Knight, Bishop, Queen, King, Bishop, Knight, Rook};
    for (int file = 0; file < 8; ++file) {
        const int placements[4][2] = {{MakeSquare(file, 0), backRank[file]},
                                      {MakeSquare(file, 1), Pawn},
                                      {MakeSquare(file, 6), -Pawn},
                                      {MakeSquare(file, 7), -backRank[file]}};
        for (const auto& placement : placements) {
            // PutPiece leaves the board array to its caller, so the square is written first; for
            // file 4 this puts King on square 4 (e1) and -King on square 60 (e8).
            p.board[placement[0]] = placement[1];
            PutPiece(p, placement[0], placement[1]);
        }
    }
    // Going through SetPositionFlags rather than writing p.flags keeps the hash key in step with
    // the new castling rights.
    SetPositionFlags(p, (p.flags & 0x0F) | FlagCastlingMask);
    SetPositionFlags(p, p.flags & FlagCastlingMask);
    p.ply = 0;
    // Refreshed because placing the pieces and rights changed the key after SetEmptyPosition
    // stored slot 0.
    p.keyHistory[0] = p.hashKey;
    p.contemptPly = 80;
}

CPosition& CopyPosition(CPosition& dst, const CPosition& src)
{
    std::memcpy(dst.board, src.board, sizeof dst.board);
    dst.whitePawns = src.whitePawns;
    dst.blackPawns = src.blackPawns;
    dst.whiteKnights = src.whiteKnights;
    dst.blackKnights = src.blackKnights;
    dst.whiteBishops = src.whiteBishops;
    dst.blackBishops = src.blackBishops;
    dst.whiteRooks = src.whiteRooks;
    dst.blackRooks = src.blackRooks;
    dst.whiteQueens = src.whiteQueens;
    dst.blackQueens = src.blackQueens;
    dst.whiteKingSq = src.whiteKingSq;
    dst.blackKingSq = src.blackKingSq;
    dst.whitePieces = src.whitePieces;
    dst.blackPieces = src.blackPieces;
    dst.allPieces = src.allPieces;
    dst.flags = src.flags;
    dst.whiteToMove = src.whiteToMove;
    dst.hashKey = src.hashKey;
    dst.pawnKey = src.pawnKey;
    for (int colour = 0; colour < 2; ++colour) {
        dst.material[colour] = src.material[colour];
        dst.pstSum[colour] = src.pstSum[colour];
        dst.minorCount[colour] = src.minorCount[colour];
        dst.majorCount[colour] = src.majorCount[colour];
        dst.phase[colour] = src.phase[colour];
    }
    dst.ply = src.ply;
    // Only the used part of the histories.
    std::memcpy(dst.moveHistory, src.moveHistory, sizeof(u32) * static_cast<std::size_t>(src.ply));
    std::memcpy(dst.flagsHistory, src.flagsHistory, sizeof(u32) * static_cast<std::size_t>(src.ply));
    // The key history holds one more entry than the move and flag histories, because slot ply
    // holds the current key: at ply 3 this copies keys 0..3 but moves 0..2.
    std::memcpy(dst.keyHistory, src.keyHistory, sizeof(u64) * static_cast<std::size_t>(src.ply + 1));
    // contemptPly is not taken from src; the copy always starts with 0.
    dst.contemptPly = 0;
    return dst;
}
