// CGame: the one game the program keeps (the position, the engine object, the time control and
// both clocks, the mode and the protocol flags), its reset, and what each search takes from it.
#pragma once

#include <memory>

#include "core/board/position.h"
#include "core/engine/engine.h"
#include "core/types.h"
#include "platform/cstring.h"

enum EngineMode : i32 {
    Play = 0,     // the engine answers moves
    Force = 1,    // moves are only recorded
    Analyze = 2,  // the engine searches without end and plays nothing
};

class CGame {
public:
    // Reads level_moves, level_time, level_increment, pondering, beep_after_move and
    // claim_time_exceed from the configuration store and starts a new game. The lookup tables must
    // be built.
    CGame();
    CGame(const CGame&) = delete;
    CGame& operator=(const CGame&) = delete;

    // The game: board, keys, flags and the history since the start or the last setboard. The
    // engine object keeps a pointer to it, so it comes first.
    CPosition position;
    CEngine engine;

    i32 levelMoves;      // moves per time-control period; 0 no periods
    i32 levelBase;       // base time, seconds
    i32 levelIncrement;  // seconds added after each engine move when levelMoves is 0
    i32 ownTime;         // the engine's remaining time, seconds
    i32 opponentTime;    // the opponent's remaining time, seconds
    EngineMode mode;
    u8 xboardMode;       // 1 when the first input line was "xboard"; fixed for the run
    u8 post;             // thinking output wanted
    u8 engineColor;      // 1 the engine plays White, 0 Black
    u8 ponderEnabled;    // pondering = "hard"
    u8 beepAfterMove;    // beep_after_move = "on"
    u8 claimTimeExceed;  // claim_time_exceed = "on"

    // The position of the last setboard, from which the moves of the history were played; none
    // while the game began at the initial position. save_game replays the moves from it.
    std::unique_ptr<CPosition> setboardPosition;
};

// The game begins from its position as it stands now: setboard calls it once the position is set
// up (ply 0, empty history), so that the saved game starts from there. StartAtInitialPosition
// drops it.
void RecordSetboardPosition(CGame& game);

// The game starts again at the initial position and no longer belongs to a setboard: "new", the
// annotation and each line of the book builders.
void StartAtInitialPosition(CGame& game);

// A clock in seconds held within the i32 range, however far the sum that gave it went beyond.
i32 ClampSeconds(i64 seconds);
// minutes × 60 + seconds, held within the i32 range however large the numbers given.
i32 SecondsFromMinutes(i32 minutes, i32 seconds);

// The move written in coordinates ("e2e4", "e7e8q") as a move word of the game's position, or 0:
// MoveFromCoordinates on the game's position.
CMove ParseCoordinateMove(CGame& game, const CString& text);

// The end of the game object's construction and the start of "new": the initial position, Force
// becomes Play, the engine plays Black, the clocks and the ponder record start afresh and the
// search tables are emptied.
void ResetGame(CGame& game);

// The reset of "new" and "setboard": the transposition table and the pawn hash emptied with their
// counters and age, the history and killer tables zeroed, the evaluation margins back to 100.
void FullTableReset();

// The engine's copies of xboardMode and post taken from the game, its per-search counters and
// the easy move cleared: the state every search and every root list starts from.
void PrepareEngineForSearch(CGame& game);
