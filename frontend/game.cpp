#include "frontend/game.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/board/makemove.h"
#include "core/board/move_text.h"
#include "core/eval/evaluate.h"
#include "core/io/config_store.h"
#include "core/io/output_line.h"
#include "core/search/move_order.h"
#include "core/search/search_clock.h"
#include "core/search/trans_table.h"
#include "platform/random.h"
#include "platform/system.h"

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
    ResetGame(*this);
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

i32 ClampSeconds(i64 seconds)
{
    return static_cast<i32>(
        std::clamp<i64>(seconds, std::numeric_limits<i32>::min(), std::numeric_limits<i32>::max()));
}

i32 SecondsFromMinutes(i32 minutes, i32 seconds)
{
    return ClampSeconds(static_cast<i64>(minutes) * 60 + seconds);
}

CMove ParseCoordinateMove(CGame& game, const CString& text)
{
    return MoveFromCoordinates(text, game.position);
}

void ResetGame(CGame& game)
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
}

void FullTableReset()
{
    TransTable.probes = TransTable.hits = 0;
    ResetEvaluationTables();
    InitHistoryTables();
    // Emptied rather than aged: no entry of the last game may cut off in the new one.
    TransTable.Clear();
}

void PrepareEngineForSearch(CGame& game)
{
    game.engine.xboardMode = game.xboardMode;
    game.engine.post = game.post;
    game.engine.ClearSearchCounters();
}
