#include "frontend/annotation.h"

#include <cstdio>
#include <vector>

#include "core/board/legal_move.h"
#include "core/board/makemove.h"
#include "core/board/position_text.h"
#include "core/engine/move_choice.h"
#include "core/engine/root_moves.h"
#include "core/engine/thinking_output.h"
#include "core/io/output_line.h"
#include "core/io/text_helpers.h"
#include "core/search/search_clock.h"
#include "core/search/trans_table.h"
#include "frontend/annotation_passes.h"
#include "frontend/think_and_move.h"
#include "platform/file.h"

namespace {

// The moves of the tokens from the initial position; fewer than the tokens when one of them is no
// legal move of its position (then reported). The history must have room for every token.
std::vector<CMove> ReplayTokens(CGame& game, const CStringArray& tokens)
{
    StartAtInitialPosition(game);
    std::vector<CMove> moves;
    for (const CString& token : tokens) {
        const CMove move = LegalMoveFromSan(game.position, token);
        if (move == 0) {
            PrintLine("Wrong move: " + token);
            break;
        }
        MakeMove(game.position, move);
        moves.push_back(move);
    }
    return moves;
}

// The preparation that precedes every search; true when the position has a move to search.
bool PrepareSearch(CGame& game)
{
    PrepareEngineForSearch(game);
    return BuildRootMoves(game.engine) == RootMovesFound;
}

// What the annotation carries from one ply to the next: the engine's choice for the position about
// to be played in, its score and its line; no move while none has been searched.
struct CEngineChoice {
    CMove move = 0;
    i32 score = 0;
    CString text;
};

CString MoveMarks(i32 loss)
{
    if (loss >= BadMoveLoss)
        return "??";
    return loss >= DubiousMoveLoss ? "?" : "";
}

}  // namespace

void AnnotateGame(CGame& game, const CString& pgnFile, const CString& outFile, i32 msPerSearch, i32 threshold)
{
    // 1. The passes' files go into a directory of the run's own, removed when the run ends: fixed
    //    names in the working directory or in a shared one could be someone else's files.
    const CString temporary = TempDirectory();
    const platform::CPrivateDirectory directory(temporary.Str());
    const CString cannotWrite = "Cannot write the temporary files in " + temporary;
    if (directory.Path().empty()) {
        PrintLine(cannotWrite);
        return;
    }
    const CString folder = CString(directory.Path()) + "/";
    const CString pass1 = folder + AnnotationPassFiles[0];
    const CString pass2 = folder + AnnotationPassFiles[1];
    const CString pass3 = folder + AnnotationPassFiles[2];

    // 2. PGN -> game1 -> game2 -> game3: one line of SAN tokens per game.
    const PassOutcome first = AnnotatePass1(pgnFile, pass1);
    if (first == PassOutcome::CannotRead) {
        PrintLine("Cannot read the PGN file: " + pgnFile);
        return;
    }
    if (first == PassOutcome::CannotWrite || AnnotatePass2(pass1, pass2) != PassOutcome::Done ||
        AnnotatePass3(pass2, pass3) != PassOutcome::Done) {
        PrintLine(cannotWrite);
        return;
    }
    CStringArray lines;
    const CTextLinesRead read = ReadTextLines(pass3, lines);
    if (!read.readable) {
        PrintLine(cannotWrite);
        return;
    }
    // The passes read characters, so only the one line of a game's moves can be too long; pass 3
    // writes a line for each game with moves, so the line's number counts the games. Whatever the
    // cut left would be a part of the file taken for the whole.
    if (read.longLine != 0) {
        PrintLine("The moves of game " + IntToText(read.longLine) + " in " + pgnFile + " are longer than " +
                  IntToText(MaxTextLineLength) + " characters: nothing was annotated.");
        return;
    }
    if (lines.GetSize() != 1) {
        PrintLine("The input file should have exactly one line.");
        return;
    }

    // 3. Each position searched for the same fixed time, without the shortcuts of a game's turn.
    const CToolSearchScope toolSearches;
    AnnotateGameLine(game, lines[0], outFile, threshold, [msPerSearch](CEngine& engine) {
        SearchClock.Start(msPerSearch);
        return ChooseMove(engine, false);
    });
}

void AnnotateGameLine(CGame& game, const CString& line, const CString& outFile, i32 threshold,
                      const AnnotationSearch& search)
{
    // 1. Replay the whole game first: a wrong token stops everything before any search. A game
    //    longer than the history holds is told as such: its moves past the limit are legal.
    CStringArray tokens;
    SplitWords(line, tokens);
    if (tokens.GetSize() > MaxGamePly) {
        PrintLine("The game is longer than " + IntToText(MaxGamePly) + " plies: nothing was annotated.");
        return;
    }
    const std::vector<CMove> moves = ReplayTokens(game, tokens);
    if (moves.size() != static_cast<std::size_t>(tokens.GetSize()))
        return;

    // 2. From the start again, with the output file; without it the searches would be for nothing.
    //    An annotation written before under the name keeps it until this one is whole on the disk.
    StartAtInitialPosition(game);
    platform::CReplacementFile output(outFile.Str());
    std::FILE* file = output.Stream();
    if (file == nullptr) {
        PrintLine("Cannot create the output file: " + outFile);
        return;
    }
    CPosition& position = game.position;
    CEngine& engine = game.engine;
    CEngineChoice best;

    for (int i = 0; i < static_cast<int>(moves.size()); ++i) {
        const CMove played = moves[static_cast<std::size_t>(i)];
        // 3. The engine's choice here, unless the search after the previous move already gave it.
        if (best.move == 0) {
            if (!PrepareSearch(game)) {
                MakeMove(position, played);
                ResetSearchTables(position, false);
                continue;
            }
            best.move = search(engine);
            best.score = engine.prevScore;
            best.text = PvText(engine, i / 2 + 1, best.move);
        }

        // 4. The engine's move was played: nothing to say, and the next position gets a fresh search.
        if (played == best.move) {
            best = CEngineChoice();
            MakeMove(position, played);
            ResetSearchTables(position, true);
            continue;
        }

        // 5. Another move: its value is the score of the search after it, from the mover's side. A
        //    game that ends with it (mate or stalemate) has nothing left to search.
        const CString board = ShowBoard(position) + PositionToSetboard(position);
        MakeMove(position, played);
        if (!PrepareSearch(game)) {
            best = CEngineChoice();
            ResetSearchTables(position, true);
            continue;
        }
        const CMove reply = search(engine);
        const i32 playedScore = -engine.prevScore;
        const i32 loss = best.score - playedScore;
        const CString replyText = PvText(engine, (i + 1) / 2 + 1, reply);

        // 6. The block of a move that loses at least the threshold. Once a block is lost (a full
        //    disk), the searches after it would be for nothing.
        if (loss >= threshold) {
            CString block = board + "\n";
            block += "Best move: " + best.text + " (" + IntToText(best.score) + ")\n";
            block += "Played move: " + IntToText(i / 2 + 1) + "." + (i % 2 == 1 ? " ..." : "") + " " +
                     tokens[i] + MoveMarks(loss) + " (" + IntToText(playedScore) + ") (" + replyText + ")\n";
            WriteText(file, block);
            if (std::ferror(file))
                break;
        }

        // 7. The search after the move is the search before the next one.
        best.move = reply;
        best.score = -playedScore;
        best.text = replyText;
        ResetSearchTables(position, true);
    }

    // 8. Done, unless a block was lost on the way or at the close.
    if (!output.Finish()) {
        PrintLine("Cannot write the output file: " + outFile);
        return;
    }
    PrintLine("Annotate finished.");
}
