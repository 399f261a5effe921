#include "core/tablebase_root.h"

#include "core/tables.h"
#include "tablebases/tablebase_limit.h"

CMove ProbeTablebasesAtRoot(CEngine& engine)
{
    // 1. The search may probe unless this decision keeps only drawing moves.
    engine.useTablebasesInSearch = 1;

    // 2. Only positions the registered tables cover, and only with a move to choose.
    const int pieces = PopCount(engine.game->allPieces);
    if (engine.rootCount <= 0 || pieces > MaxTablebasePieces || pieces < 3)
        return 0;

    // 3-8. The probe of every reply, its report and the decision come with the tablebase probe;
    // until then the search decides.
    return 0;
}
