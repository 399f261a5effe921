#include "frontend/input_thread.h"

#include "core/board/move_text.h"
#include "core/io/log_file.h"
#include "core/search/search_clock.h"
#include "frontend/command_queue.h"
#include "frontend/think_and_move.h"
#include "platform/system.h"

namespace {

// One line without its line end and without a trailing carriage return (a GUI may send CRLF);
// characters beyond MaxInputLineLength are read and dropped, so the tail of an over-long line
// never runs as a command of its own. False at the end of input (or a read error) with nothing
// read.
bool ReadLine(std::FILE* input, CString& line)
{
    std::string text;
    int c = 0;
    bool any = false;
    while ((c = std::getc(input)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        if (static_cast<int>(text.size()) < MaxInputLineLength)
            text.push_back(static_cast<char>(c));
    }
    if (!any)
        return false;
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    line = CString(std::move(text));
    return true;
}

bool IsStopWord(const CString& line)
{
    // A new position ends a search of the old one: xboard sends "setboard" in analyze mode too.
    return line == "?" || line == "new" || line == "force" || line == "remove" || line == "undo" ||
           line == "exit" || line.Left(6) == "result" || line.Left(9) == "setboard ";
}

bool IsMoveLine(const CString& line)
{
    return line.Left(8) == "usermove" || LooksLikeMove(line);
}

// A "result" line may come while the stop of the engine's own last search is still pending; the
// stop it raises itself must not be mistaken for that one, so it first waits up to 1,111 ms for
// the main thread to take the pending stop. A stop raised while no search ran has nobody to take
// it: then there is nothing to wait for.
void WaitForPendingStop()
{
    static const u32 Waits[] = {1, 10, 100, 1000};
    for (const u32 wait : Waits) {
        if (SearchClock.stopRequested == 0 || SearchClock.searchUnderWay == 0)
            return;
        platform::Sleep(wait);
    }
}

// A move for the engine's prediction: a hit lets the ponder search run on under its clock, a miss
// stops it, and an empty line stands for the predicted reply.
void HandleMoveLine(CString& line)
{
    const bool userMove = line.Left(8) == "usermove";
    const CString moveText = userMove ? line.Mid(9) : line;
    const CMove expected = SearchControl.ExpectedMove();
    const CString expectedText = expected != 0 ? MoveToCoordinates(expected) : CString();
    const bool hit = expected != 0 && (expectedText == moveText || line.IsEmpty());
    if (hit && line.IsEmpty())
        line = expectedText;
    // A move that reaches the queue, hit or miss, is counted before it has any effect; an empty
    // line without a prediction only stops.
    if (!line.IsEmpty())
        SearchControl.InterruptionRead(false);
    if (hit)
        SearchControl.SetPonderActive(false);
    else
        StopThinking();
}

}  // namespace

bool IsInterruption(const CString& line)
{
    return IsStopWord(line) || IsMoveLine(line);
}

bool IsMoveNowRequest(const CString& line)
{
    return line == "?";
}

bool LooksLikeMove(const CString& text)
{
    const int length = text.GetLength();
    if (length != 4 && length != 5)
        return false;
    if (SquareFromText(text[0], text[1]) < 0 || SquareFromText(text[2], text[3]) < 0)
        return false;
    if (length == 5) {
        const char promotion = text[4];
        return promotion == 'q' || promotion == 'r' || promotion == 'b' || promotion == 'n';
    }
    return true;
}

bool HandleInputLine(CString& line)
{
    // 1. Every line read is logged, empty lines included.
    LogText(line, LogRead);
    // 2. Stop words and moves, the only lines that interrupt a search.
    if (IsStopWord(line)) {
        if (line.Left(6) == "result")
            WaitForPendingStop();
        // Counted before the stop is raised: a search that starts after the stop has been cleared
        // for it still sees the count.
        SearchControl.InterruptionRead(IsMoveNowRequest(line));
        StopThinking();
    } else if (IsMoveLine(line) || line.IsEmpty()) {
        HandleMoveLine(line);
    }
    // 3. Every line that is not empty by now reaches the command loop.
    return !line.IsEmpty();
}

void ReadInputLines(std::FILE* input)
{
    CString line;
    while (!(line == "quit")) {
        // The end of input (the GUI has gone) ends the program like "quit".
        if (!ReadLine(input, line))
            line = "quit";
        else if (!HandleInputLine(line))
            continue;
        // An interruption the queue had no room for never reaches the command loop.
        if (!CommandQueue.Push(line) && IsInterruption(line))
            SearchControl.InterruptionTaken(IsMoveNowRequest(line));
    }

    // No search may start or run on from here: the sticky flag first, then the ponder record.
    SearchClock.inputEnded = 1;
    SearchControl.SetEndOfInput(true);
    StopThinking();
    // The program's end depends on this line: it waits for room rather than being dropped.
    CommandQueue.PushWaiting("quit");
}

void InputThreadProc()
{
    ReadInputLines(stdin);
}
