// The thinking output of the move choice: the thinking line after every accepted pass over the
// root list, the tell line for chess-server operators, and the principal variation as
// move-numbered SAN, which also becomes LastPrincipalVariation for the next search's seeding.
//
// Forms, for depth 7, score 45, 325 centiseconds, 123456 nodes, window -30000..30000 and the line
// 12. e4 e5 13. Nf3:
//   protocol mode, screen: " 7 45 325 123456 12. e4 e5 13. Nf3"
//   console mode, screen:  progress dots and alignment blanks, then
//                          " 7 45 325 123456 (-30000, 30000): 12. e4 e5 13. Nf3"
//   log, both modes:       "7 45 325 123456 (-30000, 30000): 12. e4 e5 13. Nf3"
//   tell line:             "tellothers [7] 3.25s. +0.45 12. e4 e5 13. Nf3"
#pragma once

#include "core/engine/engine.h"
#include "platform/cstring.h"

// A variation holds at most this many moves (the places of pvLine).
constexpr i32 MaxPvMoves = MaxSearchPly;

// The line that starts with `first` (a legal move of the game position) and follows the
// transposition table, as "12. e4 e5 13. Nf3" or "12. ... e5 13. Nf3 Nc6". It ends at a missing or
// unusable entry, at a move that is not legal, at a position met before on the line, or after
// MaxPvMoves moves. Fills pvLine and LastPrincipalVariation; the game position is restored.
CString PvText(CEngine& engine, i32 moveNumber, CMove first);

// tell_command when set, otherwise "tellall" after "computer", else "tellothers".
CString TellCommand(const CEngine& engine);

// thinkingNumbers = depth, score, centiseconds since thinkStartTick and nodes; stamps
// lastOutputTick.
void ThinkingNumbers(CEngine& engine);
// thinkingPrefix = "(alpha, beta):".
void ThinkingPrefix(CEngine& engine);

// Composes, writes and logs the thinking line of the pass just accepted, and renews pvText and
// afterMoveLine when the score lies inside the window.
void PrintThinkingLine(CEngine& engine);
