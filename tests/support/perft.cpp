/*
 * Counts the leaves of the move tree to a given depth, and lists the legal moves of a position.
 * Both work the same way: they generate pseudo-legal moves and keep only those that do not leave
 * the mover's own king attacked.
 */
#include "tests/support/perft.h"

#include "core/board/attacks.h"
#include "core/board/legal_move.h"
#include "core/board/makemove.h"

u64 Perft(CPosition& p, int depth)
{
    if (depth == 0)
        return 1;
    CMove list[MaxMoves];
    const u32 count = GeneratePseudoLegalMoves(p, list);
    u64 nodes = 0;
    for (u32 i = 0; i < count; ++i) {
        const u32 oldFlags = MakeMove(p, list[i]);
        // MakeMove has already switched the side to move, so an attacked opponent here means the
        // mover's king was left in check. At depth 1 a kept move counts as one leaf without a
        // further call.
        if (!OpponentInCheck(p))
            nodes += depth == 1 ? 1 : Perft(p, depth - 1);
        UnmakeMove(p, list[i], oldFlags);
    }
    return nodes;
}

int GenerateLegalMoves(CPosition& p, CMove* list)
{
    CMove pseudo[MaxMoves];
    const u32 count = GeneratePseudoLegalMoves(p, pseudo);
    int legal = 0;
    for (u32 i = 0; i < count; ++i) {
        // The kept moves stay in their pseudo-legal generation order, so the returned count also
        // gives the used length of list.
        if (LeavesKingSafe(p, pseudo[i]))
            list[legal++] = pseudo[i];
    }
    return legal;
}
