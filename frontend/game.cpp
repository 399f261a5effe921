#include "frontend/game.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/config_store.h"
#include "core/legal_move.h"
#include "core/makemove.h"
#include "core/move_text.h"
#include "core/output_line.h"
#include "core/search_clock.h"
#include "frontend/position_commands.h"
#include "frontend/think_and_move.h"

namespace {

// The empty position with the whole history cleared, before the engine object copies it.
CPosition& EmptyGamePosition(CPosition& position)
{
    std::memset(static_cast<void*>(&position), 0, sizeof position);
    SetEmptyPosition(position);
    return position;
}

}  // namespace

CGame::CGame()
    : engine(&EmptyGamePosition(position), 0, 1),
      levelMoves(ConfigStore.GetInt("level_moves", 1)),
      levelBase(0),
      levelIncrement(ConfigStore.GetInt("level_increment", 0)),
      ownTime(0),
      opponentTime(0),
      mode(Play),
      xboardMode(0),
      post(1),
      engineColor(1),
      ponderEnabled(ConfigStore.ValueIs("pondering", "easy", "hard")),
      beepAfterMove(ConfigStore.ValueIs("beep_after_move", "off", "on")),
      claimTimeExceed(ConfigStore.ValueIs("claim_time_exceed", "on", "on"))
{
    const i32 levelMinutes = ConfigStore.GetInt("level_time", 100);
    engine.tellAll = 0;
    engine.icsMode = 0;
    levelBase = SecondsFromMinutes(levelMinutes, 0);
    ownTime = levelBase;
    opponentTime = 0;
    NewGame(*this);
}

void RecordSetboardPosition(CGame& game)
{
    if (!game.setboardPosition)
        game.setboardPosition = std::make_unique<CPosition>();
    CopyPosition(*game.setboardPosition, game.position);
}

void StartAtInitialPosition(CGame& game)
{
    SetInitialPosition(game.position);
    game.setboardPosition.reset();
}

i32 SecondsFromMinutes(i32 minutes, i32 seconds)
{
    const i64 total = static_cast<i64>(minutes) * 60 + seconds;
    return static_cast<i32>(std::clamp<i64>(total, std::numeric_limits<i32>::min(), std::numeric_limits<i32>::max()));
}

CMove ParseCoordinateMove(CGame& game, const CString& text)
{
    return MoveFromCoordinates(text, game.position);
}

void HandleUserMove(CGame& game, const CString& text)
{
    // 1. Only a legal move is taken, and only while the history has room: a move that leaves the
    //    king attacked, a knight's jump across the board or a pawn promoting mid-board would
    //    corrupt the game.
    const CMove move = ParseCoordinateMove(game, text);
    if (game.position.ply >= MaxGamePly || !IsLegalMove(game.position, move)) {
        PrintLine("Bad move: " + text);
        return;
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
}
