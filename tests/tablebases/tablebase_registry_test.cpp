#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/io/config_store.h"
#include "core/tablebases/block_cache.h"
#include "core/tablebases/material_tree.h"
#include "core/tablebases/registry.h"
#include "tests/support/emd_writer.h"
#include "tests/support/scratch.h"
#include "tests/support/tablebase_files.h"
#include "tests/support/tablebase_positions.h"
#include "tests/support/tablebase_solver.h"

namespace {

constexpr int Krk = SolverKrk;
constexpr int Kqk = SolverKqk;
constexpr int Kpkp = 6;
constexpr int Krnknn = 151;  // 16-bit values
constexpr int Kqqkqq = 178;

// Each test starts from and leaves no registration.
class TablebaseRegistry : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureTablebaseTables();
        ForgetTablebases();
    }
    void TearDown() override { ForgetTablebases(); }

    // A directory of the scratch area, made.
    std::string Directory(const std::string& name)
    {
        const std::string path = scratch.Path(name);
        std::filesystem::create_directories(path);
        return path;
    }

    ScratchDirectory scratch;
};

std::string FileName(int id, int side)
{
    const char* name = TablebaseDescriptors[id].fileName[side];
    return name ? name : "";
}

std::vector<u8> SolvedFile(int id, int side, CTableSpelling spelling, const EmdOptions& options = {})
{
    const std::vector<u8> table = SolvedTable(id, side);
    return spelling == CTableSpelling::Plain ? table : WriteEmdFile(table, options).bytes;
}

void WriteSolved(const std::string& directory, int id, int side, CTableSpelling spelling)
{
    WriteTableFile(directory + "/" + SolvedTableFileName(id, side, spelling), SolvedFile(id, side, spelling));
}

TEST(TablebaseSolver, KnownResults)
{
    EnsureTablebaseTables();
    // The longest mates with White to move: queen 10 moves, rook 16, pawn (through its promotion) 28.
    EXPECT_EQ(LongestSolvedWin(Kqk, 0), 10);
    EXPECT_EQ(LongestSolvedWin(Krk, 0), 16);
    EXPECT_EQ(LongestSolvedWin(SolverKpk, 0), 28);
    // Opposition: white king e5, pawn e4, black king e7. White to move draws; Black to move loses.
    EXPECT_EQ(SolvedByte(SolverKpk, 0, E5, E7, E4), 0);
    EXPECT_GT(SolvedByte(SolverKpk, 1, E5, E7, E4), -127);
    EXPECT_LT(SolvedByte(SolverKpk, 1, E5, E7, E4), 0);
    // Stalemate and mate with Black to move; a king next to the other is illegal.
    EXPECT_EQ(SolvedByte(SolverKpk, 1, E6, E8, E7), 0);
    EXPECT_EQ(SolvedByte(Kqk, 1, A1, H8, G7), 0);     // the queen is taken
    EXPECT_EQ(SolvedByte(Kqk, 1, F6, H8, G7), -126);  // mated now
    EXPECT_EQ(SolvedByte(Kqk, 0, F6, H8, A7), 126);   // mates with its first move
    EXPECT_EQ(SolvedByte(Krk, 0, E4, E5, A1), 127);

    // Through the index scheme the tables come out at their compiled-in lengths, and positions that
    // share an index share their value.
    for (int id : {SolverKpk, SolverKnk, SolverKbk, Krk, Kqk})
        for (int side = 0; side < 2; ++side) {
            int conflicts = -1;
            EXPECT_EQ(SolvedTable(id, side, &conflicts).size(), TablebaseDescriptors[id].expectedLength[side])
                << TablebaseDescriptors[id].name << " side " << side;
            EXPECT_EQ(conflicts, 0);
        }
}

TEST_F(TablebaseRegistry, FirstDirectoryInTheListWins)
{
    const std::string a = Directory("a");
    const std::string b = Directory("b");
    WriteSolved(a, Krk, 0, CTableSpelling::Plain);
    WriteSolved(b, Krk, 0, CTableSpelling::Plain);
    WriteSolved(b, Krk, 1, CTableSpelling::Plain);
    WriteSolved(b, Kqk, 1, CTableSpelling::DotEmd);

    for (const char* separator : {";", ","}) {
        SCOPED_TRACE(separator);
        const TablebaseRegistration registration = RegisterTablebases((a + separator + b).c_str());
        EXPECT_TRUE(registration.failureText.IsEmpty());
        EXPECT_EQ(registration.maxPieces, 3);
        EXPECT_EQ(FileName(Krk, 0), a + "/krk.nbw");
        EXPECT_EQ(FileName(Krk, 1), b + "/krk.nbb");  // only in b, though the other side came from a
        EXPECT_EQ(FileName(Kqk, 0), "");
        EXPECT_EQ(FileName(Kqk, 1), b + "/kqk.nbb.emd");
        EXPECT_EQ(CompressedFileCount, 1);
        EXPECT_NE(TablebaseDecodeState, nullptr);
        EXPECT_NE(TablebaseDescriptors[Krk].hashHeads[0], nullptr);
        EXPECT_EQ(TablebaseDescriptors[Kqk].hashHeads[0], nullptr);
        EXPECT_EQ(TablebaseDescriptors[Krk].tableEntries[1], 28644u);
    }
    // The other order: b's file of the side wins.
    EXPECT_EQ(RegisterTablebases((b + ";" + a).c_str()).maxPieces, 3);
    EXPECT_EQ(FileName(Krk, 0), b + "/krk.nbw");
}

TEST_F(TablebaseRegistry, CompressedSpellings)
{
    using S = CTableSpelling;
    struct Case {
        std::vector<S> present;
        S registered;
    };
    const Case cases[] = {
        {{S::DotEmd}, S::DotEmd},
        {{S::UnderscoreEmd}, S::UnderscoreEmd},
        {{S::BareEmd}, S::BareEmd},
        {{S::Plain, S::DotEmd, S::UnderscoreEmd}, S::Plain},
        {{S::DotEmd, S::UnderscoreEmd, S::BareEmd}, S::DotEmd},
        {{S::UnderscoreEmd, S::BareEmd}, S::UnderscoreEmd},
    };
    int caseNumber = 0;
    for (const Case& c : cases) {
        const std::string directory = Directory("case" + std::to_string(caseNumber++));
        for (S spelling : c.present)
            WriteSolved(directory, Krk, 0, spelling);
        EXPECT_EQ(RegisterTablebases(directory.c_str()).maxPieces, 3);
        EXPECT_EQ(FileName(Krk, 0), directory + "/" + SolvedTableFileName(Krk, 0, c.registered));
        const bool compressed = c.registered != S::Plain;
        EXPECT_EQ(TablebaseDescriptors[Krk].decodeInfo[0] != nullptr, compressed);
        EXPECT_EQ(TablebaseDecodeState != nullptr, compressed);
        EXPECT_EQ(TablebaseDescriptors[Krk].expectedLength[0], 27030u);
        EXPECT_EQ(FileName(Krk, 1), "");
    }
}

TEST_F(TablebaseRegistry, EmptyElementsNameTheWorkingDirectory)
{
    const std::string here = Directory("here");
    WriteSolved(here, Krk, 0, CTableSpelling::Plain);
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(here);
    for (const char* list : {"", "/nonexistent;", ";/nonexistent", "/nonexistent,,/nonexistent"}) {
        SCOPED_TRACE(list);
        EXPECT_EQ(RegisterTablebases(list).maxPieces, 3);
        EXPECT_EQ(FileName(Krk, 0), "krk.nbw");
    }
    std::filesystem::current_path(previous);
}

TEST_F(TablebaseRegistry, NothingFound)
{
    // A directory that does not exist, a Windows path, a path too long for the file system, and a
    // directory standing where a file is looked for: none is a table file, and none is an error.
    const std::string directory = Directory("d");
    std::filesystem::create_directories(directory + "/krk.nbw");
    const std::string list = "/nonexistent;" + std::string(DefaultTablebaseDirectories) + ";" +
                             std::string(5000, 'x') + ";" + directory;
    EXPECT_EQ(InitTablebases(list.c_str()), 0);
    EXPECT_EQ(TablebaseDecodeState, nullptr);
    EXPECT_EQ(CompressedFileCount, 0);
    LayOutTablebaseCache();
    for (int id = 1; id < TablebaseClassCount; ++id)
        EXPECT_EQ(ReadTablebaseValue(id, 0, 0), TablebaseNoValue);
    const int counts[10] = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(LookupMaterialKey(counts), 0);
}

TEST_F(TablebaseRegistry, PieceCountFollowsTheLargestClass)
{
    // Lone tables of larger classes, checked by length only: files of zeros kept sparse.
    const std::string six = Directory("six");
    WriteZeroFile(six + "/kqqkqq.nbw", 1237357440u);
    EXPECT_EQ(InitTablebases(six.c_str()), 6);
    EXPECT_EQ(FileName(Kqqkqq, 0), six + "/kqqkqq.nbw");

    const std::string four = Directory("four");
    WriteZeroFile(four + "/kpkp.nbb", 3863492u);
    EXPECT_EQ(InitTablebases(four.c_str()), 4);
    // Same pieces on both sides, not flagged symmetric: the material leads to the class reversed.
    const int onePawnEach[10] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    EXPECT_EQ(LookupMaterialKey(onePawnEach), -Kpkp);
    EXPECT_EQ(FileName(Kqqkqq, 0), "");  // the earlier registration is released
}

TEST_F(TablebaseRegistry, WideClassLengthIsNotChecked)
{
    const std::string directory = Directory("wide");
    WriteZeroFile(directory + "/krnknn.nbw", 11);
    EXPECT_EQ(InitTablebases(directory.c_str()), 6);
    EXPECT_EQ(TablebaseDescriptors[Krnknn].expectedLength[0], 2723107830u);
    EXPECT_EQ(TablebaseDescriptors[Krnknn].tableEntries[0], 5u);  // whole 16-bit values only
}

TEST_F(TablebaseRegistry, ConfigurationNamesTheDirectories)
{
    const std::string directory = Directory("configured");
    WriteSolved(directory, Kqk, 0, CTableSpelling::Plain);
    WriteFileBytes(scratch.Path("Marox.ini"), "nalimov_database=/nonexistent;" + directory + "\n");
    InitConfigStore(scratch.Path("Marox.ini").c_str());
    EXPECT_EQ(InitTablebasesFromConfig(), 3);
    EXPECT_EQ(MaxTablebasePieces, 3);
    EXPECT_EQ(FileName(Kqk, 0), directory + "/kqk.nbw");
    InitConfigStore(scratch.Path("none.ini").c_str());
    EXPECT_EQ(InitTablebasesFromConfig(), 0);  // the default directories do not exist here
    EXPECT_EQ(MaxTablebasePieces, 0);
}

// The fatal start-up lines, each for a file of the class side kqk, White to move.
TEST_F(TablebaseRegistry, StartUpFailures)
{
    const std::vector<u8> plain = SolvedTable(Kqk, 0);
    const std::vector<u8> compressed = WriteEmdFile(plain).bytes;
    auto changed = [](std::vector<u8> bytes, std::size_t at, u8 value) {
        bytes[at] = value;
        return bytes;
    };
    std::vector<u8> longer = plain;
    longer.push_back(127);
    std::vector<u8> shorterTable(plain.begin(), plain.end() - 1);
    EmdOptions smallBlocks;
    smallBlocks.log2BlockSize = 12;

    struct Case {
        const char* fileName;
        std::vector<u8> bytes;
        const char* line;  // %s: the path
    };
    const Case cases[] = {
        {"kqk.nbw", longer, "*** %s corrupted\n"},
        {"kqk.nbw", shorterTable, "*** %s corrupted\n"},
        {"kqk.nbw", {}, "*** %s corrupted\n"},
        {"kqk.nbw.emd", WriteEmdFile(shorterTable).bytes, "*** %s corrupted\n"},
        {"kqk.nbw.emd", changed(compressed, 10, '#'), "*** Unable to read %s - read error\n"},
        {"kqk_nbw.emd", std::vector<u8>(compressed.begin(), compressed.begin() + 50), "*** Unable to read %s - read error\n"},
        {"kqknbw.emd", changed(compressed, 100, compressed[100] ^ 1), "*** Unable to read %s - file broken\n"},
        {"kqk.nbw.emd", WriteEmdFile(plain, smallBlocks).bytes, "*** %s: Unsupported block size 4096\n"},
    };
    int caseNumber = 0;
    for (const Case& c : cases) {
        const std::string directory = Directory("case" + std::to_string(caseNumber++));
        const std::string path = directory + "/" + c.fileName;
        WriteTableFile(path, c.bytes);
        // A good file of another class in the same directory changes nothing.
        WriteSolved(directory, Krk, 0, CTableSpelling::Plain);
        CString expected;
        expected.Format(c.line, path.c_str());
        EXPECT_EQ(std::string(RegisterTablebases(directory.c_str()).failureText.GetString()), expected.GetString());
    }
}

TEST_F(TablebaseRegistry, StartUpFailureEndsTheProcess)
{
    const std::string directory = Directory("bad");
    WriteZeroFile(directory + "/krk.nbw", 27031);
    const std::string output = scratch.Path("stdout.txt");
    // The line goes to standard output, which the child sends to a file for the parent to read.
    EXPECT_EXIT(
        {
            std::freopen(output.c_str(), "w", stdout);
            InitTablebases(("/nonexistent;" + directory).c_str());
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(ReadFileBytes(output), "*** " + directory + "/krk.nbw corrupted\n");
}

}  // namespace
