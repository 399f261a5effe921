#include "frontend/save_game.h"

#include <cstdio>
#include <memory>

#include "core/board/legal_move.h"
#include "core/board/makemove.h"
#include "core/board/move_text.h"
#include "core/board/position_text.h"
#include "core/io/output_line.h"
#include "core/io/text_helpers.h"
#include "frontend/startup.h"
#include "platform/file.h"

namespace {

struct CMoveText {
    CStringArray lines;  // the movetext, line by line
    CString wrongMove;   // coordinates of the first move that does not replay; empty when all do
};

// The lines of numbered SAN, ended by the result marker. The line is written out as soon as it
// holds more than PgnLineLength characters, after a move number as well as after a move, so a Black
// move may open a line without its number. When Black moves first its number is written with "..."
// instead of ".".
CMoveText BuildMoveText(const CGame& game, CPosition& replay)
{
    CMoveText text;
    CString line;
    auto append = [&](const CString& piece) {
        if (!line.IsEmpty())
            line += ' ';
        line += piece;
        if (line.GetLength() > PgnLineLength) {
            text.lines.Add(line);
            line.Empty();
        }
    };
    i32 moveNumber = 1;
    for (i32 k = 0; k < game.position.ply; ++k) {
        const CMove move = game.position.moveHistory[k];
        // The history never holds more than MaxGamePly moves; a move past it, or one that is not
        // legal where it is replayed, cannot be written as SAN of that position.
        if (k >= MaxGamePly || !IsLegalMove(replay, move)) {
            text.wrongMove = MoveToCoordinates(move);
            return text;
        }
        if (replay.whiteToMove)
            append(IntToText(moveNumber) + ".");
        else if (k == 0)
            append(IntToText(moveNumber) + "...");
        append(MoveToSan(move, replay, true));
        MakeMove(replay, move);
        if (replay.whiteToMove)
            ++moveNumber;
    }
    // The game has no recorded result; PGN readers need the marker that says so to end the game.
    append(UnknownResult);
    if (!line.IsEmpty())
        text.lines.Add(line);
    return text;
}

CString TagLine(const char* name, const CString& value)
{
    return CString("[") + name + " \"" + value + "\"]\n";
}

}  // namespace

void SaveGamePgn(CGame& game, const CString& fileName)
{
    // 1. Replay the game on a position of our own, from where it began, before any file is touched.
    auto replay = std::make_unique<CPosition>();
    if (game.setboardPosition)
        CopyPosition(*replay, *game.setboardPosition);
    else
        SetInitialPosition(*replay);
    const CMoveText moveText = BuildMoveText(game, *replay);
    if (!moveText.wrongMove.IsEmpty()) {
        PrintLine("Wrong move: " + moveText.wrongMove);
        return;
    }

    // 2. Create the file; a game saved before under the name keeps it until this one is whole on
    //    the disk.
    const CString failure = "Error while creating the file " + fileName + ".";
    platform::CReplacementFile replacement(fileName.Str());
    std::FILE* file = replacement.Stream();
    if (file == nullptr) {
        PrintLine(failure);
        return;
    }

    // 3. The tags, then the set-up position of a game that did not begin at the initial position.
    const bool engineWhite = game.engineColor == 1;
    CString timeControl = IntToText(game.levelBase);
    if (game.levelIncrement != 0)
        timeControl += "+" + IntToText(game.levelIncrement);
    WriteText(file, TagLine("Event", "?"));
    WriteText(file, TagLine("Site", "?"));
    WriteText(file, TagLine("Date", TodayPgnDate()));
    WriteText(file, TagLine("Round", "?"));
    WriteText(file, TagLine("White", engineWhite ? ProgramName : OpponentName));
    WriteText(file, TagLine("Black", engineWhite ? OpponentName : ProgramName));
    WriteText(file, TagLine("Result", UnknownResult));
    WriteText(file, TagLine("TimeControl", timeControl));
    if (game.setboardPosition) {
        const CString setboard = PositionToSetboard(*game.setboardPosition);
        WriteText(file, TagLine("SetUp", "1"));
        WriteText(file, TagLine("FEN", setboard.Mid(setboard.Find(' ') + 1)));
    }
    WriteText(file, "\n");

    // 4. The moves, ended by the result marker.
    for (const CString& line : moveText.lines)
        WriteText(file, line + "\n");

    // 5. A full disk shows in the stream's error state or at the close: not a file created.
    if (!replacement.Finish()) {
        PrintLine(failure);
        return;
    }
    PrintLine("The PGN file has been created.");
}
