/*
 * Checks positions two ways. VerifyPosition rebuilds a fresh position from p's board alone and
 * compares each incremental field with it. SamePosition compares two positions field by field,
 * histories included. Both stop at the first mismatch and, through Fail, write that field's name
 * to `why` when it is not null.
 */
#include "core/board/verify.h"

#include <cstring>
#include <memory>

namespace {

bool Fail(std::string* why, const char* field)
{
    if (why)
        *why = field;
    return false;
}

}  // namespace

bool VerifyPosition(const CPosition& p, std::string* why)
{
    // This is checked first because flags later indexes ZobristStateKeys, which has 256 entries.
    if (p.flags > 0xFF)
        return Fail(why, "flags");
    auto fresh = std::make_unique<CPosition>();
    SetEmptyPosition(*fresh);
    // Each code is range-checked before PutPiece places it. The fresh position's keys, counters
    // and bitboards therefore come only from placing the board's pieces on an empty position.
    for (int square = 0; square < 64; ++square) {
        const int piece = p.board[square];
        if (piece < -King || piece > King)
            return Fail(why, "board");
        fresh->board[square] = piece;
        PutPiece(*fresh, square, piece);
    }
    // The side key is added only when Black is to move. The rebuilt key is taken to carry the
    // state key of flags 0, which is swapped for the key of p.flags.
    u64 key = fresh->hashKey;
    if (!p.whiteToMove)
        key ^= ZobristSideKey;
    key ^= ZobristStateKeys[p.flags] ^ ZobristStateKeys[0];
    const CPosition& f = *fresh;
    if (p.hashKey != key)
        return Fail(why, "hashKey");
    if (p.pawnKey != f.pawnKey)
        return Fail(why, "pawnKey");
    for (int colour = 0; colour < 2; ++colour) {
        for (int type = Pawn; type <= Queen; ++type)
            if (PieceBoard(p, colour, type) != PieceBoard(f, colour, type))
                return Fail(why, "piece bitboards");
        if (p.material[colour] != f.material[colour])
            return Fail(why, "material");
        if (p.pstSum[colour] != f.pstSum[colour])
            return Fail(why, "pstSum");
        if (p.minorCount[colour] != f.minorCount[colour])
            return Fail(why, "minorCount");
        if (p.majorCount[colour] != f.majorCount[colour])
            return Fail(why, "majorCount");
        if (p.phase[colour] != f.phase[colour])
            return Fail(why, "phase");
    }
    if (p.whitePieces != f.whitePieces || p.blackPieces != f.blackPieces || p.allPieces != f.allPieces)
        return Fail(why, "occupancy");
    if (p.whiteKingSq != f.whiteKingSq || p.blackKingSq != f.blackKingSq)
        return Fail(why, "king squares");
    // ply is range-checked before it indexes keyHistory, and the current key must sit at
    // keyHistory[ply].
    if (p.ply < 0 || p.ply >= HistorySize || p.keyHistory[p.ply] != p.hashKey)
        return Fail(why, "keyHistory");
    return true;
}

bool SamePosition(const CPosition& a, const CPosition& b, std::string* why)
{
    if (std::memcmp(a.board, b.board, sizeof a.board) != 0)
        return Fail(why, "board");
    if (a.hashKey != b.hashKey || a.pawnKey != b.pawnKey)
        return Fail(why, "keys");
    for (int colour = 0; colour < 2; ++colour) {
        for (int type = Pawn; type <= Queen; ++type)
            if (PieceBoard(a, colour, type) != PieceBoard(b, colour, type))
                return Fail(why, "piece bitboards");
        if (a.material[colour] != b.material[colour] || a.pstSum[colour] != b.pstSum[colour] ||
            a.minorCount[colour] != b.minorCount[colour] || a.majorCount[colour] != b.majorCount[colour] ||
            a.phase[colour] != b.phase[colour])
            return Fail(why, "counters");
    }
    if (a.whitePieces != b.whitePieces || a.blackPieces != b.blackPieces || a.allPieces != b.allPieces)
        return Fail(why, "occupancy");
    if (a.whiteKingSq != b.whiteKingSq || a.blackKingSq != b.blackKingSq)
        return Fail(why, "king squares");
    if (a.flags != b.flags || a.whiteToMove != b.whiteToMove)
        return Fail(why, "flags or side");
    if (a.ply != b.ply || a.contemptPly != b.contemptPly)
        return Fail(why, "ply");
    // keyHistory holds entries 0 to ply, while the move and flags histories hold one entry per ply
    // made, 0 to ply - 1.
    for (int i = 0; i <= a.ply; ++i)
        if (a.keyHistory[i] != b.keyHistory[i])
            return Fail(why, "keyHistory");
    for (int i = 0; i < a.ply; ++i)
        if (a.moveHistory[i] != b.moveHistory[i] || a.flagsHistory[i] != b.flagsHistory[i])
            return Fail(why, "move or flags history");
    return true;
}
