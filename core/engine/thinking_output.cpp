#include "core/engine/thinking_output.h"

#include "core/board/attacks.h"
#include "core/board/legal_move.h"
#include "core/board/makemove.h"
#include "core/board/move_text.h"
#include "core/io/log_file.h"
#include "core/io/output_line.h"
#include "core/io/text_helpers.h"
#include "core/search/trans_table.h"
#include "platform/system.h"

namespace {

// The key occurs among the first `count` keys of the line.
bool KeyOnLine(const u64* keys, int count, u64 key)
{
    for (int i = 0; i < count; ++i) {
        if (keys[i] == key)
            return true;
    }
    return false;
}

bool ScoreInsideWindow(const CEngine& engine)
{
    return engine.alpha < engine.score && engine.score < engine.beta;
}

// Milliseconds from the start of the thinking to the last composed numbers, never negative.
i32 ThinkingMilliseconds(const CEngine& engine)
{
    const i32 elapsed = platform::TickDifference(engine.lastOutputTick, engine.thinkStartTick);
    return elapsed > 0 ? elapsed : 0;
}

}  // namespace

CString PvText(CEngine& engine, i32 moveNumber, CMove first)
{
    CPosition& position = *engine.position;

    // 1. The first move carries its number; with Black to move it is written "12. ... e5".
    CString text = IntToText(moveNumber);
    if (position.whiteToMove) {
        text += ". " + MoveToSan(first, position, true);
    } else {
        text += ". ... " + MoveToSan(first, position, true);
        ++moveNumber;
    }

    // 2-3. The new line replaces the last one.
    LastPrincipalVariation.RemoveAll();
    u64 keys[MaxPvMoves + 1];  // the positions of the line, from the game position on
    CMove made[MaxPvMoves];
    u32 oldFlags[MaxPvMoves];
    keys[0] = position.hashKey;
    oldFlags[0] = MakeMove(position, first);
    made[0] = first;
    engine.pvLine[0] = first;
    LastPrincipalVariation.Add(first);
    int count = 1;

    // 4. Follow the table. A position is compared with those before it on the line only, so the
    // line stops where it would go round again, not right after the first move.
    while (count < MaxPvMoves && position.ply + 1 < HistorySize) {
        const i32 index = TransTable.Probe(position.hashKey);
        if (index < 0)
            break;
        const CTransEntry& entry = TransTable.Entry(index);
        const CMove move = entry.move;
        if (entry.depth < 0 || move == 0 || !IsMovePlausible(position, move, InCheck(position)))
            break;
        // A table move is only plausible; an illegal one would show a move no player may make and,
        // seeded into the next search, could take a king.
        if (KeyOnLine(keys, count, position.hashKey) || !LeavesKingSafe(position, move))
            break;
        engine.pvLine[count] = move;
        LastPrincipalVariation.Add(move);
        if (position.whiteToMove)
            text += " " + IntToText(moveNumber) + ".";
        else
            ++moveNumber;
        text += " " + MoveToSan(move, position, true);
        keys[count] = position.hashKey;
        oldFlags[count] = MakeMove(position, move);
        made[count] = move;
        ++count;
    }

    // 5. Back to the game position.
    while (count > 0) {
        --count;
        UnmakeMove(position, made[count], oldFlags[count]);
    }
    return text;
}

CString TellCommand(const CEngine& engine)
{
    if (!engine.tellCommand.IsEmpty())
        return engine.tellCommand;
    return engine.tellAll ? "tellall" : "tellothers";
}

void ThinkingNumbers(CEngine& engine)
{
    engine.lastOutputTick = platform::GetTickCount();
    const i32 centiseconds = ThinkingMilliseconds(engine) / 10;
    engine.thinkingNumbers = IntToText(engine.iteration + 1) + " " + IntToText(engine.score) + " " +
                             IntToText(centiseconds) + " " + IntToText(engine.nodeTotal);
}

void ThinkingPrefix(CEngine& engine)
{
    engine.thinkingPrefix = "(" + IntToText(engine.alpha) + ", " + IntToText(engine.beta) + "):";
}

void PrintThinkingLine(CEngine& engine)
{
    const bool console = engine.xboardMode == 0;
    const bool inside = ScoreInsideWindow(engine);

    // 1. The blanks for the root moves not searched keep the numbers in the column where the
    // progress dots of a full pass end.
    if (engine.post && console && engine.movesLeft >= 1)
        PrintText(CString(' ', engine.movesLeft));

    // 2-3. A line whose score lies on or outside the window is no principal variation: the last
    // one stays.
    ThinkingNumbers(engine);
    ThinkingPrefix(engine);
    const bool newVariation = inside && engine.rootStatus[0] == RootMoveDone && engine.bestIndex >= 0;
    const i32 moveNumber = engine.position->ply / 2 + 1;
    if (newVariation)
        engine.pvText = PvText(engine, moveNumber, engine.rootMoves[engine.bestIndex]);

    // 4. The screen shows the window only at the console; the log always has it.
    CString screen = engine.thinkingNumbers;
    if (console)
        screen += " " + engine.thinkingPrefix;
    CString logged = engine.thinkingNumbers + " " + engine.thinkingPrefix;
    if (!engine.pvText.IsEmpty()) {
        screen += " " + engine.pvText;
        logged += " " + engine.pvText;
    }

    // 5-6. The interface gets only lines inside the window.
    if (engine.post && (console || inside))
        PrintText(" " + screen + "\n");
    LogText(logged, LogOutput);

    // 7. The tell line waits until the move has been chosen.
    if (inside && engine.bestIndex >= 0) {
        const CString seconds = TrimLeadingBlanks(FormatNumber10(ThinkingMilliseconds(engine) / 1000.0));
        const CString pawns = TrimLeadingBlanks(FormatNumber10(engine.score / 100.0));
        const CString variation =
            newVariation ? engine.pvText : PvText(engine, moveNumber, engine.rootMoves[engine.bestIndex]);
        engine.afterMoveLine = TellCommand(engine) + " [" + IntToText(engine.iteration + 1) + "] " + seconds +
                               "s. " + SignPrefix(engine.score) + pawns + " " + variation;
    }
}
