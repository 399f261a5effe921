#include "frontend/position_commands.h"

#include "core/board/fen.h"
#include "core/board/legal_move.h"
#include "core/board/makemove.h"
#include "core/board/move_text.h"
#include "core/board/position_text.h"
#include "core/eval/evaluate.h"
#include "core/io/log_file.h"
#include "core/io/output_line.h"
#include "core/io/text_helpers.h"
#include "core/search/move_order.h"
#include "core/search/search_clock.h"
#include "core/search/trans_table.h"
#include "frontend/board_display.h"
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
    ResetGame(game);
    // 7. An analysis goes on with the new game.
    if (game.mode == Analyze)
        ThinkAndMove(game, false);
}

bool SetBoardFromFen(CGame& game, const CString& placement, const CString& side, const CString& castling,
                     const CString& enPassant)
{
    // 1. The position is read first: a refused text must leave the game exactly as it was, and a
    //    bad placement, castling or en-passant text or a board without kings would break every
    //    later operation. The answer quotes the position, so that an interface can tell which of
    //    its lines was refused (some send an empty board on purpose, to stop an analysis).
    const FenResult read = ReadFenFields(placement.Str(), side.Str(), castling.Str(), enPassant.Str(), game.position);
    if (!read.ok) {
        const CString refusal = "Illegal position: " + placement + " " + side + " " + castling + " " + enPassant;
        PrintLine(game.xboardMode ? "tellusererror " + refusal : refusal);
        return false;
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
    return true;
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

bool HandleUserMove(CGame& game, const CString& text)
{
    // 1. Only a legal move is taken, and only while the history has room: a move that leaves the
    //    king attacked, a knight's jump across the board or a pawn promoting mid-board would
    //    corrupt the game.
    const CMove move = ParseCoordinateMove(game, text);
    if (game.position.ply >= MaxGamePly || !IsLegalMove(game.position, move)) {
        PrintLine("Bad move: " + text);
        return false;
    }
    // 2. Make it.
    MakeMove(game.position, move);
    // 3. A ponder hit: the text is the predicted reply's, compared as text.
    bool ponderHit = false;
    if (game.ponderEnabled) {
        const CMove expected = SearchControl.ExpectedMove();
        ponderHit = expected != 0 && MoveToCoordinates(expected) == text;
    }
    // 4. Shown, then the engine's turn: in Play its answer, in Analyze a new analysis; in Force
    //    nothing more.
    ShowPosition(game);
    if (game.mode == Play)
        ThinkAndMove(game, ponderHit);
    else if (game.mode == Analyze)
        ThinkAndMove(game, false);
    return true;
}
