#include "tests/support/perft.h"

#include "core/attacks.h"
#include "core/makemove.h"
#include "core/movegen.h"

namespace {

int GeneratePseudoLegal(const CPosition& p, CMove* list)
{
    if (InCheck(p))
        return static_cast<int>(GenerateEvasions(p, list));
    const u32 captures = GenerateCaptures(p, list);
    return static_cast<int>(captures + GenerateQuiet(p, list + captures));
}

}  // namespace

u64 Perft(CPosition& p, int depth)
{
    if (depth == 0)
        return 1;
    CMove list[MaxMoves];
    const int count = GeneratePseudoLegal(p, list);
    u64 nodes = 0;
    for (int i = 0; i < count; ++i) {
        const u32 oldFlags = MakeMove(p, list[i]);
        if (!OpponentInCheck(p))
            nodes += depth == 1 ? 1 : Perft(p, depth - 1);
        UnmakeMove(p, list[i], oldFlags);
    }
    return nodes;
}

int GenerateLegalMoves(CPosition& p, CMove* list)
{
    CMove pseudo[MaxMoves];
    const int count = GeneratePseudoLegal(p, pseudo);
    int legal = 0;
    for (int i = 0; i < count; ++i) {
        const u32 oldFlags = MakeMove(p, pseudo[i]);
        if (!OpponentInCheck(p))
            list[legal++] = pseudo[i];
        UnmakeMove(p, pseudo[i], oldFlags);
    }
    return legal;
}
