/*
 * Tests the engine built over a game position: the defaults it takes from an empty configuration,
 * how on/off settings are read from an ini file, and the built-in hint lists that pair a position
 * key with a move. SetUp fills the tables, points the config store at a file that does not exist
 * and starts a fresh initial position. Build may write an ini and reload the store before it
 * constructs the engine. Hint keys are made by playing coordinate moves from the start with
 * MakeMove, so the state left by double steps is part of them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/board/legal_move.h"
#include "core/board/makemove.h"
#include "core/board/move_text.h"
#include "core/board/verify.h"
#include "core/engine/engine.h"
#include "core/engine/hints.h"
#include "core/io/config_store.h"
#include "tests/support/fixtures.h"
#include "tests/support/scratch.h"

namespace {

class EngineTest : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureTables();
        InitConfigStore(scratch.Path("absent.ini"));
        position = std::make_unique<CPosition>();
        SetInitialPosition(*position);
    }
    // Pointing the store back at the absent file keeps an ini written by one test from reaching
    // the next.
    void TearDown() override { InitConfigStore(scratch.Path("absent.ini")); }

    std::unique_ptr<CEngine> Build(const std::string& ini = "")
    {
        // An empty string skips the write, so the store keeps what it last loaded, the absent file
        // after SetUp.
        if (!ini.empty()) {
            WriteFileBytes(scratch.Path("Marox.ini"), ini);
            InitConfigStore(scratch.Path("Marox.ini"));
        }
        return std::make_unique<CEngine>(position.get(), 1, 0);
    }

    // The key of the position the moves reach from the initial position, made with MakeMove.
    static u64 KeyAfter(const char* moves)
    {
        auto p = std::make_unique<CPosition>();
        SetInitialPosition(*p);
        PlayMoves(*p, moves);
        return p->hashKey;
    }

    ScratchDirectory scratch;
    std::unique_ptr<CPosition> position;
};

TEST_F(EngineTest, ConstructionWithDefaults)
{
    PlayMoves(*position, "e2e4 c7c5");
    position->contemptPly = 0;  // a copy never takes the game's contempt
    const auto engine = Build();
    // The engine holds the game position by pointer; its own copy for searching is searchPos.
    EXPECT_EQ(engine->position, position.get());
    EXPECT_EQ(engine->xboardMode, 1);
    EXPECT_EQ(engine->post, 0);
    EXPECT_EQ(engine->detailedThinking, 1);
    EXPECT_EQ(engine->optimizeTime, 1);
    EXPECT_EQ(engine->useHints, 1);
    EXPECT_EQ(engine->useTablebasesInSearch, 1);
    // OR-ing the four flags checks in one assertion that all of them are 0.
    EXPECT_EQ(engine->tellAll | engine->icsMode | engine->easyMove | engine->newBest, 0);
    EXPECT_EQ(engine->iteration, 0);
    EXPECT_EQ(engine->nodeTotal, 0);
    EXPECT_EQ(engine->rootCount, 0);
    EXPECT_EQ(engine->chosenMove, 0u);
    EXPECT_TRUE(engine->thinkingNumbers.IsEmpty());
    EXPECT_TRUE(engine->thinkingPrefix.IsEmpty());
    EXPECT_TRUE(engine->pvText.IsEmpty());
    EXPECT_TRUE(engine->tellCommand.IsEmpty());
    EXPECT_TRUE(engine->afterMoveLine.IsEmpty());
    for (int i = 0; i < MaxMoves; ++i)
        ASSERT_EQ(engine->rootMoves[i], 0u);
    for (int i = 0; i < MaxSearchPly; ++i)
        ASSERT_EQ(engine->pvLine[i], 0u);
    // The search copy holds the game position with its history.
    EXPECT_TRUE(SamePosition(engine->searchPos, *position));
    EXPECT_TRUE(VerifyPosition(engine->searchPos));
    EXPECT_EQ(engine->searchPos.useTablebases, 1);
    EXPECT_EQ(engine->searchPos.rootDepth, 0);
    EXPECT_EQ(engine->searchPos.nodes, 0u);
    EXPECT_EQ(engine->searchPos.bestMove, 0u);
}

TEST_F(EngineTest, OnOffSettingsAreOnlyOnForExactlyOn)
{
    // Only the exact lowercase value on turns a setting on: On, off and ON all give 0, while on
    // gives 1. tell_command keeps the text after the equals sign, space included.
    const auto engine = Build("use_hints=On\nshow_detailed_thinking=off\noptimize_time=ON\ntell_command=tellics say\n");
    EXPECT_EQ(engine->useHints, 0);
    EXPECT_EQ(engine->detailedThinking, 0);
    EXPECT_EQ(engine->optimizeTime, 0);
    EXPECT_EQ(engine->tellCommand, "tellics say");
    // An empty value gives an empty tell command.
    const auto empty = Build("tell_command=\nuse_hints=on\n");
    EXPECT_TRUE(empty->tellCommand.IsEmpty());
    EXPECT_EQ(empty->useHints, 1);
}

TEST_F(EngineTest, HintListsCarryTheKeysOfTheirPositions)
{
    struct Hint {
        const char* line;
        CMove move;
    };
    // Every hint that names its position; those given by a key alone cannot be placed.
    const Hint preferred[] = {
        {"", 5835}, {"d2d4 g7g6", 5770}, {"d2d4 e7e6", 5770}, {"d2d4 d7d6", 5770}, {"d2d4 c7c6", 5770},
        {"d2d4", 6387}, {"e2e4", 6452}, {"e2e4 e7e5 g1f3", 10937}, {"e2e4 e7e5 g1f3 b8c6 f1b5", 11134},
        {"e2e4 e7e5 g1f3 b8c6 f1b5 g8f6 e1g1", 42797}, {"e2e4 e7e5 g1f3 b8c6 f1b5 g8f6 e1g1 f6e4 d2d4", 10972},
        {"c2c4", 6452}, {"g1f3", 6387},
    };
    const Hint avoided[] = {{"", 5770}, {"d2d4 d7d5 c2c4 e7e5 d4e5 d5d4", 5388}};
    const CHints hints;
    // For each list the size must match and the keys must rise strictly, so they are sorted and
    // never repeat. Every expected line must also map to an entry holding the expected move, legal
    // in that position.
    const auto check = [](const CArray<CHintsEntry, CHintsEntry>& list, const Hint* expected, int count) {
        ASSERT_EQ(list.GetSize(), count);
        for (int i = 1; i < list.GetSize(); ++i)
            EXPECT_LT(list[i - 1].key, list[i].key);
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(expected[i].line);
            // KeyAfter of an empty line is the key of the initial position.
            const u64 key = KeyAfter(expected[i].line);
            int found = -1;
            for (int j = 0; j < list.GetSize(); ++j) {
                if (list[j].key == key)
                    found = j;
            }
            ASSERT_GE(found, 0);
            EXPECT_EQ(list[found].move, expected[i].move);
            // The move is legal where it is stored, so playing it can never corrupt a game.
            auto p = std::make_unique<CPosition>();
            SetInitialPosition(*p);
            PlayMoves(*p, expected[i].line);
            EXPECT_TRUE(IsLegalMove(*p, list[found].move));
        }
    };
    check(hints.hintMoves, preferred, 13);
    check(hints.avoidedHints, avoided, 2);
    // The double steps leave their en-passant bits in the key.
    EXPECT_NE(KeyAfter("d2d4"), PositionFromFen("rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq - 0 1")->hashKey);

    // The move values are compared raw; the first and last are also turned into coordinates, which
    // ties the encoding to real moves.
    const CMove avoidedEverywhere[] = {6030, 6582, 5453, 5965, 7029, 6517};
    ASSERT_EQ(hints.avoidedMoves.GetSize(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(hints.avoidedMoves[i], avoidedEverywhere[i]);
    EXPECT_EQ(MoveToCoordinates(hints.avoidedMoves[0]), "g2g4");
    EXPECT_EQ(MoveToCoordinates(hints.avoidedMoves[5]), "f7f5");
}

TEST_F(EngineTest, AvoidedPairs)
{
    const CHints hints;
    // IsAvoided matches a position key together with a move: c2c4 is avoided at the start but not
    // after e2e4, and after the afterGambit line e2e3 is avoided while c2c4 is not.
    const u64 initial = KeyAfter("");
    const u64 afterGambit = KeyAfter("d2d4 d7d5 c2c4 e7e5 d4e5 d5d4");
    EXPECT_TRUE(hints.IsAvoided(initial, BuildMove(C2, C4, Pawn)));
    // d2d4 is the preferred move there, not an avoided one.
    EXPECT_FALSE(hints.IsAvoided(initial, BuildMove(D2, D4, Pawn)));
    EXPECT_TRUE(hints.IsAvoided(afterGambit, BuildMove(E2, E3, Pawn)));
    EXPECT_FALSE(hints.IsAvoided(afterGambit, BuildMove(C2, C4, Pawn)));
    EXPECT_FALSE(hints.IsAvoided(KeyAfter("e2e4"), BuildMove(C2, C4, Pawn)));
    EXPECT_FALSE(hints.IsAvoided(0, 0));
}

}  // namespace
