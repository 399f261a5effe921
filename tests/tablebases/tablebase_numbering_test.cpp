#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/tablebase_positions.h"

namespace {

class TablebaseNumbering : public testing::TestWithParam<int> {
protected:
    void SetUp() override { EnsureTablebaseTables(); }
};

std::string ClassName(const testing::TestParamInfo<int>& info) { return TablebaseClassRows[info.param].name; }

// The largest index of the legal positions on the table's last king pair, plus one, is the length of
// the table file: the trailing entries of a file are never illegal ones.
TEST_P(TablebaseNumbering, LargestIndexEndsTheFile)
{
    const int id = GetParam();
    const TablebaseDescriptor& descriptor = TablebaseDescriptors[id];
    for (int side = 0; side < 2; ++side)
        EXPECT_EQ(NumberedLength(id, side), descriptor.expectedLength[side]) << descriptor.name << " side " << side;
}

// Every image of a position under the folded symmetries and the colour reversal gives its index;
// one position in `Stride` of each side, on a few king pairs.
TEST_P(TablebaseNumbering, ImagesShareTheIndex)
{
    constexpr long Stride = 97;
    const int id = GetParam();
    const bool pawns = ClassRecipeOf(id).hasPawns;
    const int kingPairs[][2] = {{A1, C3}, {B1, D1}, {pawns ? D8 : D4, H8}, {C2, F5}, {D1, A8}};
    for (int side = 0; side < 2; ++side)
        for (const auto& kings : kingPairs) {
            long visited = 0;
            int mismatches = 0;
            ForEachClassPosition(id, side, side == 0 ? kings[0] : kings[1], side == 0 ? kings[1] : kings[0],
                                 [&](const CClassBoards& boards, int enPassant) {
                                     if (visited++ % Stride != 0 && enPassant < 0)
                                         return;
                                     const std::string mismatch = ImageMismatch(id, side, boards, enPassant);
                                     if (!mismatch.empty() && ++mismatches <= 3)
                                         ADD_FAILURE() << mismatch;
                                 });
        }
}

INSTANTIATE_TEST_SUITE_P(UpToFivePieces, TablebaseNumbering, testing::Range(1, FirstSixPieceClass), ClassName);

}  // namespace
