// Move ordering: the history and killer tables that the search fills, the two comparators, the
// static exchange evaluator and the staged move picker that hands a node its moves one at a time.
#pragma once

#include "core/search/search_position.h"

// [from][to]: grows by depth squared for every quiet move that ended a node at or above beta.
extern i32 HistoryTable[64][64];

// Plies the killer tables cover; the search stays well below.
constexpr int KillerPlies = 128;

struct CKillerMoves {
    CMove first[KillerPlies];
    CMove second[KillerPlies];
};
extern CKillerMoves KillerMoves;

// History and both killer tables to zero: at load, before every search, at "new" and "setboard".
void InitHistoryTables();

// The history and killer update of a node that ended with a score >= beta and stored it: `move` is
// the node's move, `depth` its remaining depth (0 for a quiescence result), `ply` its search ply.
// Captures, promotions and the empty move leave the tables alone. History entries saturate.
void RecordCutoffMove(CMove move, i32 depth, i32 ply);

// Material gain of a move: the first key of CaptureBetter.
i32 MaterialGain(CMove move);

// `a` goes before `b` among captures and evasions: material gain, then (only when both capture)
// the exchange value, then history, then the piece-square gain of the side to move.
bool CaptureBetter(const CPosition& position, CMove a, CMove b);
// `a` goes before `b` among killers and quiet moves: history, then piece-square gain.
bool QuietBetter(const CPosition& position, CMove a, CMove b);

// Material balance for the side to move of the capture sequence on `to` that the piece on `from`
// begins; every later capture is made by the least valuable attacker, x-rays included.
i32 StaticExchange(const CPosition& position, int from, int to);

// Stages of the picker.
enum MovePickerStage : i32 {
    StageHashMove = 1,
    StageGenerate = 2,   // captures, or the evasions in check
    StageCaptures = 3,   // captures and promotions (or evasions) best first
    StageKiller1 = 4,
    StageKiller2 = 5,
    StageQuiet = 6,
};

// The state of one node's picker, on that node's stack. The constructor performs the node's set-up:
// a plausible hash move goes first; in check without one the evasions are generated at once.
struct CMovePicker {
    CMovePicker(CSearchPosition& position, i32 ply, CMove hashMove, bool inCheck, bool entrySingleReply);

    CSearchPosition& position;
    CMove* list;  // this ply's list in MoveStack; after the last move it holds every move handed out
    i32 ply;
    i32 next;
    i32 count;
    i32 stage;
    CMove hashMove;  // 0 when there is none or it is not plausible here
    CMove killer1;   // the killers appended at their stages (0 until then)
    CMove killer2;
    u8 inCheck;
    // In check with one reply known (the table says so, or exactly one evasion was generated):
    // after the hash move no evasions are generated. The node's single-reply flag.
    u8 singleReply;
};

// The next move of the node, 0 when there are no more. Moves are pseudo-legal.
CMove NextMove(CMovePicker& picker);
