#include "frontend/command_loop.h"

#include "core/io/log_file.h"
#include "core/io/output_line.h"
#include "core/io/text_helpers.h"
#include "core/search/search_clock.h"
#include "frontend/annotation.h"
#include "frontend/board_display.h"
#include "frontend/book_building.h"
#include "frontend/command_queue.h"
#include "frontend/input_thread.h"
#include "frontend/position_commands.h"
#include "frontend/save_game.h"
#include "frontend/test_epd.h"
#include "frontend/test_generators.h"
#include "frontend/think_and_move.h"

namespace {

// "white" and "black": the side to move only. The en-passant right belongs to the side that was
// to move and is dropped with it (kept, it would let the other side capture a pawn that is not
// there); the newest history key follows the key so that repetitions are still found.
void SetSideToMove(CPosition& position, u8 whiteToMove)
{
    if (position.whiteToMove == whiteToMove)
        return;
    position.whiteToMove = whiteToMove;
    position.hashKey ^= ZobristSideKey;
    SetPositionFlags(position, position.flags & FlagCastlingMask);
    position.keyHistory[position.ply] = position.hashKey;
}

bool DoNothing(CGame&, const CStringArray&)
{
    return true;
}

// A prediction left from play must not pass for the reply to a position analysed: the reader would
// take that move for a ponder hit and let the analysis run on.
bool CommandAnalyze(CGame& game, const CStringArray&)
{
    SearchControl.ClearPrediction();
    game.mode = Analyze;
    ThinkAndMove(game, false);
    return true;
}

// A prediction made for the other side to move would be a move of the wrong colour.
bool CommandBlack(CGame& game, const CStringArray&)
{
    SetSideToMove(game.position, 0);
    SearchControl.ClearPrediction();
    game.engineColor = 1;
    game.mode = Force;
    return true;
}

bool CommandWhite(CGame& game, const CStringArray&)
{
    SetSideToMove(game.position, 1);
    SearchControl.ClearPrediction();
    game.engineColor = 0;
    game.mode = Force;
    return true;
}

bool CommandComputer(CGame& game, const CStringArray&)
{
    game.engine.tellAll = 1;
    return true;
}

bool CommandDisplay(CGame& game, const CStringArray&)
{
    ShowPosition(game);
    return true;
}

bool CommandEasy(CGame& game, const CStringArray&)
{
    game.ponderEnabled = 0;
    StopThinking();
    SearchControl.ClearPrediction();
    return true;
}

// "exit" and "force".
bool CommandForce(CGame& game, const CStringArray&)
{
    game.mode = Force;
    StopThinking();
    return true;
}

// The engine plays the side to move, from now on.
bool CommandGo(CGame& game, const CStringArray&)
{
    game.mode = Play;
    game.engineColor = game.position.whiteToMove;
    ThinkAndMove(game, false);
    return true;
}

bool CommandHard(CGame& game, const CStringArray&)
{
    game.ponderEnabled = 1;
    return true;
}

bool CommandIcs(CGame& game, const CStringArray& words)
{
    game.engine.icsMode = words[1] == "-" ? 0 : 1;
    return true;
}

bool CommandLevel(CGame& game, const CStringArray& words)
{
    game.levelMoves = TextToInt(words[1]);
    game.levelBase = SecondsFromMinutes(TextToInt(words[2]), 0);
    game.levelIncrement = TextToInt(words[3]);
    game.ownTime = game.levelBase;
    game.opponentTime = 0;
    return true;
}

bool CommandNew(CGame& game, const CStringArray&)
{
    NewGame(game);
    return true;
}

bool CommandNoPost(CGame& game, const CStringArray&)
{
    game.post = 0;
    return true;
}

bool CommandPost(CGame& game, const CStringArray&)
{
    game.post = 1;
    return true;
}

// "otim" in centiseconds.
bool CommandOtim(CGame& game, const CStringArray& words)
{
    HandleOtim(game, TextToInt(words[1]));
    return true;
}

// "otim" with minutes and seconds.
bool CommandOtimMinutes(CGame& game, const CStringArray& words)
{
    game.opponentTime = SecondsFromMinutes(TextToInt(words[1]), TextToInt(words[2]));
    return true;
}

bool CommandPing(CGame&, const CStringArray& words)
{
    SendPong(TextToInt(words[1]));
    return true;
}

// Only protocol version 2 is answered with the features.
bool CommandProtover(CGame&, const CStringArray& words)
{
    if (TextToInt(words[1]) == 2)
        SendFeatures();
    return true;
}

bool CommandRemove(CGame& game, const CStringArray&)
{
    RemoveTwoPlies(game);
    return true;
}

// The move counters and anything after them are not read.
bool CommandSetboard(CGame& game, const CStringArray& words)
{
    return SetBoardFromFen(game, words[1], words[2], words[3], words[4]);
}

bool CommandUndo(CGame& game, const CStringArray&)
{
    UndoOnePly(game);
    return true;
}

// The result words are not read: the game is over and a new one starts.
bool CommandResult(CGame& game, const CStringArray&)
{
    StopThinking();
    NewGame(game);
    return true;
}

// "time" in centiseconds.
bool CommandTime(CGame& game, const CStringArray& words)
{
    game.ownTime = TextToInt(words[1]) / 100;
    return true;
}

// "time" with minutes and seconds.
bool CommandTimeMinutes(CGame& game, const CStringArray& words)
{
    game.ownTime = SecondsFromMinutes(TextToInt(words[1]), TextToInt(words[2]));
    return true;
}

bool CommandUserMove(CGame& game, const CStringArray& words)
{
    return HandleUserMove(game, words[1]);
}

bool CommandMove(CGame& game, const CStringArray& words)
{
    return HandleUserMove(game, words[0]);
}

bool CommandAnnotate(CGame& game, const CStringArray& words)
{
    AnnotateGame(game, words[1], words[2], TextToMilliseconds(words[3]), TextToInt(words[4]));
    return true;
}

bool CommandSaveGame(CGame& game, const CStringArray& words)
{
    SaveGamePgn(game, words[1]);
    return true;
}

bool CommandCreateOpeningBook(CGame& game, const CStringArray& words)
{
    CreateOpeningBook(game, words[1], words[2]);
    return true;
}

bool CommandCreateOpeningBookOld(CGame& game, const CStringArray& words)
{
    CreateOpeningBookOld(game, words[1], words[2]);
    return true;
}

bool CommandTestGenerators(CGame& game, const CStringArray&)
{
    TestGenerators(game);
    return true;
}

bool CommandTestEpd(CGame& game, const CStringArray& words)
{
    TestEpd(game, words[1], TextToMilliseconds(words[2]), TextToMilliseconds(words[3]));
    return true;
}

// The command table, tested in this order; the first row whose word and word count match runs.
const CCommandRow CommandTable[] = {
    {"?", 1, 1, &DoNothing},  // the reader thread has already stopped a running search
    {"analyze", 1, 1, &CommandAnalyze},
    {"annotate", 5, 5, &CommandAnnotate},
    {"black", 1, 1, &CommandBlack},
    {"computer", 1, 1, &CommandComputer},
    {"display", 1, 1, &CommandDisplay},
    {"easy", 1, 1, &CommandEasy},
    {"exit", 1, 1, &CommandForce},
    {"force", 1, 1, &CommandForce},
    {"go", 1, 1, &CommandGo},
    {"hard", 1, 1, &CommandHard},
    {"ics", 2, 2, &CommandIcs},
    {"level", 4, 4, &CommandLevel},
    {"new", 1, 1, &CommandNew},
    {"nopost", 1, 1, &CommandNoPost},
    {"otim", 2, 2, &CommandOtim},
    {"otim", 3, 3, &CommandOtimMinutes},
    {"ping", 2, 2, &CommandPing},
    {"post", 1, 1, &CommandPost},
    {"protover", 2, 2, &CommandProtover},
    {"remove", 1, 1, &CommandRemove},
    {"result", 2, AnyWordCount, &CommandResult},
    {"setboard", 7, AnyWordCount, &CommandSetboard},
    {"time", 2, 2, &CommandTime},
    {"time", 3, 3, &CommandTimeMinutes},
    {"undo", 1, 1, &CommandUndo},
    {"usermove", 2, 2, &CommandUserMove},
    {"white", 1, 1, &CommandWhite},
    {nullptr, 1, 1, &CommandMove},
    {"save_game", 2, 2, &CommandSaveGame},
    {"create_opening_book", 3, 3, &CommandCreateOpeningBook},
    {"create_opening_book_old", 3, 3, &CommandCreateOpeningBookOld},
    {"test_generators", 1, 1, &CommandTestGenerators},
    {"test_epd", 4, 4, &CommandTestEpd},
};

bool RowMatches(const CCommandRow& row, const CStringArray& words)
{
    const i32 count = words.GetSize();
    if (count < row.minWords || (row.maxWords != AnyWordCount && count > row.maxWords))
        return false;
    return row.word == nullptr ? LooksLikeMove(words[0]) : words[0] == row.word;
}

CString TakeLine()
{
    // Whatever search ran for the last line has ended: a stop raised from now on finds none.
    SearchClock.searchUnderWay = 0;
    CString line = CommandQueue.WaitPop();
    LogText(line, LogTaken);
    if (IsInterruption(line))
        SearchControl.InterruptionTaken(IsMoveNowRequest(line));
    return line;
}

// A line that stopped the analysis and was then refused, by the table or by its handler, changed
// nothing: the analysis of the position goes on, unless a line that stops it again is on its way.
// The lines that end an analysis still do: "exit", "force" and "?" are carried out, not refused,
// and an empty line never reaches the command loop.
void ResumeAnalysisAfterRefusal(CGame& game, const CString& line)
{
    if (game.mode == Analyze && IsInterruption(line) && !SearchControl.InterruptionPending())
        ThinkAndMove(game, false);
}

}  // namespace

CommandOutcome RunCommand(CGame& game, const CString& line)
{
    CStringArray words;
    SplitWords(line, words);
    for (const CCommandRow& row : CommandTable) {
        if (RowMatches(row, words))
            return row.handler(game, words) ? CommandOutcome::Done : CommandOutcome::Refused;
    }
    return CommandOutcome::NoRow;
}

void CommandLoop(CGame& game)
{
    // 1. The first line decides the mode for the whole run; "xboard" itself is not a command.
    CString line = TakeLine();
    game.xboardMode = line == "xboard" ? 1 : 0;
    if (game.xboardMode)
        line = TakeLine();
    // 2. Every line until the first "quit"; the second "quit" the reader queues stays unread.
    while (!(line == "quit")) {
        const CommandOutcome outcome = RunCommand(game, line);
        if (outcome == CommandOutcome::NoRow)
            PrintLine("Bad command: " + line, game.xboardMode == 0);
        if (outcome != CommandOutcome::Done)
            ResumeAnalysisAfterRefusal(game, line);
        line = TakeLine();
    }
}
