#include <gtest/gtest.h>

#include "tests/support/search_signature.h"

namespace {

// The benchmark's own depths: the node counts add up to the benchmark's total.
TEST(SearchHeavy, BenchmarkSignature)
{
    CheckSearchSignature("bench");
}

}  // namespace
