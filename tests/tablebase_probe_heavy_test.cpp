// The probe on every legal position of the solver-made classes.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/scratch.h"
#include "tests/support/tablebase_files.h"
#include "tests/support/tablebase_outcome.h"
#include "tests/support/tablebase_positions.h"

namespace {

// Both sides to move, both colourings, plain and compressed: the solver's result as a score.
TEST(TablebaseProbeExhaustive, EveryPositionOfTheSolvedClasses)
{
    EnsureTablebaseTables();
    ScratchDirectory scratch;
    for (CTableSpelling spelling : {CTableSpelling::Plain, CTableSpelling::DotEmd}) {
        const bool plain = spelling == CTableSpelling::Plain;
        SCOPED_TRACE(plain ? "plain" : "compressed");
        const std::string directory = scratch.Path(plain ? "plain" : "emd");
        WriteSolvedClasses(directory, spelling);
        ASSERT_EQ(RegisterAndLayOut(directory), 3);
        for (int id : SolvedClassIds)
            for (bool reversed : {false, true}) {
                const CSolvedProbeTally tally = ProbeSolvedPositions(id, reversed, 1);
                EXPECT_EQ(tally.wrong, 0) << tally.firstWrong;
                EXPECT_GT(tally.positions, 300000);
            }
    }
    ForgetTablebases();
}

}  // namespace
