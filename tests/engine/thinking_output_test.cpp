#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "core/board/makemove.h"
#include "core/board/move_text.h"
#include "core/board/verify.h"
#include "core/engine/root_moves.h"
#include "core/engine/thinking_output.h"
#include "core/search/trans_table.h"
#include "platform/random.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/fixtures.h"
#include "tests/support/perft.h"

namespace {

class ThinkingOutputTest : public EngineFixture {
protected:
    // Stores the moves in the table along the line that starts at the game position, as the search
    // would: the key of each position with the move played there.
    void StoreLine(const char* moves)
    {
        auto p = std::make_unique<CPosition>(*position);
        std::istringstream words(moves);
        for (std::string word; words >> word;) {
            const CMove m = LegalMove(*p, word.c_str());
            ASSERT_NE(m, 0u) << word;
            TransTable.Store(p->hashKey, m, 0, 5, BoundExact, false);
            MakeMove(*p, m);
        }
    }

    std::string Pv(const char* first, i32 moveNumber = 0)
    {
        const CMove m = LegalMove(*position, first);
        EXPECT_NE(m, 0u) << first;
        if (moveNumber == 0)
            moveNumber = position->ply / 2 + 1;
        return PvText(*engine, moveNumber, m).GetString();
    }

    std::string LastVariation() const
    {
        std::string text;
        for (int i = 0; i < LastPrincipalVariation.GetSize(); ++i)
            text += (i ? " " : "") + CoordinateText(LastPrincipalVariation[i]);
        return text;
    }

    // The engine state of a finished pass at depth 7 with score 45 after 3.25 s and 123456 nodes,
    // the best move e2e4 of the initial position, which stands at move 12 of a game.
    void PreparePass(i32 alpha, i32 beta, i32 score)
    {
        position->keyHistory[22] = position->hashKey;
        position->ply = 22;
        StoreLine("e2e4 e7e5 g1f3");
        engine->iteration = 6;
        engine->score = score;
        engine->alpha = alpha;
        engine->beta = beta;
        engine->nodeTotal = 123456;
        engine->thinkStartTick = 1000;
        engine->rootMoves[0] = LegalMove(*position, "e2e4");
        engine->rootStatus[0] = RootMoveDone;
        engine->bestIndex = 0;
        engine->movesLeft = 0;
        SetClock(4250);
    }

    std::string PrintLine()
    {
        return CaptureOutput([&] { PrintThinkingLine(*engine); });
    }
};

TEST_F(ThinkingOutputTest, VariationTextNumbersTheMoves)
{
    StoreLine("e2e4 e7e5 g1f3 b8c6");
    EXPECT_EQ(Pv("e2e4", 12), "12. e4 e5 13. Nf3 Nc6");
    EXPECT_EQ(LastVariation(), "e2e4 e7e5 g1f3 b8c6");
    EXPECT_EQ(CoordinateText(engine->pvLine[3]), "b8c6");

    SetMoves("e2e4");
    EXPECT_EQ(Pv("e7e5", 12), "12. ... e5 13. Nf3 Nc6");
    EXPECT_EQ(LastVariation(), "e7e5 g1f3 b8c6");

    // The check sign is written; the game position is as before.
    SetMoves("e2e4 e7e5 g1f3 d7d6");
    const auto before = std::make_unique<CPosition>(*position);
    StoreLine("f1b5 c7c6");
    EXPECT_EQ(Pv("f1b5"), "3. Bb5+ c6");
    EXPECT_TRUE(SamePosition(*position, *before));
}

TEST_F(ThinkingOutputTest, VariationStopsAtARepetition)
{
    // The table goes round the knight cycle: the line shows it once and stops where the first
    // position comes back, instead of after the first move.
    StoreLine("g1f3 g8f6 f3g1 f6g8");
    EXPECT_EQ(Pv("g1f3"), "1. Nf3 Nf6 2. Ng1 Ng8");
    EXPECT_EQ(LastVariation(), "g1f3 g8f6 f3g1 f6g8");

    // A cycle that does not return to the game position stops where it meets itself: after the
    // double step e5 the knights' return differs by its en-passant right, so the line closes only
    // at the position after Nf3.
    SetMoves("e2e4");
    StoreLine("e7e5 g1f3 g8f6 f3g1 f6g8 g1f3 g8f6");
    EXPECT_EQ(Pv("e7e5"), "1. ... e5 2. Nf3 Nf6 3. Ng1 Ng8 4. Nf3");
}

TEST_F(ThinkingOutputTest, VariationEndsAtUnusableEntries)
{
    SetMoves("e2e4 e7e5");
    const CMove bishop = LegalMove(*position, "f1b5");
    auto after = std::make_unique<CPosition>(*position);
    MakeMove(*after, bishop);
    struct Case {
        const char* what;
        CMove move;
        std::int8_t depth;
    };
    const Case cases[] = {
        {"no move", 0, 3},
        {"negative depth", LegalMove(*after, "g8f6"), -1},
        {"not plausible", BuildMove(B8, C6, Bishop), 3},
        {"leaves the king attacked", BuildMove(D7, D6, Pawn), 3},  // the pawn is pinned by Bb5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TransTable.Clear();
        TransTable.Store(after->hashKey, c.move, 0, c.depth, BoundExact, false);
        EXPECT_EQ(Pv("f1b5"), "2. Bb5");
        EXPECT_EQ(LastPrincipalVariation.GetSize(), 1);
    }
    TransTable.Clear();
    EXPECT_EQ(Pv("f1b5"), "2. Bb5");
}

TEST_F(ThinkingOutputTest, VariationHoldsAtMostThirtyTwoMoves)
{
    // A long line without repetitions: random legal moves, never back to a position of the line.
    auto p = std::make_unique<CPosition>(*position);
    std::set<u64> seen = {p->hashKey};
    platform::SeedRandom(3);
    std::string line;
    for (int ply = 0; ply < 40; ++ply) {
        CMove moves[MaxMoves];
        const int count = GenerateLegalMoves(*p, moves);
        ASSERT_GT(count, 0);
        CMove chosen = 0;
        for (int tries = 0; tries < 100 && chosen == 0; ++tries) {
            const CMove m = moves[platform::Random15() % count];
            const u32 oldFlags = MakeMove(*p, m);
            const bool fresh = seen.count(p->hashKey) == 0;
            UnmakeMove(*p, m, oldFlags);
            if (fresh)
                chosen = m;
        }
        ASSERT_NE(chosen, 0u);
        line += CoordinateText(chosen) + " ";
        MakeMove(*p, chosen);
        seen.insert(p->hashKey);
    }
    StoreLine(line.c_str());
    Pv(line.substr(0, 4).c_str());
    EXPECT_EQ(LastPrincipalVariation.GetSize(), MaxPvMoves);
    EXPECT_EQ(LastVariation() + " ", line.substr(0, 5 * MaxPvMoves));
}

TEST_F(ThinkingOutputTest, ThinkingLineTexts)
{
    const std::string numbers = "7 45 325 123456";
    const std::string logged = "O: 7 45 325 123456 (-30000, 30000): 12. e4 e5 13. Nf3";
    const std::string tell = " [7] 3.25s. +0.45 12. e4 e5 13. Nf3";

    // Protocol mode: a blank, the numbers and the variation.
    BuildEngine(1, 1);
    PreparePass(-30000, 30000, 45);
    EXPECT_EQ(PrintLine(), " " + numbers + " 12. e4 e5 13. Nf3\n");
    EXPECT_EQ(LoggedLines().back(), logged);
    EXPECT_EQ(engine->thinkingNumbers, numbers.c_str());
    EXPECT_EQ(engine->thinkingPrefix, "(-30000, 30000):");
    EXPECT_EQ(engine->pvText, "12. e4 e5 13. Nf3");
    EXPECT_EQ(engine->afterMoveLine, ("tellothers" + tell).c_str());
    EXPECT_EQ(engine->lastOutputTick, 4250u);

    // Console mode: the blanks for the moves not searched, then the window too.
    BuildEngine(0, 1);
    PreparePass(-30000, 30000, 45);
    engine->movesLeft = 3;
    EXPECT_EQ(PrintLine(), "    " + numbers + " (-30000, 30000): 12. e4 e5 13. Nf3\n");
    EXPECT_EQ(LoggedLines().back(), logged);

    // Post off: nothing on the screen, the log as always.
    for (const u8 xboard : {0, 1}) {
        BuildEngine(xboard, 0);
        PreparePass(-30000, 30000, 45);
        engine->movesLeft = 3;
        EXPECT_EQ(PrintLine(), "");
        EXPECT_EQ(LoggedLines().back(), logged);
    }

    // The tell word: "computer" makes it tellall, tell_command replaces both.
    BuildEngine(1, 1);
    engine->tellAll = 1;
    PreparePass(-30000, 30000, 45);
    PrintLine();
    EXPECT_EQ(engine->afterMoveLine, ("tellall" + tell).c_str());
    BuildEngine(1, 1, "tell_command=tellics whisper\n");
    engine->tellAll = 1;
    PreparePass(-30000, 30000, 45);
    PrintLine();
    EXPECT_EQ(engine->afterMoveLine, ("tellics whisper" + tell).c_str());
}

TEST_F(ThinkingOutputTest, FailedWindowKeepsTheLastVariation)
{
    for (const u8 xboard : {0, 1}) {
        SCOPED_TRACE(int(xboard));
        BuildEngine(xboard, 1);
        PreparePass(-20, 40, 45);
        engine->pvText = "12. d4";
        engine->afterMoveLine = "tellothers [6] 1.00s. +0.20 12. d4";
        // Shown at the console with the old variation, not given to the interface.
        EXPECT_EQ(PrintLine(), xboard ? "" : " 7 45 325 123456 (-20, 40): 12. d4\n");
        EXPECT_EQ(LoggedLines().back(), "O: 7 45 325 123456 (-20, 40): 12. d4");
        EXPECT_EQ(engine->pvText, "12. d4");
        EXPECT_EQ(engine->afterMoveLine, "tellothers [6] 1.00s. +0.20 12. d4");
    }

    // Before the first variation there is none to show.
    BuildEngine(0, 1);
    PreparePass(50, 100, 45);
    EXPECT_EQ(PrintLine(), " 7 45 325 123456 (50, 100):\n");
    EXPECT_EQ(LoggedLines().back(), "O: 7 45 325 123456 (50, 100):");
    EXPECT_TRUE(engine->afterMoveLine.IsEmpty());

    // The first root move not yet done: no new variation, but the tell line is renewed.
    BuildEngine(1, 1);
    PreparePass(-30000, 30000, 45);
    engine->rootStatus[0] = RootMoveSearching;
    EXPECT_EQ(PrintLine(), " 7 45 325 123456\n");
    EXPECT_EQ(engine->afterMoveLine, "tellothers [7] 3.25s. +0.45 12. e4 e5 13. Nf3");
}

TEST_F(ThinkingOutputTest, TellLineScores)
{
    struct Case {
        i32 score;
        const char* text;
    };
    const Case cases[] = {{45, "+0.45"}, {-45, "-0.45"}, {0, "0.00"}, {-20030, "-200.30"}, {1234, "+12.34"}};
    for (const Case& c : cases) {
        BuildEngine(1, 1);
        PreparePass(-30000, 30000, c.score);
        PrintLine();
        EXPECT_EQ(engine->afterMoveLine, ("tellothers [7] 3.25s. " + std::string(c.text) + " 12. e4 e5 13. Nf3").c_str());
    }
}

}  // namespace
