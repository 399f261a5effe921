#include "frontend/position_commands.h"

#include <cstdio>

#include "core/evaluate.h"
#include "core/log_file.h"
#include "core/move_order.h"
#include "core/output_line.h"
#include "core/position_text.h"
#include "core/search_clock.h"
#include "core/text_helpers.h"
#include "core/trans_table.h"
#include "platform/random.h"
#include "platform/system.h"

void NewGame(CGame& game)
{
    // 1. The book draw of the new game depends on the moment it starts.
    platform::SeedRandom(platform::GetTickCount());
    // 2. The initial position, with the contempt of a game played from the start.
    SetInitialPosition(game.position);
    game.position.contemptPly = 80;
    // 3. Force ends; Play and Analyze stay.
    if (game.mode == Force)
        game.mode = Play;
    // 4. The engine plays Black, the clocks start afresh.
    game.engineColor = 0;
    game.opponentTime = 0;
    game.ownTime = game.levelBase;
    game.engine.tellAll = 0;
    // 5. No prediction, no ponder result, and input has not ended for this game.
    SearchControl.Reset();
    // 6. Nothing learnt in the last game carries over.
    FullTableReset();
}

void FullTableReset()
{
    TransTable.probes = TransTable.hits = 0;
    ResetEvaluationTables();
    InitHistoryTables();
    // Emptied rather than aged: no entry of the last game may cut off in the new one.
    TransTable.Clear();
}

void ShowPosition(CGame& game)
{
    const bool console = game.xboardMode == 0;
    // 1. Seen from the side the engine does not play: the person at the console sits there.
    const CString diagram = game.engineColor == 1 ? ShowBoardFlipped(game.position) : ShowBoard(game.position);
    // 2. The diagram brings its own line ends.
    if (console) {
        std::fwrite(diagram.GetString(), 1, static_cast<std::size_t>(diagram.GetLength()), stdout);
        std::fflush(stdout);
    }
    // 3. In the log it starts on a line of its own.
    LogFile.WriteOutputLine("\n" + diagram);
    // 4. The setboard line.
    ShowSetboardLine(game);
    // 5. The static score for the side to move, over the full window.
    const i32 eval = Evaluate(game.position, -30000, 30000, -1);
    // 6. The key, unsigned, and the score.
    PrintLine("Hash code = " + Int64ToText(game.position.hashKey), console);
    PrintLine("Evaluation = " + IntToText(eval), console);
}

void ShowSetboardLine(CGame& game)
{
    PrintLine(PositionToSetboard(game.position), game.xboardMode == 0);
}
