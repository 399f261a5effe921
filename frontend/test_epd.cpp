#include "frontend/test_epd.h"

#include <memory>

#include "core/board/fen.h"
#include "core/board/legal_move.h"
#include "core/board/move_text.h"
#include "core/engine/move_choice.h"
#include "core/engine/root_moves.h"
#include "core/io/output_line.h"
#include "core/io/text_helpers.h"
#include "core/search/search_clock.h"
#include "frontend/position_commands.h"
#include "frontend/think_and_move.h"
#include "platform/system.h"

namespace {

// One line of the suite taken apart; `usable` is false for a line without an opcode or with fewer
// than four words in its position part.
struct CEpdLine {
    bool usable = false;
    bool avoid = false;  // an "am" line
    CString placement;
    CString side;
    CString castling;
    CString enPassant;
    CString moves;  // everything after the opcode
};

CEpdLine ReadEpdLine(const CString& line)
{
    CEpdLine epd;
    CString position;
    // 1. A line with both opcodes is a bm line: " bm" is looked for first.
    if (line.Find(EpdBestMoves) >= 0) {
        SplitAtText(line, position, epd.moves, EpdBestMoves);
    } else if (line.Find(EpdAvoidMoves) >= 0) {
        SplitAtText(line, position, epd.moves, EpdAvoidMoves);
        epd.avoid = true;
    } else {
        return epd;
    }
    // 2. Placement, side to move, castling and en passant; any further words are not read.
    CStringArray words;
    SplitWords(position, words);
    if (words.GetSize() < 4)
        return epd;
    epd.placement = words[0];
    epd.side = words[1];
    epd.castling = words[2];
    epd.enPassant = words[3];
    epd.usable = true;
    return epd;
}

// The position is tried on a scratch record first: setboard would answer a refused one with its own
// message, and a position without a move has nothing to search; either way the game stays as it is.
bool IsSearchablePosition(const CEpdLine& epd, CPosition& scratch)
{
    const FenResult read =
        ReadFenFields(epd.placement.Str(), epd.side.Str(), epd.castling.Str(), epd.enPassant.Str(), scratch);
    return read.ok && HasLegalMove(scratch);
}

}  // namespace

void TestEpd(CGame& game, const CString& epdFile, i32 msPerPosition, i32 pauseMs)
{
    CEngine& engine = game.engine;

    // 1. The suite, the counters, and no extra time for a falling score: every position gets the
    //    same time. An analysis ends here, since each set-up would start a new one that only a stop
    //    word could end.
    //    The positions of a suite stand each on its own: those before a line too long to read are
    //    run, and the counts are preceded by the line that says where the suite was cut.
    CStringArray lines;
    const CTextLinesRead read = ReadTextLines(epdFile, lines);
    if (!read.readable)
        PrintLine("Cannot read the EPD file: " + epdFile);
    i32 solved = 0;
    i32 unsolved = 0;
    const u8 savedOptimizeTime = engine.optimizeTime;
    engine.optimizeTime = 0;
    if (game.mode == Analyze)
        game.mode = Force;
    // The searches run their time to the end even after the end of input.
    const CToolSearchScope toolSearches;
    auto scratch = std::make_unique<CPosition>();

    for (int i = 0; i < lines.GetSize(); ++i) {
        const CString& line = lines[i];
        // 2a.
        PrintLine(line);
        // 2b-c. Only a line with a position that can be played is set up.
        const CEpdLine epd = ReadEpdLine(line);
        if (!epd.usable || !IsSearchablePosition(epd, *scratch)) {
            PrintLine("Wrong: " + line);
            continue;
        }
        SetBoardFromFen(game, epd.placement, epd.side, epd.castling, epd.enPassant);

        // 2d. As before every search; the pause comes before the clock starts, so that it takes
        //     nothing from the search.
        PrepareEngineForSearch(game);
        if (BuildRootMoves(engine) != RootMovesFound) {
            PrintLine("Wrong: " + line);
            continue;
        }
        platform::Sleep(static_cast<u32>(pauseMs));
        SearchClock.Start(msPerPosition);
        const CMove move = ChooseMove(engine, true);

        // 2e-f. The move behind a blank, anywhere in the moves part.
        const CString text = " " + MoveToSan(move, game.position, false);
        const bool listed = epd.moves.Find(text) >= 0;
        if (listed != epd.avoid) {
            ++solved;
            PrintLine("Success");
        } else {
            ++unsolved;
            PrintLine("Failure");
        }
    }

    // 3.
    engine.optimizeTime = savedOptimizeTime;
    if (read.longLine != 0)
        PrintLine(LongLineText(epdFile, read.longLine) + ": it and the lines after it were not read.");
    PrintLine("Solved: " + IntToText(solved));
    PrintLine("Unsolved: " + IntToText(unsolved));
}
