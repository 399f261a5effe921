/*
 * Runs Perft on fixed positions and compares the leaf count at the given depth with a known total,
 * so a missing, extra or illegal move, or a faulty make/unmake, shows up as a count mismatch.
 * After each run, VerifyPosition catches any field that the walk left out of step.
 */
#include <gtest/gtest.h>

#include "core/board/verify.h"
#include "tests/support/fixtures.h"
#include "tests/support/perft.h"

namespace {

// One row: a FEN without move counters, the depth to search and the expected leaf count at that
// depth.
struct PerftCase {
    const char* fen;
    int depth;
    u64 nodes;
};

const PerftCase PerftCases[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 5, 4865609},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 4, 4085603},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 6, 11030083},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", 4, 422333},
    {"r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ -", 4, 422333},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -", 4, 2103487},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -", 4, 3894594},
    {"R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - -", 1, 218},
};

TEST(Perft, PublishedCounts)
{
    for (const PerftCase& c : PerftCases) {
        auto position = PositionFromFen(c.fen);
        // At depth 1 the count is just the number of legal moves, 218 in the last row.
        EXPECT_EQ(Perft(*position, c.depth), c.nodes) << c.fen << " depth " << c.depth;
        EXPECT_TRUE(VerifyPosition(*position)) << c.fen;
    }
}

}  // namespace
