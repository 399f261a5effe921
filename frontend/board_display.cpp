#include "frontend/board_display.h"

#include "core/board/position_text.h"
#include "core/eval/evaluate.h"
#include "core/io/log_file.h"
#include "core/io/output_line.h"
#include "core/io/text_helpers.h"

void ShowPosition(CGame& game)
{
    const bool console = game.xboardMode == 0;
    // 1. Seen from the side the engine does not play: the person at the console sits there.
    const CString diagram = game.engineColor == 1 ? ShowBoardFlipped(game.position) : ShowBoard(game.position);
    // 2. The diagram brings its own line ends.
    if (console)
        PrintText(diagram);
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
