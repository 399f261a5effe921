#include "frontend/test_generators.h"

#include "core/board/movegen.h"
#include "core/io/log_file.h"
#include "core/io/output_line.h"
#include "core/io/text_helpers.h"
#include "core/search/move_order.h"
#include "frontend/board_display.h"
#include "platform/system.h"

void TestGenerators(CGame& game, i32 runs)
{
    // 1. The usual test position, for the console only.
    PrintUnloggedLine("The famous test position is:");
    PrintUnloggedLine(FamousTestPosition);
    // 2. The position actually timed.
    ShowPosition(game);
    PrintUnloggedLine("Test of move generators:");
    LogText("Test of move generators", LogOutput);

    // 3. The captures at the start of the list, the quiet moves behind them, as the search does.
    CMove list[MaxMoves] = {};
    const std::uint32_t start = platform::GetTickCount();
    for (i32 run = 0; run < runs; ++run) {
        const u32 captures = GenerateCaptures(game.position, list);
        GenerateQuiet(game.position, list + captures);
    }
    const std::uint32_t end = platform::GetTickCount();
    PrintLine("GENERATE_CAPTURES/GENERATE_NON_CAPTURES, 10mln. generations: " +
              IntToText(platform::TickDifference(end, start)) + "msec.");

    // 4. The next search starts with empty tables.
    InitHistoryTables();
    PrintLine("End of the test");
}
