// The search: a negamax principal-variation search with the transposition table, null move,
// internal iterative deepening, extensions in sixtieths of a ply, futility pruning near the leaves
// and a capture-only quiescence search.
#pragma once

#include "core/search/search_position.h"

// Extensions are counted in sixtieths of a ply.
constexpr i32 ExtensionUnit = 60;     // a whole ply: the check extension
constexpr i32 ExtensionPartial = 45;  // mate threat, recapture, passed-pawn push, single reply

// The window of the current root search (FullWindow when open), set by the root driver before each
// pass; the internal iterative deepening test and HashCutoff read it.
extern i32 RootAlpha;
extern i32 RootBeta;

// The search of `position` (the side to move's view) with `depth` whole plies left, at search ply
// `ply` (0 for the positions after the root moves, always below MaxSearchPly), with the fraction of
// a ply (0..59) the parent handed down. The position is restored before it returns. A stop of the
// search clock makes every open node return 0 without storing anything.
i32 Search(CSearchPosition& position, i32 alpha, i32 beta, i32 depth, i32 ply, i32 extensionFraction,
           bool nullAllowed, bool recaptureSeen);

// Captures and promotions only, from the stand-pat score; stops at ply MaxSearchPly.
i32 Quiesce(CSearchPosition& position, i32 alpha, i32 beta, i32 ply);

// Whether the transposition entry at `index` (a probe index) of bound `bound` ends a node with the
// window alpha..beta; the score to return goes to `score`.
bool HashCutoff(CSearchPosition& position, i32 index, u8 bound, i32 alpha, i32 beta, i32& score);

// A square next to that side's king is attacked (with a queen or a close rook among the attackers)
// by more than it is defended: passing the move would be too risky.
bool NullMoveKingDangerWhite(const CPosition& position);
bool NullMoveKingDangerBlack(const CPosition& position);
