// The position and protocol commands on the game object: setboard accepted and refused, undo and
// remove, the prediction dropped with every change of the position, otim's claim, ping and the
// feature list.
#include <gtest/gtest.h>

#include <string>

#include "core/board/fen.h"
#include "core/board/makemove.h"
#include "core/board/position_text.h"
#include "core/board/verify.h"
#include "core/search/search_clock.h"
#include "frontend/position_commands.h"
#include "tests/support/fixtures.h"
#include "tests/support/game_fixture.h"

namespace {

using PositionCommandsTest = GameFixture;

// Each case sets the fields it will check (moves, mode, engine colour, stop flag, prediction),
// runs one command line through the fixture's Run, and compares the printed text, the
// CommandOutcome, the game object and the shared SearchClock and SearchControl state. Positions
// are checked against a copy taken before the command, or against the played moves rewound, with
// SamePosition and VerifyPosition. The game persists between cases, so each loop rebuilds its
// starting point with SetMoves or by setting fields directly.
TEST_F(PositionCommandsTest, SetboardTakesTheFenFields)
{
    // flags is compared whole: the rows pair KQkq with 0xF0, Kq with 0x90, Qk with 0x60 and no
    // rights with 0; setboardLine is the position written back, so it shows what setboard kept and
    // what it dropped.
    struct Case {
        const char* line;
        EngineMode modeBefore, modeAfter;
        u8 whiteToMove, engineColor;
        u32 flags;
        const char* setboardLine;
    };
    // The second row shows the counters "5 9" written back as "0 1", and the third that a side
    // letter W gives Black to move with the words after the FEN ignored; in every row engineColor
    // is 1 exactly when whiteToMove is 0.
    const Case cases[] = {
        {"setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", Play, Force, 1, 0, 0xF0,
         "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
        {"setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b Kq - 5 9", Force, Force, 0, 1, 0x90,
         "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b Kq - 0 1"},
        {"setboard r3k2r/8/8/8/8/8/8/R3K2R W - - 0 1 and more", Play, Force, 0, 1, 0,
         "setboard r3k2r/8/8/8/8/8/8/R3K2R b - - 0 1"},
        {"setboard 4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1", Play, Force, 0, 1, 12, "setboard 4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1"},
        // The right whose king or rook has left is dropped; an en-passant square without the
        // pawn that stepped is ignored.
        {"setboard 4k2r/8/8/8/8/8/8/R3K3 w KQkq e6 0 1", Play, Force, 1, 0, 0x60, "setboard 4k2r/8/8/8/8/8/8/R3K3 w Qk - 0 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Two plies are played first, so ply 0 afterwards shows that setboard discarded the move
        // history.
        SetMoves("e2e4 e7e5");
        game->mode = c.modeBefore;
        // Cleared so the check at the end of the case sees only a stop raised by this setboard,
        // which happens only when the mode before was Play.
        SearchClock.stopRequested = 0;
        EXPECT_EQ(Run(c.line), "");
        EXPECT_EQ(game->mode, c.modeAfter);
        EXPECT_EQ(game->position.whiteToMove, c.whiteToMove);
        EXPECT_EQ(game->engineColor, c.engineColor);
        EXPECT_EQ(game->position.flags, c.flags);
        EXPECT_EQ(game->position.ply, 0);
        EXPECT_EQ(game->position.contemptPly, 0);
        EXPECT_EQ(PositionToSetboard(game->position), c.setboardLine);
        EXPECT_TRUE(VerifyPosition(game->position));
        // The game keeps its own copy of the position as it was set.
        ASSERT_TRUE(game->setboardPosition != nullptr);
        EXPECT_TRUE(SamePosition(*game->setboardPosition, game->position));
        EXPECT_EQ(SearchClock.stopRequested.load() != 0, c.modeBefore == Play);
    }

    // The start position by setboard is the start position of "new", less the contempt.
    Run("new");
    // Taken after "new" so the same position reached by setboard can be compared by key: the keys
    // match, only contemptPly differs (80 against 0).
    const u64 newKey = game->position.hashKey;
    EXPECT_EQ(game->position.contemptPly, 80);
    Run("setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(game->position.hashKey, newKey);
    EXPECT_EQ(game->position.contemptPly, 0);
}

TEST_F(PositionCommandsTest, ARefusedSetboardLeavesTheGameAsItWas)
{
    const char* const fields[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e9",      // en passant off the board
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq z3",      // a file past h
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KX -",         // castling letter
        "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w - -",          // a rank past the board
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w - -",                   // seven ranks
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQXBNR w - -",          // unknown piece letter
        "8/8/8/8/8/8/8/8 w - -",                                      // no kings
        "4k3/8/8/8/8/8/8/4KK2 w - -",                                 // two white kings
        "4k3/PPPPPPPP/P7/8/8/8/8/4K3 w - -",                          // nine pawns
        "4k3/8/8/8/8/8/8/P3K3 w - -",                                 // a pawn on the first rank
        "4k3/8/8/8/8/8/4R3/4K3 w - -",                                // the side not to move in check
        "QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQKk2 w - -",  // no list holds its moves
    };
    for (const char* fen : fields) {
        SCOPED_TRACE(fen);
        // Each refused position is tried in console and interface mode, which differ only in the
        // "tellusererror " prefix.
        for (const bool console : {false, true}) {
            SetMoves("e2e4 e7e5");
            game->mode = Play;
            game->engineColor = 1;
            game->xboardMode = console ? 0 : 1;
            SearchControl.SetExpectedMove(BuildMove(G1, F3, Knight));
            CPosition before;
            CopyPosition(before, game->position).contemptPly = game->position.contemptPly;
            // Every field set gets the same counters appended, so only the listed fields cause the
            // refusal.
            const std::string line = std::string("setboard ") + fen + " 0 1";
            CommandOutcome outcome = CommandOutcome::NoRow;
            const std::string printed = Run(line, &outcome);
            EXPECT_EQ(outcome, CommandOutcome::Refused);
            // The answer quotes the position, also to an interface: it tells its own lines apart.
            EXPECT_EQ(printed, std::string(console ? "" : "tellusererror ") + "Illegal position: " + fen + "\n");
            std::string why;
            // why receives the difference SamePosition found, printed if the positions differ.
            EXPECT_TRUE(SamePosition(game->position, before, &why)) << why;
            EXPECT_EQ(game->position.ply, 2);
            EXPECT_EQ(game->mode, Play);
            EXPECT_EQ(game->engineColor, 1);
            // A refused setboard stores no set position and, unlike an accepted change, keeps the
            // prediction.
            EXPECT_EQ(game->setboardPosition, nullptr);
            EXPECT_NE(SearchControl.ExpectedMove(), 0u);
        }
    }
}

TEST_F(PositionCommandsTest, UndoAndRemove)
{
    struct Case {
        const char* command;
        const char* moves;
        EngineMode modeBefore, modeAfter;
        // Starting from engineColor 0, undo leaves it at 1 and remove leaves it at 0, even with no
        // move to take back.
        u8 engineColorAfter;  // the engine played Black before
        int plyAfter;
        bool stopped;
    };
    // undo takes back one ply (3 to 2) and switches to Force; remove takes back two (3 to 1),
    // stops at ply 0 and keeps the mode; undo raises the stop only from Play, remove in every row.
    const Case cases[] = {
        {"undo", "e2e4 e7e5 g1f3", Play, Force, 1, 2, true},
        {"undo", "e2e4", Force, Force, 1, 0, false},
        {"undo", "", Force, Force, 1, 0, false},  // nothing to take back: the colour still changes
        {"remove", "e2e4 e7e5 g1f3", Play, Play, 0, 1, true},
        {"remove", "e2e4 e7e5", Force, Force, 0, 0, true},
        {"remove", "e2e4", Play, Play, 0, 0, true},
        {"remove", "", Force, Force, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " after \"" + c.moves + "\"");
        SetMoves(c.moves);
        CPosition played;
        CopyPosition(played, game->position).contemptPly = game->position.contemptPly;
        game->mode = c.modeBefore;
        game->engineColor = 0;
        SearchClock.stopRequested = 0;
        SearchControl.SetExpectedMove(BuildMove(E7, E5, Pawn));
        // The ponder result is tied to the key of the position before the command, which the
        // command then changes.
        SearchControl.SetPonderResult(BuildMove(G1, F3, Knight), played.hashKey);
        SearchControl.SetPonderActive(true);
        EXPECT_EQ(Run(c.command), "");
        EXPECT_EQ(game->mode, c.modeAfter);
        EXPECT_EQ(game->engineColor, c.engineColorAfter);
        EXPECT_EQ(game->position.ply, c.plyAfter);
        EXPECT_EQ(SearchClock.stopRequested.load() != 0, c.stopped);
        // The prediction and the ponder result belong to the old position.
        EXPECT_EQ(SearchControl.ExpectedMove(), 0u);
        EXPECT_EQ(SearchControl.PonderResult(), 0u);
        // PonderActive is checked only where a stop was raised; in the other rows nothing is
        // asserted about it.
        if (c.stopped) {
            EXPECT_FALSE(SearchControl.PonderActive());
        }
        // The same position as the moves played up to there.
        while (played.ply > c.plyAfter)
            UnmakeMove(played, played.moveHistory[played.ply - 1], played.flagsHistory[played.ply - 1]);
        EXPECT_TRUE(SamePosition(game->position, played));
        EXPECT_TRUE(VerifyPosition(game->position));
    }
}

TEST_F(PositionCommandsTest, EveryChangeOfThePositionDropsThePrediction)
{
    // SetMoves, Force mode and a fresh prediction and ponder result are set again before each
    // command, so each one is checked alone.
    for (const char* command : {"new", "white", "black", "remove", "undo",
                                "setboard 4k3/8/8/8/8/8/8/4K3 w - - 0 1", "easy"}) {
        SCOPED_TRACE(command);
        SetMoves("e2e4 e7e5");
        game->mode = Force;
        SearchControl.SetExpectedMove(BuildMove(G1, F3, Knight));
        SearchControl.SetPonderResult(BuildMove(B8, C6, Knight), game->position.hashKey);
        Run(command);
        EXPECT_EQ(SearchControl.ExpectedMove(), 0u);
        EXPECT_EQ(SearchControl.PonderResult(), 0u);
        // PonderResultFor(0) must also give 0, so a lookup with key 0 does not return the dropped
        // result.
        EXPECT_EQ(SearchControl.PonderResultFor(0), 0u);
    }
}

TEST_F(PositionCommandsTest, OtimPingAndProtover)
{
    struct Case {
        const char* line;
        u8 engineColor, claim;
        i32 opponentTime;
        const char* output;
    };
    // The otim argument is divided by 100 and truncated toward zero (-250 gives -2, 6099 gives
    // 60); only with claimTimeExceed set and an argument of 1 or less is a result printed, 1-0 for
    // engineColor 1 and 0-1 for 0.
    const Case cases[] = {
        {"otim 1", 1, 1, 0, "1-0 {Time exceeded}\n"},
        {"otim 1", 0, 1, 0, "0-1 {Time exceeded}\n"},
        {"otim 0", 1, 1, 0, "1-0 {Time exceeded}\n"},
        {"otim -250", 0, 1, -2, "0-1 {Time exceeded}\n"},
        {"otim 2", 1, 1, 0, ""},
        {"otim 1", 1, 0, 0, ""},
        {"otim 6099", 1, 1, 60, ""},
        {"ping 7", 1, 1, 0, "pong 7\n"},
        {"ping x", 1, 1, 0, "pong 0\n"},
        {"ping -3", 1, 1, 0, "pong -3\n"},
        {"protover 1", 1, 1, 0, ""},
        {"protover 3", 1, 1, 0, ""},
        {"protover 2", 1, 1, 0,
         "feature myname=\"Marox 9.32\"\nfeature setboard=1\nfeature ping=1\nfeature usermove=1\nfeature ics=1\n"
         "feature analyze=1\nfeature done=1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Every row must print the same text in console and interface mode.
        for (const u8 console : {0, 1}) {
            game->engineColor = c.engineColor;
            game->claimTimeExceed = c.claim;
            game->opponentTime = 0;
            game->xboardMode = console ? 0 : 1;
            // Saved so the check below shows that none of these commands changes the mode.
            const EngineMode mode = game->mode;
            CommandOutcome outcome = CommandOutcome::NoRow;
            EXPECT_EQ(Run(c.line, &outcome), c.output);
            EXPECT_EQ(outcome, CommandOutcome::Done);
            EXPECT_EQ(game->opponentTime, c.opponentTime);
            EXPECT_EQ(game->mode, mode);
        }
    }
}

}  // namespace
