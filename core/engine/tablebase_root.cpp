#include "core/engine/tablebase_root.h"

#include "core/board/makemove.h"
#include "core/board/move_text.h"
#include "core/board/tables.h"
#include "core/engine/root_moves.h"
#include "core/engine/thinking_output.h"
#include "core/io/log_file.h"
#include "core/io/output_line.h"
#include "core/io/text_helpers.h"
#include "core/tablebases/tablebase_limit.h"
#include "core/tablebases/tablebase_probe.h"

namespace {

// "Nalimov's moves: Kd5 (20010), Ke5 (19990), Kc5 (0)", behind the move to play when the line
// decides one (a win, or every move losing).
CString TablebaseLine(CEngine& engine, bool decides)
{
    CString line = "Nalimov's moves:";
    for (int i = 0; i < engine.rootCount; ++i) {
        if (i > 0)
            line += ",";
        line += " " + MoveToSan(engine.rootMoves[i], *engine.position, true) + " (" +
                IntToText(engine.rootScores[i]) + ")";
    }
    if (decides)
        line = TablebaseMoveText(engine, engine.rootMoves[0]) + " " + line;
    return line;
}

}  // namespace

CString TablebaseMoveText(CEngine& engine, CMove move)
{
    CPosition& position = *engine.position;
    const CString number = IntToText(position.ply / 2 + 1);
    return number + (position.whiteToMove ? ". " : ". ... ") + MoveToSan(move, position, true);
}

CMove ProbeTablebasesAtRoot(CEngine& engine)
{
    CPosition& position = *engine.position;

    // 1. The search may probe unless this decision keeps only drawing moves.
    engine.useTablebasesInSearch = 1;

    // 2. Only positions the registered tables cover, and only with a move to choose.
    const int pieces = PopCount(position.allPieces);
    if (engine.rootCount <= 0 || pieces > MaxTablebasePieces || pieces < 3)
        return 0;

    // 3. Every reply's value, from the engine's point of view.
    int wins = 0;
    int draws = 0;
    for (int i = 0; i < engine.rootCount; ++i) {
        const CMove move = engine.rootMoves[i];
        // A capture among three pieces leaves the bare kings.
        if (pieces == 3 && IsCapture(move)) {
            engine.rootScores[i] = 0;
            ++draws;
            continue;
        }
        const u32 oldFlags = MakeMove(position, move);
        AddNodes(engine.nodeTotal, 1);
        i32 probed = 0;
        const bool found = ProbeTablebase(position, probed);
        UnmakeMove(position, move, oldFlags);
        // 4. A reply the tables cannot answer leaves the whole choice to the search.
        if (!found) {
            PrintLine("Error in Nalimov's databases.", engine.post && !engine.xboardMode);
            return 0;
        }
        engine.rootScores[i] = -probed;
        if (engine.rootScores[i] > 0)
            ++wins;
        else if (engine.rootScores[i] == 0)
            ++draws;
    }

    // 5. Best first; equal values keep their order.
    SortRootMoves(engine);

    // 6-7. The line: a thinking line of depth 0 for the interface, the log, and the operators.
    const CString line = TablebaseLine(engine, wins > 0 || draws == 0);
    if (engine.post)
        PrintText((engine.xboardMode ? "0 " + IntToText(engine.rootScores[0]) + " 0 0 " + line : line) + "\n");
    LogText(line, LogOutput);
    if (engine.xboardMode && engine.icsMode)
        PrintLine(TellCommand(engine) + " " + line);

    // 8. The quickest win; else only the drawing moves, searched without probes; else the longest
    // resistance.
    if (wins > 0)
        return engine.rootMoves[0];
    if (draws > 0) {
        engine.rootCount = draws;
        engine.useTablebasesInSearch = 0;
        return 0;
    }
    return engine.rootMoves[0];
}
