#include "core/search/tablebase_use.h"

#include <limits>

#include "core/board/attacks.h"
#include "core/board/makemove.h"
#include "core/board/movegen.h"
#include "core/tablebases/tablebase_limit.h"
#include "core/tablebases/tablebase_probe.h"

namespace {

// Probing costs a file read at worst: only near the root, or deep in the tree right after the
// material changed (the first position of a new class).
bool WorthAProbe(const CSearchPosition& position, i32 depth, i32 ply)
{
    if (ply <= 1)
        return true;
    const CMove last = position.ply > 0 ? position.moveHistory[position.ply - 1] : 0;
    return (IsCapture(last) || IsPromotion(last)) && depth >= 11;
}

}  // namespace

void RemoveIllegalMoves(CSearchPosition& position, i32& count, i32 ply)
{
    CMove* list = position.MoveStack[ply];
    i32 i = 0;
    while (i < count) {
        const CMove move = list[i];
        const u32 oldFlags = MakeMove(position, move);
        if (position.nodes != std::numeric_limits<u32>::max())
            ++position.nodes;
        const bool illegal = OpponentInCheck(position);
        UnmakeMove(position, move, oldFlags);
        if (!illegal) {
            ++i;
            continue;
        }
        // The later moves close the gap; the same place is examined next.
        for (i32 j = i + 1; j < count; ++j)
            list[j - 1] = list[j];
        --count;
    }
}

CTablebaseStageResult TablebaseStage(CSearchPosition& position, i32 depth, i32 ply, bool inCheck)
{
    // 2. Only a search allowed to probe, and only the piece counts the registered tables cover.
    if (!position.useTablebases || MaxTablebasePieces < 3)
        return {};
    const int pieces = PopCount(position.allPieces);
    if (pieces < 3 || pieces > MaxTablebasePieces)
        return {};

    // 3.
    if (!WorthAProbe(position, depth, ply))
        return {};

    // 4. The side to move can take the king: the tables hold no such position.
    if (OpponentInCheck(position))
        return {true, MateScore - ply};

    // 5. Nor do they answer for a mate or a stalemate as the search scores them.
    CMove* list = position.MoveStack[ply];
    i32 count;
    if (inCheck) {
        count = static_cast<i32>(GenerateEvasions(position, list));
    } else {
        count = static_cast<i32>(GenerateCaptures(position, list));
        count += static_cast<i32>(GenerateQuiet(position, list + count));
    }
    RemoveIllegalMoves(position, count, ply);
    if (count == 0)
        return {true, inCheck ? ply - MateScore : 0};

    // 6. The exact value, without a ply adjustment; no answer leaves the node to the search.
    i32 score;
    if (ProbeTablebase(position, score))
        return {true, score};
    return {};
}
