#include "frontend/position_commands.h"

#include "core/evaluate.h"
#include "core/fen.h"
#include "core/log_file.h"
#include "core/makemove.h"
#include "core/move_order.h"
#include "core/output_line.h"
#include "core/position_text.h"
#include "core/search_clock.h"
#include "core/text_helpers.h"
#include "core/trans_table.h"
#include "frontend/startup.h"
#include "frontend/think_and_move.h"
#include "platform/random.h"
#include "platform/system.h"

namespace {

// The last ply taken back, when there is one. A null move in the history (which only a search
// makes) is taken back as such.
void TakeBackPly(CPosition& position)
{
    if (position.ply < 1)
        return;
    const CMove move = position.moveHistory[position.ply - 1];
    const u32 oldFlags = position.flagsHistory[position.ply - 1];
    if (move != 0)
        UnmakeMove(position, move, oldFlags);
    else
        UnmakeNullMove(position, oldFlags);
}

}  // namespace

void NewGame(CGame& game)
{
    // 1. The book draw of the new game depends on the moment it starts.
    platform::SeedRandom(platform::GetTickCount());
    // 2. The initial position, with the contempt of a game played from the start; a saved game
    //    starts there again, not at the last set-up position.
    StartAtInitialPosition(game);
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
    // 7. An analysis goes on with the new game.
    if (game.mode == Analyze)
        ThinkAndMove(game, false);
}

void SetBoardFromFen(CGame& game, const CString& placement, const CString& side, const CString& castling,
                     const CString& enPassant)
{
    // 1. The position is read first: a refused text must leave the game exactly as it was, and a
    //    bad placement, castling or en-passant text or a board without kings would break every
    //    later operation.
    const FenResult read = ReadFenFields(placement.Str(), side.Str(), castling.Str(), enPassant.Str(), game.position);
    if (!read.ok) {
        if (game.xboardMode)
            PrintLine("tellusererror Illegal position");
        else
            PrintLine("Illegal position: " + placement + " " + side + " " + castling + " " + enPassant);
        return;
    }
    // 2. The book draw depends on the moment; Play stops and no prediction of the old position
    //    survives.
    platform::SeedRandom(platform::GetTickCount());
    if (game.mode == Play) {
        game.mode = Force;
        StopThinking();
    }
    SearchControl.ClearPrediction();
    // 3. The engine plays the side that is not to move; the game starts here.
    game.engineColor = game.position.whiteToMove ? 0 : 1;
    game.engine.tellAll = 0;
    RecordSetboardPosition(game);
    // 4. Shown, the tables emptied, and an analysis goes on with the new position.
    ShowPosition(game);
    FullTableReset();
    if (game.mode == Analyze)
        ThinkAndMove(game, false);
}

void RemoveTwoPlies(CGame& game)
{
    // 1. Nothing found for the old position may be played in the new one.
    StopThinking();
    SearchControl.ClearPrediction();
    // 2. Both plies back, as far as the history goes.
    TakeBackPly(game.position);
    TakeBackPly(game.position);
    // 3-4.
    ShowPosition(game);
    if (game.mode == Analyze)
        ThinkAndMove(game, false);
}

void UndoOnePly(CGame& game)
{
    // 1.
    if (game.mode == Play) {
        game.mode = Force;
        StopThinking();
    }
    SearchControl.ClearPrediction();
    // 2-3. The engine changes sides even when there was nothing to take back.
    TakeBackPly(game.position);
    game.engineColor = static_cast<u8>(1 - game.engineColor);
    // 4-5.
    ShowPosition(game);
    if (game.mode == Analyze)
        ThinkAndMove(game, false);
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

void HandleOtim(CGame& game, i32 centiseconds)
{
    game.opponentTime = centiseconds / 100;
    // The claim is a line of output only: the game and the mode stay as they are.
    if (centiseconds <= 1 && game.claimTimeExceed)
        PrintLine(game.engineColor == 1 ? "1-0 {Time exceeded}" : "0-1 {Time exceeded}");
}

void SendPong(i32 number)
{
    PrintLine("pong " + IntToText(number));
}

void SendFeatures()
{
    PrintLine(CString("feature myname=\"") + ProgramName + "\"");
    PrintLine("feature setboard=1");
    PrintLine("feature ping=1");
    PrintLine("feature usermove=1");
    PrintLine("feature ics=1");
    PrintLine("feature analyze=1");
    PrintLine("feature done=1");
}
