// The tablebases inside the search: the stage of a node (where it probes, the mates and stalemates
// it scores itself), the removal of illegal moves, and searches with and without the tables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/board/attacks.h"
#include "core/board/makemove.h"
#include "core/board/movegen.h"
#include "core/board/position_text.h"
#include "core/search/search.h"
#include "core/search/tablebase_use.h"
#include "core/tablebases/block_cache.h"
#include "core/tablebases/tablebase_limit.h"
#include "tests/support/fixtures.h"
#include "tests/support/perft.h"
#include "tests/support/scratch.h"
#include "tests/support/search_runner.h"
#include "tests/support/tablebase_files.h"
#include "tests/support/tablebase_outcome.h"
#include "tests/support/tablebase_positions.h"

namespace {

class TablebaseSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(UseSolvedTablebases(scratch.Path("tb")), 3);
    }
    void TearDown() override { StopUsingTablebases(); }

    ScratchDirectory scratch;
};

// A search position from the FEN and the moves played from it, allowed to probe.
std::unique_ptr<CSearchPosition> SearchPositionFrom(const char* fen, const char* moves)
{
    auto p = PositionFromFen(fen);
    if (*moves)
        PlayMoves(*p, moves);
    auto s = std::make_unique<CSearchPosition>();
    SetEmptyPosition(*s);
    CopyPosition(*s, *p);
    s->nodes = 0;
    s->rootDepth = 1;
    s->useTablebases = 1;
    return s;
}

TEST_F(TablebaseSearchTest, WhereTheStageAnswers)
{
    constexpr i32 Probed = 1;  // the score is the solver's
    const struct {
        const char* fen;
        const char* moves;
        i32 ply;
        i32 depth;
        bool found;
        i32 score;  // Probed, or the score itself
        bool reads; // the stage reads the tables
    } cases[] = {
        // Plies 0 and 1 probe at any depth.
        {"8/8/8/3k4/8/8/8/R3K3 w - - 0 1", "", 0, 0, true, Probed, true},
        {"8/8/8/3k4/8/8/8/R3K3 b - - 0 1", "", 1, -3, true, Probed, true},
        {"8/8/8/3k4/8/8/8/R3K3 w - - 0 1", "", 2, 20, false, 0, false},
        // Deeper only right after a capture or a promotion, with 11 plies or more left.
        {"4k3/8/8/8/8/8/8/R2nK3 w - - 0 1", "a1d1", 2, 11, true, Probed, true},
        {"4k3/8/8/8/8/8/8/R2nK3 w - - 0 1", "a1d1", 7, 30, true, Probed, true},
        {"4k3/8/8/8/8/8/8/R2nK3 w - - 0 1", "a1d1", 2, 10, false, 0, false},
        {"4k3/8/8/8/8/8/8/R2nK3 w - - 0 1", "a1d1 e8f7", 2, 11, false, 0, false},
        {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e7e8q", 3, 11, true, Probed, true},
        {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e7e8n", 3, 12, true, Probed, true},
        {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e7e8q", 3, 10, false, 0, false},
        // Mate and stalemate are scored by the ply, without a probe.
        {"R6k/8/6K1/8/8/8/8/8 b - - 0 1", "", 1, 0, true, 1 - 20032, false},
        {"k7/8/1K6/8/8/8/8/3R4 w - - 0 1", "d1d8", 0, 0, true, 0 - 20032, false},
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "", 0, 5, true, 0, false},
        {"k7/2Q5/8/1K6/8/8/8/8 b - - 0 1", "", 1, 0, true, 0, false},
        // Four pieces: more than the tables hold.
        {"4k3/8/8/8/8/8/8/R2nK3 w - - 0 1", "", 0, 0, false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.moves + " ply " + std::to_string(c.ply) + " depth " +
                     std::to_string(c.depth));
        auto s = SearchPositionFrom(c.fen, c.moves);
        ResetTablebaseCache();
        CBlockLoadCounter loads;
        const CTablebaseStageResult result = TablebaseStage(*s, c.depth, c.ply, InCheck(*s));
        EXPECT_EQ(result.found, c.found);
        if (c.found) {
            EXPECT_EQ(result.score, c.score == Probed ? SolvedScore(SolvedPositionByte(*s)) : c.score);
        }
        EXPECT_EQ(loads.Total() > 0, c.reads);
    }
}

// The side to move can take the king; the search never lets such a node reach the stage, but
// the stage still answers it first.
TEST_F(TablebaseSearchTest, KingEnPriseScoresTheMate)
{
    auto s = SearchPositionFrom("R6k/8/6K1/8/8/8/8/8 b - - 0 1", "");
    s->whiteToMove = 1;
    s->hashKey ^= ZobristSideKey;
    ASSERT_TRUE(OpponentInCheck(*s));
    const CTablebaseStageResult result = TablebaseStage(*s, 0, 1, InCheck(*s));
    EXPECT_TRUE(result.found);
    EXPECT_EQ(result.score, 20032 - 1);
}

// Nothing answers when the search may not probe, when no tables were found, or when the probe
// fails (the node is then searched as usual).
TEST_F(TablebaseSearchTest, NoAnswer)
{
    auto s = SearchPositionFrom("8/8/8/3k4/8/8/8/R3K3 w - - 0 1", "");
    s->useTablebases = 0;
    EXPECT_FALSE(TablebaseStage(*s, 0, 0, false).found);
    s->useTablebases = 1;
    MaxTablebasePieces = 0;
    EXPECT_FALSE(TablebaseStage(*s, 0, 0, false).found);
    // Four pieces allowed, but krkn is not registered.
    MaxTablebasePieces = 5;
    auto four = SearchPositionFrom("4k3/8/8/8/8/8/8/R2nK3 w - - 0 1", "");
    EXPECT_FALSE(TablebaseStage(*four, 0, 0, false).found);
    // A mate is still scored where the probe would fail.
    auto mated = SearchPositionFrom("R6k/6pp/8/6K1/8/8/8/8 b - - 0 1", "");
    const CTablebaseStageResult result = TablebaseStage(*mated, 0, 1, InCheck(*mated));
    EXPECT_TRUE(result.found);
    EXPECT_EQ(result.score, 1 - 20032);
}

// The legal moves stay in their order; every move tried counts a node.
TEST_F(TablebaseSearchTest, RemoveIllegalMoves)
{
    const char* fens[] = {
        "4k3/8/8/8/1b6/8/3P4/4K3 w - - 0 1",       // the pawn is pinned
        "4k3/8/8/8/8/8/3r4/4K3 w - - 0 1",         // the king may not step next to the rook
        "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
        "4k3/8/8/3pP3/8/8/8/4K2q w - d6 0 1",      // en passant exposes nothing; the queen checks
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        auto s = SearchPositionFrom(fen, "");
        const i32 ply = 4;
        CMove* list = s->MoveStack[ply];
        i32 count;
        if (InCheck(*s)) {
            count = static_cast<i32>(GenerateEvasions(*s, list));
        } else {
            count = static_cast<i32>(GenerateCaptures(*s, list));
            count += static_cast<i32>(GenerateQuiet(*s, list + count));
        }
        const i32 generated = count;
        std::vector<CMove> legal;
        for (i32 i = 0; i < count; ++i) {
            const u32 oldFlags = MakeMove(*s, list[i]);
            if (!OpponentInCheck(*s))
                legal.push_back(list[i]);
            UnmakeMove(*s, list[i], oldFlags);
        }
        RemoveIllegalMoves(*s, count, ply);
        EXPECT_EQ(std::vector<CMove>(list, list + count), legal);
        EXPECT_EQ(s->nodes, static_cast<u32>(generated));
    }
}

// Up to `count` positions of the class side whose result comes in `wantedMoves` moves, every other
// one with the colours exchanged.
std::vector<std::unique_ptr<CPosition>> QuickResults(int id, int side, int wantedMoves, int count)
{
    std::vector<std::unique_ptr<CPosition>> found;
    for (int x = 0; x < 64; x += 5)
        for (int wk = 0; wk < 64; wk += 3)
            for (int bk = 0; bk < 64; ++bk) {
                if (static_cast<int>(found.size()) == count)
                    return found;
                const i8 b = SolvedByte(id, side, wk, bk, x);
                if (b == 127 || b == 0 || SolvedMoves(b) != wantedMoves)
                    continue;
                found.push_back(SolvedClassPosition(id, side, wk, bk, x, found.size() % 2 == 1));
                break;
            }
    return found;
}

// The outcome of the move searched, by the solver.
i8 ByteAfter(CPosition& p, CMove move)
{
    const u32 oldFlags = MakeMove(p, move);
    const i8 b = SolvedPositionByte(p);
    UnmakeMove(p, move, oldFlags);
    return b;
}

// With and without the tables the search reaches the same outcome: the shortest mate for the
// winner, the longest resistance for the loser, the draw for a draw; the scores agree in sign and
// in being mate scores.
TEST_F(TablebaseSearchTest, SameOutcomeWithAndWithoutTables)
{
    EnsureSearchTables(BenchTableMegabytes);
    std::vector<std::unique_ptr<CPosition>> positions;
    for (int id : {SolverKrk, SolverKqk}) {
        for (int n : {1, 2, 3})
            for (auto& p : QuickResults(id, 0, n, 4))
                positions.push_back(std::move(p));
        for (int n : {1, 2})
            for (auto& p : QuickResults(id, 1, n, 4))
                positions.push_back(std::move(p));
    }
    // Draws: the lone piece is lost at once.
    for (const char* fen : {"8/8/8/8/8/3k4/3R4/7K b - - 0 1", "8/8/8/8/3k4/4P3/8/K7 b - - 0 1",
                            "7K/8/8/8/8/8/1kq5/8 w - - 0 1"})
        positions.push_back(PositionFromFen(fen));
    ASSERT_EQ(positions.size(), 43u);

    for (auto& p : positions) {
        SCOPED_TRACE(PositionToSetboard(*p).GetString());
        const i8 byte = SolvedPositionByte(*p);
        ASSERT_NE(byte, 127);
        // A mate in n moves takes 2n - 1 plies; the loser's longest resistance one more.
        const int depth = byte == 0 ? 3 : byte > 0 ? 2 * SolvedMoves(byte) - 1 : 2 * SolvedMoves(byte) + 1;

        MaxTablebasePieces = 3;
        const CFixedSearchResult with = SearchFixedDepth(*p, depth);
        MaxTablebasePieces = 0;
        const CFixedSearchResult without = SearchFixedDepth(*p, depth);

        ASSERT_NE(with.bestMove, 0u);
        ASSERT_NE(without.bestMove, 0u);
        const i8 afterWith = ByteAfter(*p, with.bestMove);
        const i8 afterWithout = ByteAfter(*p, without.bestMove);
        // The result after the move is the root's, one move nearer to the mate for the winner.
        const int n = SolvedMoves(byte);
        if (byte > 0) {
            EXPECT_LT(afterWith, 0);
            EXPECT_EQ(SolvedMoves(afterWith), n - 1);
        } else if (byte < 0) {
            EXPECT_GT(afterWith, 0);
            EXPECT_EQ(SolvedMoves(afterWith), n);
        } else {
            EXPECT_EQ(afterWith, 0);
        }
        EXPECT_EQ(afterWithout, afterWith);
        EXPECT_EQ(with.score > 0, without.score > 0);
        EXPECT_EQ(with.score < 0, without.score < 0);
        EXPECT_EQ(std::abs(with.score) >= MateBound, std::abs(without.score) >= MateBound);
        EXPECT_EQ(std::abs(with.score) >= MateBound, byte != 0);
    }
}

}  // namespace
