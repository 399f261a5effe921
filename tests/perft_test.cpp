/*
 * Walks each listed FEN to its depth, compares the node count with the expected one, and then
 * checks that the position still verifies.
 */
#include <gtest/gtest.h>

#include "core/verify.h"
#include "tests/support/fixtures.h"
#include "tests/support/perft.h"

namespace {

TEST(Perft, PublishedCounts)
{
    for (const PerftCase& c : PerftCases) {
        auto position = PositionFromFen(c.fen);
        EXPECT_EQ(Perft(*position, c.depth), c.nodes) << c.fen << " depth " << c.depth;
        EXPECT_TRUE(VerifyPosition(*position)) << c.fen;
    }
}

}  // namespace
