/*
 * Checks a move from outside the search against the generator: a candidate must appear in a
 * freshly generated list, then it is played and taken back to see whether the mover's king is left
 * attacked. Both functions return with the position as they found it.
 */
#include "core/legal_move.h"

#include "core/attacks.h"
#include "core/makemove.h"
#include "core/move_text.h"
#include "core/movegen.h"

bool IsLegalMove(CPosition& p, CMove move)
{
    if (move == 0)
        return false;
    CMove list[MaxMoves];
    u32 count = 0;
    if (InCheck(p))
        count = GenerateEvasions(p, list);
    else {
        count = GenerateCaptures(p, list);
        count += GenerateQuiet(p, list + count);
    }
    for (u32 i = 0; i < count; ++i) {
        if (list[i] != move)
            continue;
        // A generated word may still leave the own king attacked (a pinned piece, a king step).
        const u32 oldFlags = MakeMove(p, move);
        const bool legal = !OpponentInCheck(p);
        UnmakeMove(p, move, oldFlags);
        return legal;
    }
    return false;
}

CMove LegalMoveFromSan(CPosition& p, const CString& word)
{
    CMove list[MaxMoves];
    u32 count = GenerateCaptures(p, list);
    count += GenerateQuiet(p, list + count);
    for (u32 i = 0; i < count; ++i) {
        // Matching compares the generated text byte for byte, so a word that no generated move
        // prints gives 0.
        if (!(MoveToSan(list[i], p, false) == word))
            continue;
        const u32 oldFlags = MakeMove(p, list[i]);
        const bool legal = !OpponentInCheck(p);
        UnmakeMove(p, list[i], oldFlags);
        if (legal)
            return list[i];
    }
    return 0;
}
