/*
 * Prepares the evaluation's shared tables and builds colour-mirrored twins of positions.
 */
#include "tests/support/evaluation.h"

#include "core/eval/evaluate.h"
#include "core/eval/pawn_hash.h"
#include "core/search/hash_size.h"
#include "tests/support/fixtures.h"

void EnsureEvaluation()
{
    EnsureTables();
    // The pawn hash is allocated only when its count is zero, once per program, while its contents
    // and the evaluation tables are reset on every call.
    if (PawnHash.count == 0)
        PawnHash.Allocate(HashEntryCount(1, PawnHashEntryBytes));
    ResetEvaluationTables();
}

std::unique_ptr<CPosition> ColourFlipped(const CPosition& p)
{
    auto twin = std::make_unique<CPosition>();
    SetEmptyPosition(*twin);
    for (int square = 0; square < 64; ++square) {
        if (p.board[square] != 0) {
            // XOR with 56 flips the rank and keeps the file: e2 is 12, and 12 ^ 56 = 52, which is
            // e7.
            twin->board[square ^ 56] = -p.board[square];
            PutPiece(*twin, square ^ 56, -p.board[square]);
        }
    }
    if (p.whiteToMove) {
        twin->whiteToMove = 0;
        // The side is changed only when the original has white to move, and toggling the side key
        // keeps the twin's hash in step with it.
        twin->hashKey ^= ZobristSideKey;
    }
    u32 flags = p.flags & (FlagEnPassantFileMask | FlagEnPassant);
    if (p.flags & FlagWhiteKingSide)
        flags |= FlagBlackKingSide;
    if (p.flags & FlagWhiteQueenSide)
        flags |= FlagBlackQueenSide;
    if (p.flags & FlagBlackKingSide)
        flags |= FlagWhiteKingSide;
    if (p.flags & FlagBlackQueenSide)
        flags |= FlagWhiteQueenSide;
    SetPositionFlags(*twin, flags);
    twin->ply = p.ply;
    // The twin's current key is stored in its history at the copied ply.
    twin->keyHistory[twin->ply] = twin->hashKey;
    return twin;
}
