#include "core/engine/engine.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/io/config_store.h"

namespace {

// The search copy starts as a new position would (everything zero, then the empty position) and
// then takes the game's position.
void InitSearchPosition(CSearchPosition& searchPos, const CPosition& position)
{
    std::memset(static_cast<void*>(&searchPos), 0, sizeof searchPos);
    SetEmptyPosition(searchPos);
    CopyPosition(searchPos, position);
    searchPos.rootDepth = 0;
    searchPos.nodes = 0;
    searchPos.useTablebases = 1;
}

}  // namespace

// A failure part-way (the hints or a text cannot be allocated) destroys the members already
// built, in reverse, and the exception reaches the caller.
CEngine::CEngine(CPosition* gamePosition, u8 xboardFlag, u8 postFlag)
    : position(gamePosition),
      tellCommand(ConfigStore.GetString("tell_command", "")),
      rootCount(0),
      movesLeft(0),
      chosenMove(0),
      bestIndex(0),
      iteration(0),
      alpha(0),
      beta(0),
      prevScore(0),
      score(0),
      nodeTotal(0),
      thinkStartTick(0),
      lastOutputTick(0),
      nextRootIndex(0),
      xboardMode(xboardFlag),
      post(postFlag),
      detailedThinking(ConfigStore.ValueIs("show_detailed_thinking", "on", "on")),
      optimizeTime(ConfigStore.ValueIs("optimize_time", "on", "on")),
      useHints(ConfigStore.ValueIs("use_hints", "on", "on")),
      tellAll(0),
      icsMode(0),
      easyMove(0),
      useTablebasesInSearch(1),
      newBest(0)
{
    InitSearchPosition(searchPos, *position);
    std::memset(rootMoves, 0, sizeof rootMoves);
    std::memset(rootNodes, 0, sizeof rootNodes);
    std::memset(rootScores, 0, sizeof rootScores);
    std::memset(rootBookWeights, 0, sizeof rootBookWeights);
    std::memset(pvLine, 0, sizeof pvLine);
    std::fill(std::begin(rootStatus), std::end(rootStatus), RootMoveNotStarted);
}

void CEngine::ClearSearchCounters()
{
    rootCount = 0;
    movesLeft = 0;
    bestIndex = 0;
    iteration = 0;
    alpha = 0;
    beta = 0;
    prevScore = 0;
    score = 0;
    nodeTotal = 0;
    easyMove = 0;
}
