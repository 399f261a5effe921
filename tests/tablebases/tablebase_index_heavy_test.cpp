// Exhaustive checks of the tablebase numbering: millions of positions per class side.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/tablebase_positions.h"

namespace {

class ExhaustiveNumbering : public testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
#ifndef __OPTIMIZE__
        GTEST_SKIP() << "exhaustive numbering runs in optimised builds only";
#endif
        EnsureTablebaseTables();
    }
};

std::string ClassName(const testing::TestParamInfo<int>& info) { return TablebaseClassRows[info.param].name; }

// The six-piece tables: the largest index on the last king pair ends the file.
TEST_P(ExhaustiveNumbering, LargestIndexEndsTheFile)
{
    const int id = GetParam();
    const TablebaseDescriptor& descriptor = TablebaseDescriptors[id];
    for (int side = 0; side < 2; ++side)
        EXPECT_EQ(NumberedLength(id, side), descriptor.expectedLength[side]) << descriptor.name << " side " << side;
}

INSTANTIATE_TEST_SUITE_P(SixPieces, ExhaustiveNumbering, testing::Range(FirstSixPieceClass, TablebaseClassCount),
                         ClassName);

class CanonicalPositions : public ExhaustiveNumbering {};

// Over every position whose kings stand as the side's table numbers them (like pieces in rising
// order, en passant included), no two positions share an index and none reaches the file's length;
// each image of a position under the folded symmetries and the colour reversal gives its index.
TEST_P(CanonicalPositions, IndicesAreUniqueAndShared)
{
    const int id = GetParam();
    const TablebaseDescriptor& descriptor = TablebaseDescriptors[id];
    const bool pawns = ClassRecipeOf(id).hasPawns;
    for (int side = 0; side < 2; ++side) {
        const u32 length = descriptor.expectedLength[side];
        const TablebaseIndexFunction calculator = descriptor.indexFunction[side];
        std::vector<bool> taken(length);
        long positions = 0;
        int failures = 0;
        for (int moverKing = 0; moverKing < 64; ++moverKing)
            for (int waitingKing = 0; waitingKing < 64; ++waitingKing) {
                const i16 pair = pawns ? KingPairIndex[moverKing][waitingKing]
                                       : KingPairIndexPawnless[moverKing][waitingKing];
                if (pair == NoKingPair)
                    continue;
                ForEachClassPosition(
                    id, side, side == 0 ? moverKing : waitingKing, side == 0 ? waitingKing : moverKing,
                    [&](const CClassBoards& boards, int enPassant) {
                        ++positions;
                        const u32 index = calculator(boards.first, boards.second, enPassant, 0);
                        std::string fault;
                        if (index >= length)
                            fault = "index " + std::to_string(index) + " beyond the file";
                        else if (taken[index])
                            fault = "index " + std::to_string(index) + " given twice";
                        else {
                            taken[index] = true;
                            fault = ImageMismatch(id, side, boards, enPassant);
                        }
                        if (!fault.empty() && ++failures <= 5)
                            ADD_FAILURE() << descriptor.name << " side " << side << " kings " << moverKing << " "
                                          << waitingKing << " ep " << enPassant << ": " << fault;
                    });
            }
        EXPECT_EQ(failures, 0) << descriptor.name << " side " << side;
        EXPECT_GT(positions, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(ThreeAndFourPieces, CanonicalPositions, testing::Range(1, FirstFivePieceClass), ClassName);

}  // namespace
