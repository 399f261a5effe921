/*
 * Exercises the game object and its command rows: the settings read on construction, the clock and
 * level commands with their overflow and truncation rules, lines that match no row, the mode,
 * colour and flag commands, the clearing of every search table by a new game, side changes that
 * must keep the position consistent, and move input in coordinates. Each test gets a fresh game
 * built in SetUp over an absent settings file and drives it through RunCaptured, checking the
 * game's fields, the printed text and the global search state. SearchControl, SearchClock, the
 * settings store and the search tables are globals, so the fixture resets them on both sides.
 * Table-driven tests call SetUp again for every case.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "core/board/legal_move.h"
#include "core/board/makemove.h"
#include "core/board/move_text.h"
#include "core/board/position_text.h"
#include "core/board/verify.h"
#include "core/eval/evaluate.h"
#include "core/eval/pawn_hash.h"
#include "core/io/config_store.h"
#include "core/search/move_order.h"
#include "core/search/search_clock.h"
#include "core/search/trans_table.h"
#include "frontend/command_loop.h"
#include "frontend/game.h"
#include "frontend/input_thread.h"
#include "tests/support/fixtures.h"
#include "tests/support/game_fixture.h"
#include "tests/support/perft.h"
#include "tests/support/scratch.h"

namespace {

class GameTest : public testing::Test {
protected:
    // The settings store must be set before the game is made, because construction reads it. An
    // absent file leaves every setting at its default.
    void SetUp() override
    {
        EnsureTables();
        InitConfigStore(scratch.Path("absent.ini"));
        InitSearchControl();
        SearchClock.stopRequested = 0;
        game = std::make_unique<CGame>();
        // The tests look at the game, not at the console.
        game->xboardMode = 1;
    }
    // Resets the shared search control, stop flag and settings store, so a test that changed them
    // does not leak into the next one.
    void TearDown() override
    {
        InitSearchControl();
        SearchClock.stopRequested = 0;
        InitConfigStore(scratch.Path("absent.ini"));
    }

    std::string Run(const std::string& line, CommandOutcome* outcome = nullptr)
    {
        return RunCaptured(*game, line, outcome);
    }

    ScratchDirectory scratch;
    std::unique_ptr<CGame> game;
};

// With no settings file the level is one move at 6000, and the clock starts with that base. The
// second game reads a file instead: level_time=5 becomes a base of 300, the same 5 × 60 that
// "level 40 5" gives. "hard" turns pondering on, and "On" with a capital letter does not count as
// on.
TEST_F(GameTest, ConstructionReadsTheSettingsAndStartsANewGame)
{
    EXPECT_EQ(game->levelMoves, 1);
    EXPECT_EQ(game->levelBase, 6000);
    EXPECT_EQ(game->ownTime, 6000);
    EXPECT_EQ(game->levelIncrement, 0);
    EXPECT_EQ(game->opponentTime, 0);
    EXPECT_EQ(game->mode, Play);
    EXPECT_EQ(game->post, 1);
    EXPECT_EQ(game->engineColor, 0);  // the new game gives the engine Black
    EXPECT_EQ(game->ponderEnabled, 0);
    EXPECT_EQ(game->beepAfterMove, 0);
    EXPECT_EQ(game->claimTimeExceed, 1);
    EXPECT_EQ(PositionToSetboard(game->position), "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(game->position.contemptPly, 80);
    EXPECT_TRUE(VerifyPosition(game->position));
    EXPECT_EQ(game->engine.position, &game->position);

    WriteFileBytes(scratch.Path("Marox.ini"),
                   "level_moves=40\nlevel_time=5\nlevel_increment=3\npondering=hard\nbeep_after_move=on\n"
                   "claim_time_exceed=On\n");
    InitConfigStore(scratch.Path("Marox.ini"));
    CGame configured;
    EXPECT_EQ(configured.levelMoves, 40);
    EXPECT_EQ(configured.levelBase, 300);
    EXPECT_EQ(configured.ownTime, 300);
    EXPECT_EQ(configured.levelIncrement, 3);
    EXPECT_EQ(configured.ponderEnabled, 1);
    EXPECT_EQ(configured.beepAfterMove, 1);
    EXPECT_EQ(configured.claimTimeExceed, 0);  // only "on" is on
}

// A lone number after "time" is divided by 100 with truncation toward zero: 5999 gives 59 and -150
// gives -1. Two numbers are minutes and seconds, so "10 30" gives 10 × 60 + 30 = 630. Words that
// are not numbers read as 0. Numbers beyond the i32 range saturate at its limits.
TEST_F(GameTest, ClockAndLevelCommands)
{
    struct Case {
        const char* line;
        i32 levelMoves, levelBase, levelIncrement, ownTime, opponentTime;
    };
    const i32 max = std::numeric_limits<i32>::max();
    const i32 min = std::numeric_limits<i32>::min();
    const Case cases[] = {
        {"level 40 5:30 0", 40, 300, 0, 300, 0},  // the number stops at the colon
        {"level 0 2 12", 0, 120, 12, 120, 0},
        {"time 5999", 1, 6000, 0, 59, 0},
        {"time -150", 1, 6000, 0, -1, 0},  // truncating toward zero
        {"time 10 30", 1, 6000, 0, 630, 0},
        {"otim 2 0", 1, 6000, 0, 6000, 120},
        {"time abc", 1, 6000, 0, 0, 0},
        {"level 99999999999999999999 99999999999999999999 -99999999999999999999", max, max, min, max, 0},
        {"time 99999999999 99999999999", 1, 6000, 0, max, 0},
        {"otim -99999999999 -1", 1, 6000, 0, 6000, min},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A new game for each case, so every line starts from the defaults of 1, 6000 and 0.
        SetUp();
        CommandOutcome outcome = CommandOutcome::NoRow;
        EXPECT_EQ(Run(c.line, &outcome), "");
        EXPECT_EQ(outcome, CommandOutcome::Done);
        EXPECT_EQ(game->levelMoves, c.levelMoves);
        EXPECT_EQ(game->levelBase, c.levelBase);
        EXPECT_EQ(game->levelIncrement, c.levelIncrement);
        EXPECT_EQ(game->ownTime, c.ownTime);
        EXPECT_EQ(game->opponentTime, c.opponentTime);
    }
}

// Trailing or leading blanks, missing or extra arguments, upper-case squares and a king as
// promotion piece all fail to match. The outcome starts as Done, so the check proves the call
// itself set NoRow and printed nothing.
TEST_F(GameTest, LinesThatMatchNoRow)
{
    for (const char* line : {"go ", "result", "setboard 8/8/8/8/8/8/8/8 w - - 0", "e7e8k", "e2e4 ", " e2e4",
                             "level 40 5", "time", "otim 1 2 3", "xboard", "quit", "usermove e2e4 e7e5", "",
                             "new  ", "E2E4", "display x"}) {
        CommandOutcome outcome = CommandOutcome::Done;
        EXPECT_EQ(Run(line, &outcome), "") << line;
        EXPECT_EQ(outcome, CommandOutcome::NoRow) << line;
    }
}

TEST_F(GameTest, ModeColourAndFlagCommands)
{
    struct Case {
        const char* line;
        EngineMode mode;
        u8 engineColor;
        u8 whiteToMove;
        bool stopped;
    };
    const Case cases[] = {
        {"black", Force, 1, 0, false},
        {"white", Force, 0, 1, false},
        {"force", Force, 0, 1, true},
        {"exit", Force, 0, 1, true},
        {"easy", Play, 0, 1, true},
        {"?", Play, 0, 1, false},
        {"result 1-0 {White mates}", Play, 0, 1, true},
        {"result *", Play, 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SetUp();
        game->mode = Play;
        game->ponderEnabled = 1;
        // An expected move and active pondering are set first, so that lines which stop the search
        // can be seen ending the ponder as well as setting stopRequested.
        SearchControl.SetExpectedMove(BuildMove(E7, E5, Pawn));
        SearchControl.SetPonderActive(true);
        CommandOutcome outcome = CommandOutcome::NoRow;
        Run(c.line, &outcome);
        EXPECT_EQ(outcome, CommandOutcome::Done);
        EXPECT_EQ(game->mode, c.mode);
        EXPECT_EQ(game->engineColor, c.engineColor);
        EXPECT_EQ(game->position.whiteToMove, c.whiteToMove);
        EXPECT_EQ(SearchClock.stopRequested.load() != 0, c.stopped);
        if (c.stopped) {
            EXPECT_FALSE(SearchControl.PonderActive());
        }
        EXPECT_TRUE(VerifyPosition(game->position));
    }

    // The flag commands run one after another on the same game. "easy" also clears the expected
    // move.
    SetUp();
    Run("easy");
    EXPECT_EQ(game->ponderEnabled, 0);
    EXPECT_EQ(SearchControl.ExpectedMove(), 0u);
    Run("hard");
    EXPECT_EQ(game->ponderEnabled, 1);
    Run("nopost");
    EXPECT_EQ(game->post, 0);
    Run("post");
    EXPECT_EQ(game->post, 1);
    Run("computer");
    EXPECT_EQ(game->engine.tellAll, 1);
    Run("ics freechess.org");
    EXPECT_EQ(game->engine.icsMode, 1);
    Run("ics -");
    EXPECT_EQ(game->engine.icsMode, 0);
    // "new" starts afresh but keeps the time control and post; it ends Force.
    Run("level 40 5 0");
    Run("force");
    Run("e2e4");
    Run("computer");
    // End of input is set only to show that "new" clears it again. The clock keeps the 300 from
    // "level 40 5 0".
    SearchControl.SetEndOfInput(true);
    Run("new");
    EXPECT_EQ(game->mode, Play);
    EXPECT_EQ(game->engine.tellAll, 0);
    EXPECT_EQ(game->ownTime, 300);
    EXPECT_EQ(game->position.ply, 0);
    EXPECT_FALSE(SearchControl.EndOfInput());
}

// The tables are filled before each line and checked after it, for both "new" and a result line.
// The two stored keys differ by 7, so more than one slot is filled.
TEST_F(GameTest, NewGameEmptiesEverySearchTable)
{
    TransTable.Allocate(7);
    PawnHash.Allocate(7);
    for (const char* line : {"new", "result 0-1"}) {
        SCOPED_TRACE(line);
        TransTable.age = 5;
        TransTable.Store(12345, BuildMove(E2, E4, Pawn), 10, 3, BoundExact, false);
        TransTable.Store(12345 + 7, BuildMove(D2, D4, Pawn), 10, 1, BoundExact, false);
        // This probe moves the counters. The checks after the line probe again, so the counters
        // are zeroed there before the remaining fields are compared.
        TransTable.Probe(12345);
        PawnHash.EntryFor(99).valid = 1;
        PawnHash.probes = PawnHash.hits = 4;
        HistoryTable[12][28] = 50;
        KillerMoves.first[3] = BuildMove(G1, F3, Knight);
        KillerMoves.second[0] = BuildMove(B1, C3, Knight);
        LazyMargin = DeltaMargin = 250;
        Run(line);
        EXPECT_EQ(TransTable.Probe(12345), -1);
        EXPECT_EQ(TransTable.Probe(12345 + 7), -1);
        TransTable.probes = TransTable.hits = 0;
        EXPECT_EQ(TransTable.age, 0u);
        for (int i = 0; i < TransTable.primaryCount; ++i)
            EXPECT_EQ(TransTable.primary[i].flags, 0);
        for (int i = 0; i < TransTable.secondaryCount; ++i)
            EXPECT_EQ(TransTable.secondary[i].flags, 0);
        EXPECT_EQ(PawnHash.EntryFor(99).valid, 0);
        EXPECT_EQ(PawnHash.probes, 0);
        EXPECT_EQ(HistoryTable[12][28], 0);
        EXPECT_EQ(KillerMoves.first[3], 0u);
        EXPECT_EQ(KillerMoves.second[0], 0u);
        // Both margins return to 100 whatever they held before the line.
        EXPECT_EQ(LazyMargin, 100);
        EXPECT_EQ(DeltaMargin, 100);
    }
    // Restores the table sizes that the other tests expect.
    InitTransTable();
    InitPawnHash();
}

TEST_F(GameTest, SideChangesKeepThePositionSound)
{
    // After a double step the en-passant right belongs to the side to move; given to the other side
    // it would let d5xe6 take a pawn that is not on e5.
    PlayMoves(game->position, "d2d4 g8f6 d4d5 b8c6 e2e4");
    const u64 key = game->position.hashKey;
    Run("white");
    EXPECT_EQ(game->position.whiteToMove, 1);
    // "white" removes the en-passant flag and file bits from the position.
    EXPECT_EQ(game->position.flags & (FlagEnPassant | FlagEnPassantFileMask), 0u);
    EXPECT_TRUE(VerifyPosition(game->position));
    EXPECT_FALSE(IsLegalMove(game->position, BuildEnPassant(D5, E6)));
    Run("black");
    EXPECT_EQ(game->position.whiteToMove, 0);
    EXPECT_NE(game->position.hashKey, key);  // the right is gone for good
    EXPECT_TRUE(VerifyPosition(game->position));
    // Twice the same side changes nothing.
    const u64 before = game->position.hashKey;
    Run("black");
    EXPECT_EQ(game->position.hashKey, before);
}

// For each position every legal move must survive the trip to coordinate text and back as the
// identical move. It must then be played by usermove, adding one ply and keeping the position
// verified. The positions cover castling, promotions with captures and an en-passant right on f6.
TEST_F(GameTest, EveryLegalMoveIsAcceptedInCoordinates)
{
    const char* fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        auto position = PositionFromFen(fen);
        CMove list[MaxMoves];
        const int count = GenerateLegalMoves(*position, list);
        ASSERT_GT(count, 0);
        // Force: the moves are only made, the engine does not answer.
        game->mode = Force;
        for (int i = 0; i < count; ++i) {
            // Each usermove advances the game, so the start position is copied back before every
            // move.
            CopyPosition(game->position, *position);
            const CString text = MoveToCoordinates(list[i]);
            EXPECT_EQ(ParseCoordinateMove(*game, text), list[i]) << text.GetString();
            EXPECT_EQ(Run(("usermove " + text).GetString()), "") << text.GetString();
            EXPECT_EQ(game->position.ply, position->ply + 1) << text.GetString();
            EXPECT_TRUE(VerifyPosition(game->position));
        }
    }
}

// Every text must print "Bad move: " with the text, give the Refused outcome and leave the
// position unchanged. Each text is tried after "usermove"; texts that LooksLikeMove accepts are
// tried bare as well.
TEST_F(GameTest, BadMovesLeaveThePositionAsItWas)
{
    struct Case {
        const char* fen;
        const char* text;
    };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e5"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "g1g5"},   // a knight's jump anywhere
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e7e5"},   // the other side's move
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4q"},  // promotion mid-board
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e1g1"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", ""},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "i2a3"},  // would wrap to b3
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e0"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "a1a1"},
        {"4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1", "e2d3"},   // pinned
        {"4k3/8/8/8/8/8/3r4/4K3 w - - 0 1", "e1e2"},     // into check
        {"4k3/8/8/8/8/8/8/r3K2R w K - 0 1", "e1g1"},     // castling out of check
        {"4k3/8/8/8/8/5r2/8/4K2R w K - 0 1", "e1g1"},    // castling through check
        {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8"},      // a promotion needs its piece
        {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8k"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", "e5d6"},    // no en-passant right
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.text);
        auto position = PositionFromFen(c.fen);
        CopyPosition(game->position, *position);
        for (const std::string prefix : {"usermove ", ""}) {
            const std::string line = prefix + c.text;
            if (prefix.empty() && !LooksLikeMove(c.text))
                continue;
            // Refused: in analysis the command loop starts the analysis of the position again.
            CommandOutcome outcome = CommandOutcome::NoRow;
            EXPECT_EQ(Run(line, &outcome), std::string("Bad move: ") + c.text + "\n");
            EXPECT_EQ(outcome, CommandOutcome::Refused);
            EXPECT_TRUE(SamePosition(game->position, *position));
        }
    }
}

}  // namespace
