#include "core/tablebase_use.h"

#include "tablebases/tablebase_limit.h"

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

CTablebaseStageResult TablebaseStage(CSearchPosition& position, i32 depth, i32 ply, bool inCheck)
{
    (void)inCheck;
    if (!position.useTablebases || MaxTablebasePieces < 3)
        return {};
    const int pieces = PopCount(position.allPieces);
    if (pieces < 3 || pieces > MaxTablebasePieces || !WorthAProbe(position, depth, ply))
        return {};
    // The tablebase probe answers here (the king capture, mate and stalemate of the node, then the
    // probed value); until it is built, registered tables leave the node to the search.
    return {};
}
