// The console command "annotate": one game in PGN is reduced to its SAN move tokens, replayed from
// the initial position on the game's own position, and searched ply by ply for a fixed time. Every
// move that loses at least the threshold against the engine's choice gets a block in the output
// file: the board before it, the engine's line with its score, and the move played, marked "?" or
// "??" by its loss, with its score and the engine's line after it. The game's position is left at
// the end of the annotated game.
//
// A block, for a Black move at move 12 that loses 230:
//   <the board diagram and the setboard line of the position before the move>
//   Best move: 12. ... Nf6 13. Nc3 (15)
//   Played move: 12. ... g5?? (-215) (13. Qh5 Nf6)
#pragma once

#include <functional>

#include "frontend/game.h"
#include "platform/cstring.h"

// A move that loses this much against the engine's choice is marked "?"; twice as much, "??".
constexpr i32 DubiousMoveLoss = 100;
constexpr i32 BadMoveLoss = 200;

// The names of the three passes' files in the run's private temporary directory.
inline constexpr const char* AnnotationPassFiles[3] = {"game1.txt", "game2.txt", "game3.txt"};

// One search of the annotation in the game position. The caller has cleared the engine's search
// counters, copied the game's mode and post flags into it and built its root list (at least one
// legal move). The result is the engine's move; its score, from the side to move, is left in
// prevScore, and the transposition table holds the line that follows it.
using AnnotationSearch = std::function<CMove(CEngine& engine)>;

// The command: the three passes through files in a directory made for the run inside TempDirectory()
// and removed at its end, then the annotation of the one game with a search of `msPerSearch`
// milliseconds (not negative: TextToMilliseconds) per position. When that directory or its files
// cannot be written: "Cannot write the temporary files in " and the directory. A PGN file that
// cannot be read: "Cannot read the PGN file: " and its name. A game whose moves, written as one line of tokens, are longer than
// MaxTextLineLength: "The moves of game <n> in <file> are longer than 9999 characters: nothing was
// annotated." (the games counted are those with moves). An input that holds no game or more than
// one: "The input file should have exactly one line.".
void AnnotateGame(CGame& game, const CString& pgnFile, const CString& outFile, i32 msPerSearch, i32 threshold);

// The annotation of a game given as one line of SAN tokens (what the passes leave), each position
// searched by `search`. More tokens than the history holds (MaxGamePly): "The game is longer than
// 1024 plies: nothing was annotated.", and nothing is touched. A token that is no legal move of its
// position: "Wrong move: " and the token, the position left where the replay stopped and no output
// file touched. Otherwise the output file is created before any search; when it cannot be, "Cannot
// create the output file: " and its name, and nothing is searched. A block that cannot be written
// (a full disk) ends the searches; that, or a failed close, gives "Cannot write the output file: "
// and its name instead of "Annotate finished.", which ends the work otherwise; an output file that
// stood under the name is then left as it was.
void AnnotateGameLine(CGame& game, const CString& line, const CString& outFile, i32 threshold,
                      const AnnotationSearch& search);
