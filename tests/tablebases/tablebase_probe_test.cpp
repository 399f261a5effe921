// The probe: a position to its tablebase score, through the material class, the table side, the
// two board views, the en-passant square and the block cache.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/tablebases/block_cache.h"
#include "core/tablebases/descriptors.h"
#include "core/tablebases/material_tree.h"
#include "core/tablebases/registry.h"
#include "core/tablebases/tablebase_probe.h"
#include "tests/support/fixtures.h"
#include "tests/support/scratch.h"
#include "tests/support/tablebase_files.h"
#include "tests/support/tablebase_outcome.h"
#include "tests/support/tablebase_positions.h"

namespace {

constexpr int Krk = SolverKrk;
constexpr int Kpkp = 6;
constexpr int Knkn = 8;
constexpr int Krkn = 13;
constexpr i32 Untouched = 12345;

class TablebaseProbe : public TablebaseFilesTest {};

// Every 17th legal position of the solved classes, both sides to move and both colourings, plain and
// compressed (the heavy tests probe them all).
TEST_F(TablebaseProbe, SolvedClassesSampled)
{
    ExpectSolvedClassesProbed(scratch.Path(""), 17);
}

// Scores of won, lost and drawn positions as numbers, and the ways of not having an answer.
TEST_F(TablebaseProbe, ScoresAndMissingAnswers)
{
    const std::string directory = scratch.Path("tb");
    std::filesystem::create_directories(directory);
    // krk with one legal position's entry broken.
    auto broken = PositionFromFen("8/8/8/8/8/2k5/8/R3K3 w - -");
    std::vector<u8> table = SolvedTable(Krk, 0);
    table[CalculatorIndex(Krk, 0, *broken, false, -1)] = 127;
    WriteTableFile(directory + "/krk.nbw", table);
    WriteTableFile(directory + "/krk.nbb", SolvedTable(Krk, 1));
    WriteSolvedTables(directory, SolverKpk, CTableSpelling::Plain);
    ASSERT_EQ(RegisterAndLayOut(directory), 3);

    const struct {
        const char* fen;
        bool found;
        i32 score;
    } cases[] = {
        {"R6k/8/6K1/8/8/8/8/8 b - -", true, -20032},         // mated: the quickest loss
        {"7k/8/6K1/8/8/8/8/R7 w - -", true, 20030},          // Ra8 mates: the largest win
        {"7k/8/5K2/8/8/8/8/R7 w - -", true, 20028},          // Kg6 first: mate in two
        {"8/8/8/4k3/8/8/4P3/4K3 b - -", true, 0},            // kpk, the defender's king in front
        {"8/8/8/8/8/2k5/8/R3K3 w - -", false, 0},            // the broken entry
        {"8/8/8/8/8/2k5/8/R3K3 b - -", true, -20004},        // side 1: lost in 14 moves
        {"7k/8/8/8/8/8/8/1Q2K3 w - -", false, 0},             // kqk: not registered
        {"7k/8/8/8/8/8/8/RN2K3 w - -", false, 0},           // krnk: not registered
        {"7k/8/8/8/8/8/PPP5/RN2K3 w - -", false, 0},        // five pieces besides the kings
        {"2bbk3/8/8/8/8/8/8/R1RRK3 w - -", false, 0},        // seven pieces
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        auto p = PositionFromFen(c.fen);
        i32 score = Untouched;
        EXPECT_EQ(ProbeTablebase(*p, score), c.found);
        if (c.found) {
            EXPECT_EQ(score, SolvedScore(SolvedPositionByte(*p)));
        }
        EXPECT_EQ(score, c.found ? c.score : Untouched);
    }
}

// Castling rights belong to no table: they never change what a probe reads.
TEST_F(TablebaseProbe, CastlingRightsChangeNothing)
{
    const std::string directory = scratch.Path("tb");
    WriteSolvedClasses(directory, CTableSpelling::Plain);
    ASSERT_EQ(RegisterAndLayOut(directory), 3);
    const struct {
        const char* with;
        const char* without;
    } cases[] = {
        {"8/8/8/8/8/3k4/8/4K2R w K -", "8/8/8/8/8/3k4/8/4K2R w - -"},
        {"8/8/8/8/8/3k4/8/4K2R b K -", "8/8/8/8/8/3k4/8/4K2R b - -"},
        {"r3k3/8/8/8/8/8/8/3K4 w q -", "r3k3/8/8/8/8/8/8/3K4 w - -"},
        {"r3k3/8/8/8/8/8/8/3K4 b q -", "r3k3/8/8/8/8/8/8/3K4 b - -"},
        {"4k2r/8/8/8/8/8/8/4K3 w k -", "4k2r/8/8/8/8/8/8/4K3 w - -"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.with);
        auto with = PositionFromFen(c.with);
        auto without = PositionFromFen(c.without);
        ASSERT_NE(with->flags & FlagCastlingMask, 0u);
        i32 scoreWith = Untouched;
        i32 scoreWithout = Untouched;
        ASSERT_TRUE(ProbeTablebase(*with, scoreWith));
        ASSERT_TRUE(ProbeTablebase(*without, scoreWithout));
        EXPECT_EQ(scoreWith, scoreWithout);
        EXPECT_EQ(scoreWith, SolvedScore(SolvedPositionByte(*without)));
    }
}

// The score of a synthetic entry.
i32 SyntheticScore(u32 index)
{
    const i32 value = TableByteValue(static_cast<i8>(SyntheticTableByte(index)));
    return value > 0 ? 2 * value - 45502 : 2 * value + 45500;
}

// The en-passant square reaches the calculator only when a pawn of the side to move can take.
TEST_F(TablebaseProbe, EnPassantOnlyWhenThePawnCanTake)
{
    const std::string directory = scratch.Path("tb");
    std::filesystem::create_directories(directory);
    WriteSyntheticTable(directory + "/kpkp.nbw", TablebaseDescriptors[Kpkp].expectedLength[0]);
    WriteSyntheticTable(directory + "/kpkp.nbb", TablebaseDescriptors[Kpkp].expectedLength[1]);
    ASSERT_EQ(RegisterAndLayOut(directory), 4);

    // kpkp is found with the colours reversed: Black is the first-named side, so White to move
    // reads the table of side 1.
    const struct {
        const char* fen;
        int side;
        int square;  // the en-passant square the calculator must get
    } cases[] = {
        {"4k3/8/8/3Pp3/8/8/8/4K3 w - e6", 1, E6},  // e7-e5 beside d5
        {"4k3/8/8/4pP2/8/8/8/4K3 w - e6", 1, E6},  // beside f5
        {"4k3/8/8/8/3pP3/8/8/4K3 b - e3", 0, E3},  // e2-e4 beside d4
        {"4k3/8/8/8/4Pp2/8/8/4K3 b - e3", 0, E3},
        {"4k3/8/8/4p3/8/8/2P5/4K3 w - e6", 1, -1},  // no white pawn beside e5
        {"4k3/8/8/2P1p3/8/8/8/4K3 w - e6", 1, -1},  // a file apart
        {"4k3/8/8/8/4P3/1p6/8/4K3 b - e3", 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        auto p = PositionFromFen(c.fen);
        ASSERT_NE(p->flags & FlagEnPassant, 0u);
        ASSERT_EQ(LookupMaterialKey(*p), -Kpkp);
        const u32 index = CalculatorIndex(Kpkp, c.side, *p, true, c.square);
        i32 score = Untouched;
        ASSERT_TRUE(ProbeTablebase(*p, score));
        EXPECT_EQ(score, SyntheticScore(index));

        // The same position without the flag.
        std::string plainFen = c.fen;
        plainFen.replace(plainFen.size() - 2, 2, "-");
        auto plain = PositionFromFen(plainFen);
        const u32 plainIndex = CalculatorIndex(Kpkp, c.side, *plain, true, -1);
        i32 plainScore = Untouched;
        ASSERT_TRUE(ProbeTablebase(*plain, plainScore));
        EXPECT_EQ(plainScore, SyntheticScore(plainIndex));
        if (c.square >= 0) {
            // The capture is numbered apart, and its entry holds another value here.
            EXPECT_NE(index, plainIndex);
            EXPECT_NE(score, plainScore);
        } else {
            EXPECT_EQ(score, plainScore);
        }
    }
}

// The class side read and the board that stands for each side, with the colours as they are and
// exchanged, and a symmetric class's one file.
TEST_F(TablebaseProbe, ClassSideAndColours)
{
    const std::string directory = scratch.Path("tb");
    std::filesystem::create_directories(directory);
    // krkn with the first-named side to move only; knkn has one file for both sides to move.
    WriteSyntheticTable(directory + "/krkn.nbw", TablebaseDescriptors[Krkn].expectedLength[0]);
    WriteSyntheticTable(directory + "/knkn.nbw", TablebaseDescriptors[Knkn].expectedLength[0]);
    ASSERT_EQ(RegisterAndLayOut(directory), 4);

    const struct {
        const char* fen;
        i32 classValue;
        int side;  // -1: the side's table is not registered
    } cases[] = {
        {"4k2n/8/8/8/8/8/8/R3K3 w - -", Krkn, 0},
        {"4k2n/8/8/8/8/8/8/R3K3 b - -", Krkn, -1},
        {"4k2r/8/8/8/8/8/8/N3K3 b - -", -Krkn, 0},  // Black's rook: the first board is Black's
        {"4k2r/8/8/8/8/8/8/N3K3 w - -", -Krkn, -1},
        {"4k2n/8/8/8/8/8/8/N3K3 w - -", Knkn, 0},
        {"4k2n/8/8/8/8/8/8/N3K3 b - -", Knkn, 1},   // side 1's calculator, the side 0 file
        {"1n2k3/8/8/8/8/8/8/5NK1 b - -", Knkn, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        auto p = PositionFromFen(c.fen);
        ASSERT_EQ(LookupMaterialKey(*p), c.classValue);
        const int id = c.classValue > 0 ? c.classValue : -c.classValue;
        i32 score = Untouched;
        const bool found = ProbeTablebase(*p, score);
        EXPECT_EQ(found, c.side >= 0);
        if (c.side < 0) {
            EXPECT_EQ(score, Untouched);
            continue;
        }
        const u32 index = CalculatorIndex(id, c.side, *p, c.classValue < 0, -1);
        EXPECT_EQ(score, SyntheticScore(index));
        // The other side's calculator numbers the position elsewhere: the side choice matters.
        EXPECT_NE(CalculatorIndex(id, 1 - c.side, *p, c.classValue < 0, -1), index);
    }
}

}  // namespace
