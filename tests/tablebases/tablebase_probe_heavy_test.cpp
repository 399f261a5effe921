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
    ExpectSolvedClassesProbed(scratch.Path(""), 1);
    ForgetTablebases();
}

}  // namespace
