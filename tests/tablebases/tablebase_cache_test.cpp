#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/file.h"
#include "core/tablebases/block_cache.h"
#include "core/tablebases/registry.h"
#include "core/tablebases/tablebase_probe.h"
#include "tests/support/emd_writer.h"
#include "tests/support/fixtures.h"
#include "tests/support/scratch.h"
#include "tests/support/tablebase_files.h"
#include "tests/support/tablebase_positions.h"
#include "tests/support/tablebase_solver.h"

namespace {

constexpr int Kpk = SolverKpk;
constexpr int Krk = SolverKrk;
constexpr int Kqk = SolverKqk;
constexpr int Kppkp = 36;
constexpr int Knnkn = 47;
constexpr u32 KnnknLength = 44118240;  // White to move: 5,386 blocks, the last one short
constexpr u32 KnnknBlocks = (KnnknLength + TablebaseBlockBytes - 1) / TablebaseBlockBytes;
constexpr int Knnkb = 48;  // White to move as long as knnkn
constexpr int Krnknn = 151;  // 16-bit values
constexpr u32 KrnknnEntries = 2723107830u;  // White to move: 664,822 blocks, the last one short
constexpr int Kqkn = 17;
constexpr u32 KqknLength = 1563735;  // White to move: 191 blocks

class TablebaseCache : public TablebaseFilesTest {};

// The first byte of every block (or `offset` in it) of knnkn, White to move.
i32 KnnknBlockValue(u32 block, u32 offset = 0)
{
    return ReadTablebaseValue(Knnkn, 0, block * TablebaseBlockBytes + offset);
}
i32 SyntheticValue(u64 index) { return TableByteValue(static_cast<i8>(SyntheticTableByte(index))); }

TEST_F(TablebaseCache, SolvedClassesReadBackPlainAndCompressed)
{
    for (CTableSpelling spelling : {CTableSpelling::Plain, CTableSpelling::DotEmd}) {
        SCOPED_TRACE(spelling == CTableSpelling::Plain ? "plain" : "compressed");
        const std::string directory = scratch.Path(spelling == CTableSpelling::Plain ? "plain" : "emd");
        std::filesystem::create_directories(directory);
        for (int id : {Kpk, Krk, Kqk})
            WriteSolvedTables(directory, id, spelling);
        ASSERT_EQ(RegisterAndLayOut(directory), 3);

        for (int id : {Kpk, Krk, Kqk})
            for (int side = 0; side < 2; ++side) {
                const TablebaseDescriptor& descriptor = TablebaseDescriptors[id];
                SCOPED_TRACE(std::string(descriptor.name) + " side " + std::to_string(side));
                // Every index, the ones no position has included, and the first one past the table.
                const std::vector<u8> table = SolvedTable(id, side);
                int wrong = 0;
                for (u32 index = 0; index < table.size(); ++index)
                    wrong += ReadTablebaseValue(id, side, index) != TableByteValue(static_cast<i8>(table[index]));
                EXPECT_EQ(wrong, 0);
                EXPECT_EQ(ReadTablebaseValue(id, side, static_cast<u32>(table.size())), TablebaseNoValue);
                EXPECT_EQ(ReadTablebaseValue(id, side, 0xFFFFFFFFu), TablebaseNoValue);

                // Every legal position through its calculator.
                const int type = id == Kpk ? Pawn : id == Krk ? Rook : Queen;
                auto boards = std::make_unique<CClassBoards>();
                int positions = 0;
                for (int wk = 0; wk < 64; ++wk)
                    for (int bk = 0; bk < 64; ++bk) {
                        boards->Clear();
                        boards->SetKings(wk, bk);
                        for (int x = 0; x < 64; ++x) {
                            const i8 b = SolvedByte(id, side, wk, bk, x);
                            if (b == 127)
                                continue;
                            boards->Put(White, type, x);
                            const u32 index = descriptor.indexFunction[side](boards->first, boards->second, -1, 0);
                            boards->Take(White, type, x);
                            wrong += ReadTablebaseValue(id, side, index) != TableByteValue(b);
                            ++positions;
                        }
                    }
                EXPECT_EQ(wrong, 0);
                EXPECT_GT(positions, 10000);
                EXPECT_NE(descriptor.fileName[side], nullptr);
            }
    }
}

// The known byte values and their decoding, through a plain krk file of the right length.
TEST_F(TablebaseCache, ByteDecoding)
{
    struct Case {
        u32 index;
        u8 byte;
        i32 value;
    };
    const Case cases[] = {
        {0, 0, 0},           {1, 1, 32641},         {2, 126, 32766},      {3, 127, TablebaseNoValue},
        {4, 255, -32641},    {5, 130, -32766},      {6, 129, -32640},     {7, 128, 32640},
        {8192, 17, 32657},   {27029, 200, -32696},
    };
    std::vector<u8> table(27030, 0);
    for (const Case& c : cases)
        table[c.index] = c.byte;
    WriteTableFile(scratch.Path("krk.nbw"), table);
    WriteZeroFile(scratch.Path("krk.nbb"), 28644);
    RegisterAndLayOut(scratch.Path(""));
    for (const Case& c : cases)
        EXPECT_EQ(ReadTablebaseValue(Krk, 0, c.index), c.value) << "index " << c.index;
    EXPECT_EQ(ReadTablebaseValue(Krk, 0, 27030), TablebaseNoValue);
    EXPECT_EQ(ReadTablebaseValue(Krk, 1, 28643), 0);
    EXPECT_EQ(ReadTablebaseValue(Krk, 1, 28644), TablebaseNoValue);
    // Sides, classes and a cache that are not there.
    EXPECT_EQ(ReadTablebaseValue(Kqk, 0, 0), TablebaseNoValue);
    EXPECT_EQ(ReadTablebaseValue(0, 0, 0), TablebaseNoValue);
    EXPECT_EQ(ReadTablebaseValue(TablebaseClassCount, 0, 0), TablebaseNoValue);
    EXPECT_EQ(ReadTablebaseValue(Krk, 2, 0), TablebaseNoValue);
    EXPECT_EQ(GetTablebaseByte(Krk, 0, 0, TablebaseBlockBytes), TablebaseNoValue);
}

// A plain 16-bit table, its length unchecked: only whole values inside the file are read.
TEST_F(TablebaseCache, WideValues)
{
    constexpr u32 entries = TablebaseBlockBytes / 2 + 1;  // the last value in the second block
    auto value = [](u32 index) { return static_cast<i32>(index * 37 % 65536) - 32768 + 1; };
    std::vector<u8> bytes;
    for (u32 index = 0; index < entries; ++index) {
        const u32 word = static_cast<u32>(value(index)) & 0xFFFF;
        bytes.push_back(static_cast<u8>(word & 255));
        bytes.push_back(static_cast<u8>(word >> 8));
    }
    bytes.push_back(0x55);  // half a value
    WriteTableFile(scratch.Path("krnknn.nbw"), bytes);
    ASSERT_EQ(RegisterAndLayOut(scratch.Path("")), 6);
    int wrong = 0;
    for (u32 index = 0; index < entries; ++index)
        wrong += ReadTablebaseValue(Krnknn, 0, index) != value(index);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(ReadTablebaseValue(Krnknn, 0, entries), TablebaseNoValue);
    EXPECT_EQ(ReadTablebaseValue(Krnknn, 1, 0), TablebaseNoValue);
}

TEST_F(TablebaseCache, KppkpLongLossesNeedNoRead)
{
    WriteZeroFile(scratch.Path("kppkp.nbw"), 84219361u);
    WriteZeroFile(scratch.Path("kppkp.nbb"), 89391280u);
    ASSERT_EQ(RegisterAndLayOut(scratch.Path("")), 5);
    CBlockLoadCounter loads;
    for (u32 index : {56802428u, 56811076u, 56849992u, 56858640u, 59592489u, 67775659u, 71071628u})
        EXPECT_EQ(ReadTablebaseValue(Kppkp, 1, index), -32639) << index;
    EXPECT_EQ(loads.Total(), 0);
    EXPECT_EQ(TablebaseDescriptors[Kppkp].file[1], nullptr);
    EXPECT_EQ(ReadTablebaseValue(Kppkp, 0, 56802428u), 0);
    EXPECT_EQ(ReadTablebaseValue(Kppkp, 1, 56802429u), 0);
    EXPECT_EQ(loads.Total(), 2);
}

// A six-piece table past 2 GB (a file of zeros, kept sparse, with two marked bytes): positions and
// lengths are 64-bit on both targets.
TEST_F(TablebaseCache, TablePastTwoGigabytes)
{
    constexpr int Kbnknn = 147;
    constexpr u64 length = 2744597400u;
    const std::string path = scratch.Path("kbnknn.nbw");
    WriteZeroFile(path, length);
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(2700000000u));
        file.put(5);
        file.seekp(static_cast<std::streamoff>(length - 1));
        file.put(static_cast<char>(250));
        ASSERT_TRUE(file.good());
    }
    ASSERT_EQ(RegisterAndLayOut(scratch.Path("")), 6);
    EXPECT_EQ(TablebaseDescriptors[Kbnknn].tableEntries[0], length);
    EXPECT_EQ(ReadTablebaseValue(Kbnknn, 0, 2700000000u), 32645);
    EXPECT_EQ(ReadTablebaseValue(Kbnknn, 0, 2700000001u), 0);
    EXPECT_EQ(ReadTablebaseValue(Kbnknn, 0, static_cast<u32>(length - 1)), -32646);
    EXPECT_EQ(ReadTablebaseValue(Kbnknn, 0, static_cast<u32>(length)), TablebaseNoValue);
}

// More blocks than the cache holds, read twice in several orders: every value is the file's.
TEST_F(TablebaseCache, UnderPressure)
{
    WriteSyntheticTable(scratch.Path("knnkn.nbw"), KnnknLength);
    ASSERT_EQ(RegisterAndLayOut(scratch.Path("")), 5);
    ASSERT_GT(KnnknBlocks, static_cast<u32>(2 * TablebaseCacheBlocks));
    CBlockLoadCounter loads;

    // 1. Every block in order, twice: the cache never holds the block asked for.
    int wrong = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (u32 block = 0; block < KnnknBlocks; ++block) {
            const u32 offset = (block * 977) % TablebaseBlockBytes;
            const u64 index = u64{block} * TablebaseBlockBytes + offset;
            if (index < KnnknLength)
                wrong += KnnknBlockValue(block, offset) != SyntheticValue(index);
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(loads.Total(), static_cast<int>(2 * KnnknBlocks));

    // 2. Scattered reads over the whole file, each block between hits and misses.
    u64 seed = 12345;
    std::set<u32> blocks;
    for (int i = 0; i < 200000; ++i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        const u32 index = static_cast<u32>((seed >> 33) % KnnknLength);
        blocks.insert(index / TablebaseBlockBytes);
        wrong += ReadTablebaseValue(Knnkn, 0, index) != SyntheticValue(index);
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(blocks.size(), static_cast<std::size_t>(TablebaseCacheBlocks));

    // 3. The last entry of the short last block, and the first past it, which no read serves.
    EXPECT_EQ(ReadTablebaseValue(Knnkn, 0, KnnknLength - 1), SyntheticValue(KnnknLength - 1));
    loads.Clear();
    EXPECT_EQ(ReadTablebaseValue(Knnkn, 0, KnnknLength), TablebaseNoValue);
    EXPECT_EQ(loads.Total(), 0);
}

// The records of every chain of the class side: each in its bucket, linked both ways.
int ChainRecords(int id, int side)
{
    int records = 0;
    for (int bucket = 0; bucket < TablebaseChainCount; ++bucket) {
        const TablebaseCacheBlock* previous = nullptr;
        for (const TablebaseCacheBlock* r = TablebaseDescriptors[id].hashHeads[side][bucket]; r; r = r->chainNext) {
            EXPECT_EQ(r->block % TablebaseChainCount, static_cast<u32>(bucket));
            EXPECT_EQ(r->chainPrev, previous);
            EXPECT_EQ(r->classId, id);
            previous = r;
            ++records;
        }
    }
    return records;
}

TEST_F(TablebaseCache, LeastRecentlyUsedBlockIsEvicted)
{
    WriteSyntheticTable(scratch.Path("knnkn.nbw"), KnnknLength);
    WriteSolvedTables(scratch.Path(""), Krk, CTableSpelling::Plain);
    ASSERT_EQ(RegisterAndLayOut(scratch.Path("")), 5);
    CBlockLoadCounter loads;
    auto expectBlock = [&](u32 block, int loadsAfter) {
        EXPECT_EQ(KnnknBlockValue(block), SyntheticValue(u64{block} * TablebaseBlockBytes)) << "block " << block;
        EXPECT_EQ(loads.Loads(Knnkn, 0, block), loadsAfter) << "block " << block;
    };

    // The first read opens the file; a second read of the block reads nothing.
    EXPECT_EQ(TablebaseDescriptors[Knnkn].file[0], nullptr);
    expectBlock(0, 1);
    EXPECT_NE(TablebaseDescriptors[Knnkn].file[0], nullptr);
    expectBlock(0, 1);

    // Fill the cache: blocks 0 to 2,024. A hit on block 0, the oldest, saves it.
    for (u32 block = 1; block < TablebaseCacheBlocks; ++block)
        expectBlock(block, 1);
    EXPECT_EQ(ChainRecords(Knnkn, 0), TablebaseCacheBlocks);
    expectBlock(0, 1);
    // The 2,026th block evicts block 1, now the least recently used; 0 and 2 stay.
    expectBlock(TablebaseCacheBlocks, 1);
    expectBlock(0, 1);
    expectBlock(2, 1);
    expectBlock(1, 2);  // loaded again, evicting block 3
    expectBlock(4, 1);
    expectBlock(3, 2);
    EXPECT_EQ(ChainRecords(Knnkn, 0), TablebaseCacheBlocks);

    // Blocks of another class side push out the oldest of knnkn, and take their own chains.
    EXPECT_EQ(ReadTablebaseValue(Krk, 0, 0), TableByteValue(static_cast<i8>(SolvedTable(Krk, 0)[0])));
    EXPECT_EQ(ReadTablebaseValue(Krk, 1, 20000), TableByteValue(static_cast<i8>(SolvedTable(Krk, 1)[20000])));
    EXPECT_EQ(ChainRecords(Krk, 0) + ChainRecords(Krk, 1), 2);
    EXPECT_EQ(ChainRecords(Knnkn, 0), TablebaseCacheBlocks - 2);
    // Block 5 made room for block 3, blocks 6 and 7 for krk's; block 8 is still there.
    expectBlock(8, 1);
    expectBlock(7, 2);
    expectBlock(6, 2);
    expectBlock(5, 2);
}

TEST_F(TablebaseCache, BlocksSharingAChainAreAllFound)
{
    WriteSyntheticTable(scratch.Path("kqkn.nbw"), KqknLength);
    ASSERT_EQ(RegisterAndLayOut(scratch.Path("")), 4);
    CBlockLoadCounter loads;
    auto value = [](u32 block, u32 offset) { return ReadTablebaseValue(Kqkn, 0, block * TablebaseBlockBytes + offset); };
    for (u32 block : {5u, 37u, 69u})
        EXPECT_EQ(value(block, 100), SyntheticValue(u64{block} * TablebaseBlockBytes + 100));
    const TablebaseCacheBlock* head = TablebaseDescriptors[Kqkn].hashHeads[0][5];
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->block, 69u);
    ASSERT_NE(head->chainNext, nullptr);
    EXPECT_EQ(head->chainNext->block, 37u);
    ASSERT_NE(head->chainNext->chainNext, nullptr);
    EXPECT_EQ(head->chainNext->chainNext->block, 5u);
    // A hit moves the block to the head of its chain and reads nothing.
    for (u32 block : {5u, 37u, 69u, 5u})
        EXPECT_EQ(value(block, 7), SyntheticValue(u64{block} * TablebaseBlockBytes + 7));
    EXPECT_EQ(TablebaseDescriptors[Kqkn].hashHeads[0][5]->block, 5u);
    EXPECT_EQ(loads.Total(), 3);
    EXPECT_EQ(ChainRecords(Kqkn, 0), 3);
}

TEST_F(TablebaseCache, FileThatCannotBeReopenedIsGivenUp)
{
    WriteSolvedTables(scratch.Path(""), Krk, CTableSpelling::Plain);
    ASSERT_EQ(RegisterAndLayOut(scratch.Path("")), 3);
    const std::vector<u8> table = SolvedTable(Krk, 0);
    const u32 index = 20000;  // in block 2
    EXPECT_EQ(ReadTablebaseValue(Krk, 0, 0), TableByteValue(static_cast<i8>(table[0])));

    // Closed (as after a restart of the cache) and gone: the side answers "no value" from now on.
    ResetTablebaseCache();
    std::filesystem::rename(scratch.Path("krk.nbw"), scratch.Path("elsewhere"));
    CBlockLoadCounter loads;
    EXPECT_EQ(ReadTablebaseValue(Krk, 0, index), TablebaseNoValue);
    EXPECT_EQ(TablebaseDescriptors[Krk].fileName[0], nullptr);
    EXPECT_EQ(loads.Total(), 0);
    std::filesystem::rename(scratch.Path("elsewhere"), scratch.Path("krk.nbw"));
    EXPECT_EQ(ReadTablebaseValue(Krk, 0, index), TablebaseNoValue);
    EXPECT_EQ(GetTablebaseByte(Krk, 0, 0, 0), TablebaseNoValue);
    EXPECT_EQ(loads.Total(), 0);
    // The other side keeps its file.
    EXPECT_EQ(ReadTablebaseValue(Krk, 1, index), TableByteValue(static_cast<i8>(SolvedTable(Krk, 1)[index])));

    // Closing leaves the registration; the next read opens the file again.
    CloseTablebaseFiles();
    EXPECT_EQ(TablebaseDescriptors[Krk].file[1], nullptr);
    EXPECT_EQ(ReadTablebaseValue(Krk, 1, 5), TableByteValue(static_cast<i8>(SolvedTable(Krk, 1)[5])));
    EXPECT_NE(TablebaseDescriptors[Krk].file[1], nullptr);
}

// Damaged blocks of a compressed file: a value is right, broken, or merely different; reads in block
// order before the damaged block are right; nothing crashes, overruns or hangs.
TEST_F(TablebaseCache, DamagedCompressedBlocks)
{
    const std::vector<u8> table = SolvedTable(Kpk, 0);
    const EmdFile file = WriteEmdFile(table);
    const std::size_t headerBytes = BuildEmdHeader(file.layout).size();
    std::vector<std::size_t> blockStart{headerBytes};
    for (u32 size : file.layout.compressedSizes)
        blockStart.push_back(blockStart.back() + size);
    ASSERT_EQ(blockStart.back(), file.bytes.size());
    const u32 blockCount = static_cast<u32>(file.layout.compressedSizes.size());

    std::set<i32> results;
    for (u64 seed = 1; seed <= 40; ++seed) {
        std::vector<u8> damaged = file.bytes;
        u64 state = seed * 0x9E3779B97F4A7C15ull;
        auto next = [&state] { return (state = state * 6364136223846793005ull + 1442695040888963407ull) >> 33; };
        const u32 block = static_cast<u32>(next() % blockCount);
        const std::size_t span = blockStart[block + 1] - blockStart[block];
        const int flips = 1 + static_cast<int>(next() % 6);
        for (int f = 0; f < flips; ++f)
            damaged[blockStart[block] + next() % span] ^= static_cast<u8>(1 + next() % 255);
        if (seed % 8 == 0)  // the end of the file lost as well
            damaged.resize(blockStart[block] + span / 2);

        const std::string directory = scratch.Path("damage" + std::to_string(seed));
        std::filesystem::create_directories(directory);
        WriteTableFile(directory + "/kpk.nbw.emd", damaged);
        ASSERT_EQ(RegisterAndLayOut(directory), 3);

        int broken = 0, different = 0, wrongBefore = 0;
        for (u32 index = 0; index < table.size(); ++index) {
            const i32 value = ReadTablebaseValue(Kpk, 0, index);
            const i32 expected = TableByteValue(static_cast<i8>(table[index]));
            if (index / TablebaseBlockBytes < block)
                wrongBefore += value != expected;
            broken += value == TablebaseNoValue && expected != TablebaseNoValue;
            different += value != expected && value != TablebaseNoValue;
            EXPECT_TRUE(value == TablebaseNoValue || value == 0 || (value >= 32640 && value <= 32766) ||
                        (value <= -32640 && value >= -32766))
                << value;
        }
        EXPECT_EQ(wrongBefore, 0) << "seed " << seed;
        results.insert(broken > 0 ? 1 : different > 0 ? 2 : 0);
    }
    // The damage shows, as broken values (the side given up) at least.
    EXPECT_TRUE(results.count(1));
}

// The tables below repeat in every block a short pattern of the block's own, so that a value read
// from another block or from another place in the block shows.
u64 Mixed(u64 seed, u64 n)
{
    u64 z = seed * 0xD1B54A32D192ED03ull + n * 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// 16-bit tables: three values a block, the whole range of 16 bits.
constexpr u32 WidePatternValues = 3;
constexpr u32 ValuesPerBlock = TablebaseBlockBytes / 2;

i32 WideValue(u64 index)
{
    const u64 place = index / ValuesPerBlock * WidePatternValues + index % ValuesPerBlock % WidePatternValues;
    return static_cast<i16>(static_cast<std::uint16_t>(Mixed(16, place)));
}

EmdFile WideTable(u64 entries)
{
    return WriteRepeatingEmdFile(2 * entries, 2 * WidePatternValues, [](u32 block, std::span<u8> pattern) {
        for (u32 t = 0; t < WidePatternValues; ++t) {
            const u32 word = static_cast<u32>(WideValue(u64{block} * ValuesPerBlock + t)) & 0xFFFF;
            pattern[2 * t] = static_cast<u8>(word & 255);
            pattern[2 * t + 1] = static_cast<u8>(word >> 8);
        }
    });
}

// 8-bit tables: five bytes a block, from a seed, so that two files of a class differ everywhere.
constexpr u32 BytePatternLength = 5;

i32 RepeatingValue(u64 seed, u64 index)
{
    const u64 block = index / TablebaseBlockBytes;
    const u64 place = block * BytePatternLength + index % TablebaseBlockBytes % BytePatternLength;
    return TableByteValue(static_cast<i8>(static_cast<u8>(Mixed(seed, place))));
}

void WriteRepeatingTable(const std::string& path, u64 bytes, u64 seed)
{
    const EmdFile file = WriteRepeatingEmdFile(bytes, BytePatternLength, [seed](u32 block, std::span<u8> pattern) {
        for (u32 t = 0; t < BytePatternLength; ++t)
            pattern[t] = static_cast<u8>(Mixed(seed, u64{block} * BytePatternLength + t));
    });
    WriteTableFile(path, file.bytes);
}

// A FEN of pieces named like "Kd4" (White upper case), or of its colour reversal: colours exchanged,
// ranks mirrored and the other side to move.
std::string PiecesFen(const std::vector<std::string>& pieces, bool whiteToMove, bool reversed)
{
    char board[8][8];
    for (auto& rank : board)
        std::fill(std::begin(rank), std::end(rank), '.');
    for (const std::string& piece : pieces) {
        const int file = piece[1] - 'a';
        const int rank = reversed ? '8' - piece[2] : piece[2] - '1';
        char letter = piece[0];
        if (reversed)
            letter = static_cast<char>(std::isupper(letter) ? std::tolower(letter) : std::toupper(letter));
        board[rank][file] = letter;
    }
    std::string fen;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            if (board[rank][file] == '.') {
                ++empty;
                continue;
            }
            if (empty > 0)
                fen += static_cast<char>('0' + empty);
            empty = 0;
            fen += board[rank][file];
        }
        if (empty > 0)
            fen += static_cast<char>('0' + empty);
        if (rank > 0)
            fen += '/';
    }
    return fen + ((whiteToMove != reversed) ? " w - -" : " b - -");
}

// A compressed 16-bit table at its full length: 2,723,107,830 values, 5.4 GB of table in a file of
// twelve megabytes. The values come back whole (both bytes, the low one unsigned), past 2^31
// entries and in the short last block, through the cache and through the probe.
TEST_F(TablebaseCache, CompressedWideTable)
{
    const std::string directory = scratch.Path("wide");
    std::filesystem::create_directories(directory);
    {
        const EmdFile file = WideTable(KrnknnEntries);
        ASSERT_EQ(file.layout.compressedSizes.size(), 664822u);
        EXPECT_EQ(file.layout.lastBlockSize, 2028u);
        EXPECT_EQ(file.storedBlocks, 0u);
        WriteTableFile(directory + "/krnknn.nbw.emd", file.bytes);
    }
    ASSERT_EQ(RegisterAndLayOut(directory), 6);
    const TablebaseDescriptor& krnknn = TablebaseDescriptors[Krnknn];
    ASSERT_NE(krnknn.decodeInfo[0], nullptr);
    EXPECT_EQ(krnknn.tableEntries[0], KrnknnEntries);
    EXPECT_EQ(krnknn.expectedLength[0], KrnknnEntries);

    // Block edges, the edges of 2^31, the last block, and a scattered sample.
    std::vector<u32> indices = {0,           1,           2,           ValuesPerBlock - 1, ValuesPerBlock,
                                0x7FFFFFFFu, 0x80000000u, 0x80000001u, 0x80000FFFu,        0x80001000u,
                                KrnknnEntries - 1015, KrnknnEntries - 1014, KrnknnEntries - 1};
    u64 seed = 99;
    for (int i = 0; i < 3000; ++i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        indices.push_back(static_cast<u32>((seed >> 20) % KrnknnEntries));
    }
    int wrong = 0;
    for (const u32 index : indices)
        if (ReadTablebaseValue(Krnknn, 0, index) != WideValue(index) && ++wrong <= 3)
            ADD_FAILURE() << "index " << index << ": " << ReadTablebaseValue(Krnknn, 0, index) << " read, "
                          << WideValue(index) << " written";
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(ReadTablebaseValue(Krnknn, 0, KrnknnEntries), TablebaseNoValue);
    EXPECT_EQ(ReadTablebaseValue(Krnknn, 1, 0), TablebaseNoValue);  // no file for Black to move
    EXPECT_NE(krnknn.fileName[0], nullptr);

    // Through the probe: White with rook and knight to move, and the same with colours reversed (the
    // first-named side Black, to move), the rook on every free square off the other king's file and
    // rank. Kings on the last king pair give entries past 2^31.
    const std::vector<std::vector<std::string>> placements = {{"Kd4", "Nb2", "kh8", "na8", "nc8"},
                                                              {"Kb1", "Ng1", "ke5", "na5", "nh5"}};
    constexpr i32 Untouched = 12345;
    int probed = 0, pastTwoToThe31 = 0, belowIt = 0;
    for (const std::vector<std::string>& placement : placements) {
        const char blackKingFile = placement[2][1];
        const char blackKingRank = placement[2][2];
        for (char file = 'a'; file <= 'h'; ++file)
            for (char rank = '1'; rank <= '8'; ++rank) {
                const std::string rook = std::string("R") + file + rank;
                const bool taken = std::any_of(placement.begin(), placement.end(),
                                               [&](const std::string& p) { return p.substr(1) == rook.substr(1); });
                if (taken || file == blackKingFile || rank == blackKingRank)
                    continue;
                std::vector<std::string> pieces = placement;
                pieces.push_back(rook);
                for (const bool reversed : {false, true}) {
                    const std::string fen = PiecesFen(pieces, true, reversed);
                    SCOPED_TRACE(fen);
                    auto p = PositionFromFen(fen);
                    const u32 index = CalculatorIndex(Krnknn, 0, *p, reversed, -1);
                    const i32 value = WideValue(index);
                    i32 score = Untouched;
                    const bool found = ProbeTablebase(*p, score);
                    EXPECT_EQ(found, value != TablebaseNoValue);
                    const i32 expected = !found ? Untouched
                                         : value > 0 ? 2 * value - TablebaseWinOffset
                                         : value < 0 ? 2 * value + TablebaseLossOffset
                                                     : 0;
                    EXPECT_EQ(score, expected) << "index " << index << " value " << value;
                    ++probed;
                    (index >= 0x80000000u ? pastTwoToThe31 : belowIt)++;
                }
            }
    }
    EXPECT_GT(probed, 150);
    EXPECT_GT(pastTwoToThe31, 0);
    EXPECT_GT(belowIt, 0);
}

// When no file handle is left, the cache closes every tablebase file and its second open succeeds:
// the value comes back and the side stays registered; the blocks held stay cached, and the files
// closed open again when a block of theirs is needed.
TEST_F(TablebaseCache, OpenSucceedsOnItsRetryAfterAllFilesAreClosed)
{
    for (int id : {Kpk, Krk, Kqk})
        WriteSolvedTables(scratch.Path(""), id, CTableSpelling::Plain);
    ASSERT_EQ(RegisterAndLayOut(scratch.Path("")), 3);
    const std::vector<u8> tables[] = {SolvedTable(Kpk, 0), SolvedTable(Krk, 0), SolvedTable(Kqk, 0)};
    auto solved = [&](int id, u32 index) {
        const std::vector<u8>& table = tables[id == Kpk ? 0 : id == Krk ? 1 : 2];
        return TableByteValue(static_cast<i8>(table[index]));
    };
    auto open = [](int id) { return TablebaseDescriptors[id].file[0] != nullptr; };
    EXPECT_EQ(ReadTablebaseValue(Krk, 0, 100), solved(Krk, 100));
    EXPECT_EQ(ReadTablebaseValue(Kqk, 0, 100), solved(Kqk, 100));
    ASSERT_TRUE(open(Krk) && open(Kqk));

    CBlockLoadCounter loads;
    {
        CFileHandlesUsedUp noHandles;
        ASSERT_TRUE(noHandles.Active());
        std::FILE* file = platform::OpenFileForReading(scratch.Path("kpk.nbw").c_str());
        if (file != nullptr)
            std::fclose(file);
        ASSERT_EQ(file, nullptr) << "a file opens with no handle left";

        // 1. kpk's first block: its open fails, every file is closed, and the second open succeeds.
        EXPECT_EQ(ReadTablebaseValue(Kpk, 0, 30000), solved(Kpk, 30000));
        EXPECT_TRUE(open(Kpk));
        EXPECT_NE(TablebaseDescriptors[Kpk].fileName[0], nullptr);
        EXPECT_FALSE(open(Krk));
        EXPECT_FALSE(open(Kqk));
        EXPECT_EQ(loads.Loads(Kpk, 0, 3), 1);

        // 2. krk's block 0 is still cached: neither its file nor a read is needed.
        EXPECT_EQ(ReadTablebaseValue(Krk, 0, 101), solved(Krk, 101));
        EXPECT_FALSE(open(Krk));
        EXPECT_EQ(loads.Total(), 1);

        // 3. A new block of krk opens its file on the other handle the closing freed ...
        EXPECT_EQ(ReadTablebaseValue(Krk, 0, 20000), solved(Krk, 20000));
        EXPECT_TRUE(open(Krk) && open(Kpk));
        // ... and kqk's finds none left: kpk and krk are closed for it.
        EXPECT_EQ(ReadTablebaseValue(Kqk, 0, 20000), solved(Kqk, 20000));
        EXPECT_TRUE(open(Kqk));
        EXPECT_FALSE(open(Kpk) || open(Krk));
        EXPECT_EQ(loads.Total(), 3);
    }
    for (int id : {Kpk, Krk, Kqk})
        for (int side = 0; side < 2; ++side)
            EXPECT_NE(TablebaseDescriptors[id].fileName[side], nullptr) << TablebaseDescriptors[id].name << side;
    EXPECT_EQ(ReadTablebaseValue(Kpk, 0, 40000), solved(Kpk, 40000));
}

// Registering again while every one of the 2,025 blocks is in use: no block of the files registered
// before is read again, whether their class comes back with other files or not at all, and the
// cache goes on loading, evicting and chaining blocks as before.
TEST_F(TablebaseCache, RegisteringAgainWithAFullCache)
{
    const std::string first = scratch.Path("first");
    const std::string second = scratch.Path("second");
    const std::string third = scratch.Path("third");
    for (const std::string& directory : {first, second, third})
        std::filesystem::create_directories(directory);
    WriteRepeatingTable(first + "/knnkn.nbw.emd", KnnknLength, 1);
    WriteRepeatingTable(second + "/knnkn.nbw.emd", KnnknLength, 2);
    WriteRepeatingTable(third + "/knnkb.nbw.emd", KnnknLength, 3);
    // Wrong values among the blocks from..to (either way), each read at an offset of its own.
    auto wrongValues = [](int id, u64 seed, int from, int to) {
        int wrong = 0;
        for (int block = from;; block += from <= to ? 1 : -1) {
            const u32 offset = static_cast<u32>(block * 37 + to) % TablebaseBlockBytes;
            const u32 index = static_cast<u32>(block) * TablebaseBlockBytes + offset;
            wrong += ReadTablebaseValue(id, 0, index) != RepeatingValue(seed, index);
            if (block == to)
                break;
        }
        return wrong;
    };
    constexpr int Full = TablebaseCacheBlocks;

    // 1. The cache full of the first knnkn.
    ASSERT_EQ(RegisterAndLayOut(first), 5);
    EXPECT_EQ(wrongValues(Knnkn, 1, 0, Full - 1), 0);
    EXPECT_EQ(ChainRecords(Knnkn, 0), Full);
    ASSERT_NE(TablebaseDescriptors[Knnkn].file[0], nullptr);

    // 2. knnkn again, from other files: every block is loaded anew, in any order.
    {
        const TablebaseRegistration registration = RegisterTablebases(second.c_str());
        ASSERT_TRUE(registration.failureText.IsEmpty()) << registration.failureText.GetString();
        EXPECT_EQ(registration.maxPieces, 5);
    }
    EXPECT_EQ(TablebaseDescriptors[Knnkn].file[0], nullptr);
    EXPECT_EQ(ChainRecords(Knnkn, 0), 0);
    CBlockLoadCounter loads;
    EXPECT_EQ(wrongValues(Knnkn, 2, Full - 1, 0), 0);
    EXPECT_EQ(loads.Total(), Full);
    EXPECT_EQ(wrongValues(Knnkn, 2, 0, Full - 1), 0);  // all held now
    EXPECT_EQ(loads.Total(), Full);
    EXPECT_EQ(wrongValues(Knnkn, 2, 2 * Full - 1, Full), 0);  // each evicting one of the above
    EXPECT_EQ(loads.Total(), 2 * Full);
    EXPECT_EQ(wrongValues(Knnkn, 2, 0, 40), 0);
    EXPECT_EQ(loads.Total(), 2 * Full + 41);
    EXPECT_EQ(ChainRecords(Knnkn, 0), Full);

    // 3. knnkn no longer registered, its blocks filling the cache: knnkb's blocks take their place.
    {
        const TablebaseRegistration registration = RegisterTablebases(third.c_str());
        ASSERT_TRUE(registration.failureText.IsEmpty()) << registration.failureText.GetString();
        EXPECT_EQ(registration.maxPieces, 5);
    }
    EXPECT_EQ(TablebaseDescriptors[Knnkn].hashHeads[0], nullptr);
    EXPECT_EQ(ReadTablebaseValue(Knnkn, 0, 0), TablebaseNoValue);
    loads.Clear();
    EXPECT_EQ(wrongValues(Knnkb, 3, 0, Full + 99), 0);
    EXPECT_EQ(loads.Total(), Full + 100);
    EXPECT_EQ(ChainRecords(Knnkb, 0), Full);
}

}  // namespace

