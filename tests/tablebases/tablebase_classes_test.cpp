#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/tablebases/material_tree.h"
#include "tests/support/fixtures.h"
#include "tests/support/tablebase_positions.h"

namespace {

int PieceCount(const char* name) { return static_cast<int>(std::strlen(name)); }

TEST(TablebaseClasses, DescriptorTable)
{
    const TablebaseDescriptor& placeholder = TablebaseDescriptors[0];
    EXPECT_STREQ(placeholder.name, "kk");
    EXPECT_EQ(placeholder.flags, TablebaseSymmetric);
    EXPECT_EQ(placeholder.indexFunction[0], nullptr);
    EXPECT_EQ(placeholder.indexFunction[1], nullptr);

    int pawnClasses = 0;
    for (int id = 1; id < TablebaseClassCount; ++id) {
        const TablebaseDescriptor& d = TablebaseDescriptors[id];
        SCOPED_TRACE(d.name);
        EXPECT_EQ(d.id, id);
        EXPECT_STREQ(d.name, TablebaseClassRows[id].name);
        const int pieces = PieceCount(d.name);
        EXPECT_EQ(pieces, id < FirstFourPieceClass   ? 3
                          : id < FirstFivePieceClass ? 4
                          : id < FirstSixPieceClass  ? 5
                                                     : 6);
        EXPECT_NE(d.indexFunction[0], nullptr);
        EXPECT_NE(d.indexFunction[1], nullptr);
        EXPECT_NE(d.expectedLength[0], 0u);
        EXPECT_NE(d.expectedLength[1], 0u);
        if (d.flags & TablebaseSymmetric) {
            // One file for both sides: the sides hold the same pieces.
            const std::string name = d.name;
            const std::size_t second = name.find('k', 1);
            EXPECT_EQ(name.substr(0, second), name.substr(second));
            EXPECT_EQ(d.expectedLength[0], d.expectedLength[1]);
        }
        EXPECT_EQ((d.flags & TablebaseWideValues) != 0, id == 151 || id == 152 || id == 153 || id == 162);
        pawnClasses += ClassRecipeOf(id).hasPawns ? 1 : 0;
    }
    EXPECT_EQ(pawnClasses, 61);
    EXPECT_STREQ(TablebaseDescriptors[36].name, "kppkp");
    EXPECT_STREQ(TablebaseDescriptors[178].name, "kqqkqq");
    EXPECT_EQ(TablebaseDescriptors[36].expectedLength[1], 89391280u);
}

TEST(TablebaseClasses, RecipesFollowTheName)
{
    const ClassRecipe kbbnk = ClassRecipeOf(119);
    EXPECT_EQ(kbbnk.sides[0].groupCount, 2);
    EXPECT_EQ(kbbnk.sides[0].groups[0].type, Bishop);
    EXPECT_EQ(kbbnk.sides[0].groups[0].size, 2);
    EXPECT_EQ(kbbnk.sides[0].groups[1].type, Knight);
    EXPECT_EQ(kbbnk.sides[1].pieceCount, 0);
    const ClassRecipe kqpkp = ClassRecipeOf(86);
    EXPECT_TRUE(kqpkp.hasPawns);
    EXPECT_EQ(kqpkp.sides[0].pawnCount, 1);
    EXPECT_EQ(kqpkp.sides[1].groups[0].type, Pawn);
    EXPECT_FALSE(ClassRecipeOf(146).hasPawns);
}

TEST(TablebaseClasses, MaterialTree)
{
    EnsureTables();
    BuildMaterialTree();
    for (int id = 1; id < TablebaseClassCount; ++id)
        ASSERT_TRUE(EnterMaterialKey(TablebaseDescriptors[id])) << TablebaseDescriptors[id].name;
    // Entering a class again changes nothing.
    ASSERT_TRUE(EnterMaterialKey(TablebaseDescriptors[13]));

    const struct {
        const char* fen;
        i32 value;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/R3K3 w - -", 4},           // krk
        {"4k3/8/8/8/8/8/8/r3K3 w - -", -4},          // krk, Black the rook's side
        {"4k2n/8/8/8/8/8/8/R3K3 w - -", 13},         // krkn
        {"4k2r/8/8/8/8/8/8/N3K3 w - -", -13},        // krkn reversed
        {"4k3/4p3/8/8/8/8/4P3/4K3 w - -", -6},       // kpkp: found with the colours reversed
        {"4k2n/8/8/8/8/8/8/N3K3 w - -", 8},          // knkn, symmetric
        {"4k3/2p5/8/8/8/8/2PP4/4K3 w - -", 36},      // kppkp
        {"4k3/2pp4/8/8/8/8/2P5/4K3 w - -", -36},
        {"3qkq2/8/8/8/8/8/8/Q2QK3 w - -", 178},      // kqqkqq
        {"4k3/8/8/8/8/8/8/4K3 w - -", 0},            // kk is no class
        {"4k3/8/8/8/8/8/8/NNNNK3 w - -", 0},         // no such class
        {"4k3/8/8/8/8/8/PPP5/RN2K3 w - -", 0},       // five pieces besides the kings
        {"2bbk3/8/8/8/8/8/8/R1RRK3 w - -", 0},       // seven pieces: krrrkbb is no class
    };
    for (const auto& c : cases)
        EXPECT_EQ(LookupMaterialKey(*PositionFromFen(c.fen)), c.value) << c.fen;
    const int tooMany[10] = {5, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(LookupMaterialKey(tooMany), 0);
}

TEST(TablebaseBoard, ViewOfOneSide)
{
    auto p = PositionFromFen("4k3/2p5/8/3b4/8/8/1P6/R3K3 w - -");
    const CTablebaseBoard white(*p, 1);
    const CTablebaseBoard black(*p, 0);
    EXPECT_EQ(BoardKingSquare(white), E1);
    EXPECT_EQ(BoardKingSquare(black), E8);
    EXPECT_EQ(BoardPieces(white, Pawn), SquareMask[B2]);
    EXPECT_EQ(BoardPieces(white, Rook), SquareMask[A1]);
    EXPECT_EQ(BoardPieces(black, Pawn), SquareMask[C7]);
    EXPECT_EQ(BoardPieces(black, Bishop), SquareMask[D5]);
    EXPECT_EQ(BoardPieces(black, Rook), 0u);
    EXPECT_EQ(white.position.hashKey, p->hashKey);
}

// The en-passant square reaches the calculators only when the capture is on the board.
TEST(TablebaseBoard, EnPassantSquare)
{
    const struct {
        const char* fen;
        int square;
    } cases[] = {
        {"4k3/8/8/3Pp3/8/8/8/4K3 w - e6", E6},    // d5 beside e5
        {"4k3/8/8/4pP2/8/8/8/4K3 w - e6", E6},    // f5 beside e5
        {"4k3/8/8/4p3/8/8/8/4K3 w - e6", -1},     // nobody beside
        {"4k3/8/8/2P1p3/8/8/8/4K3 w - e6", -1},   // a file apart
        {"4k3/8/8/3pp3/8/8/8/4K3 w - e6", -1},    // the pawn beside is the waiting side's
        {"4k3/8/8/3Pp3/8/8/8/4K3 w - -", -1},     // no double step
        {"4k3/8/8/p7/7P/8/8/4K3 w - a6", -1},     // h4 comes before a5 but is not beside it
        {"4k3/8/8/8/3pP3/8/8/4K3 b - e3", E3},    // d4 beside e4
        {"4k3/8/8/8/4Pp2/8/8/4K3 b - e3", E3},
        {"4k3/8/8/8/4P3/8/8/4K3 b - e3", -1},
        {"4k3/8/8/8/P7/7p/8/4K3 b - a3", -1},     // h3 comes before a4 but is not beside it
        {"4k3/8/8/8/3pP3/4N3/8/4K3 b - e3", -1},  // the square passed over is taken
    };
    for (const auto& c : cases)
        EXPECT_EQ(TablebaseEnPassantSquare(*PositionFromFen(c.fen)), c.square) << c.fen;
}

}  // namespace
