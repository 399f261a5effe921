#include "core/board/legal_move.h"

#include "core/board/attacks.h"
#include "core/board/makemove.h"
#include "core/board/move_text.h"
#include "core/board/movegen.h"

u32 GeneratePseudoLegalMoves(const CPosition& p, CMove* list)
{
    if (InCheck(p))
        return GenerateEvasions(p, list);
    const u32 count = GenerateCaptures(p, list);
    return count + GenerateQuiet(p, list + count);
}

bool LeavesKingSafe(CPosition& p, CMove move)
{
    const u32 oldFlags = MakeMove(p, move);
    const bool safe = !OpponentInCheck(p);
    UnmakeMove(p, move, oldFlags);
    return safe;
}

bool IsLegalMove(CPosition& p, CMove move)
{
    if (move == 0)
        return false;
    CMove list[MaxMoves];
    const u32 count = GeneratePseudoLegalMoves(p, list);
    for (u32 i = 0; i < count; ++i) {
        // A generated word may still leave the own king attacked (a pinned piece, a king step).
        if (list[i] == move)
            return LeavesKingSafe(p, move);
    }
    return false;
}

bool HasLegalMove(CPosition& p)
{
    CMove list[MaxMoves];
    const u32 count = GeneratePseudoLegalMoves(p, list);
    for (u32 i = 0; i < count; ++i) {
        if (LeavesKingSafe(p, list[i]))
            return true;
    }
    return false;
}

CMove LegalMoveFromSan(CPosition& p, const CString& word)
{
    // Captures, then quiet moves, in check as well: the first move whose text matches is taken.
    CMove list[MaxMoves];
    u32 count = GenerateCaptures(p, list);
    count += GenerateQuiet(p, list + count);
    for (u32 i = 0; i < count; ++i) {
        if (MoveToSan(list[i], p, false) == word && LeavesKingSafe(p, list[i]))
            return list[i];
    }
    return 0;
}
