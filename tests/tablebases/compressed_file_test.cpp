#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <random>
#include <set>
#include <string>

#include "platform/file.h"
#include "core/tablebases/compressed_file.h"
#include "core/tablebases/crc32.h"
#include "tests/support/emd_writer.h"

namespace {

std::vector<u8> FromHex(const std::string& hex)
{
    std::vector<u8> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<u8>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::vector<u8> Text(const char* text)
{
    return std::vector<u8>(text, text + std::strlen(text));
}

std::array<u32, 24> FirstDistances()
{
    std::array<u32, 24> distances;
    for (int k = 0; k < 24; k++)
        distances[k] = static_cast<u32>(k + 1);
    return distances;
}

i32 HeaderCode(const std::vector<u8>& bytes)
{
    FileHandle file = OpenBytesAsFile(bytes);
    std::unique_ptr<CompressedFileInfo> info;
    const i32 code = ReadCompressedHeader(file.get(), info);
    EXPECT_EQ(code == 0, info != nullptr);
    return code;
}

struct Decoding {
    i32 headerCode = 0;
    i32 blockCode = 0;  // the first block error
    std::vector<u8> table;
};

// The whole table, each block decoded into an output of exactly its size, so that the sanitizers
// catch any write past a block.
Decoding DecodeFile(const std::vector<u8>& bytes)
{
    Decoding result;
    FileHandle file = OpenBytesAsFile(bytes);
    std::unique_ptr<CompressedFileInfo> info;
    result.headerCode = ReadCompressedHeader(file.get(), info);
    if (result.headerCode != 0)
        return result;
    auto state = std::make_unique<DecodeState>();
    for (u32 block = 0; block < info->blockCount; block++) {
        std::vector<u8> output(BlockUncompressedSize(*info, block));
        const i32 code = LoadCompressedBlock(*state, *info, file.get(), block, output.data());
        if (code != 0 && result.blockCode == 0)
            result.blockCode = code;
        result.table.insert(result.table.end(), output.begin(), output.end());
    }
    return result;
}

// A file with the given main-code lengths and one block of `body`.
std::vector<u8> HandFile(std::initializer_list<std::pair<int, int>> codeLengths, u32 uncompressedSize,
                         const std::vector<u8>& body, std::array<u32, 24> distances = FirstDistances())
{
    EmdLayout layout;
    for (auto [symbol, length] : codeLengths)
        layout.codeLengths[symbol] = static_cast<u8>(length);
    layout.compressedSizes = {static_cast<u32>(body.size())};
    layout.lastBlockSize = uncompressedSize;
    layout.distances = distances;
    std::vector<u8> bytes = BuildEmdHeader(layout);
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

u32 HeaderSize(const std::vector<u8>& bytes)
{
    return (u32{bytes[64]} << 24) | (u32{bytes[65]} << 16) | (u32{bytes[66]} << 8) | bytes[67];
}

// Writes a fresh check over the first H - 4 bytes, so that a changed header gets past it.
void FixCheck(std::vector<u8>& bytes)
{
    const u32 headerBytes = HeaderSize(bytes);
    if (headerBytes < 84 || headerBytes > bytes.size())
        return;
    const u32 check = Crc32(bytes.data(), headerBytes - 4);
    for (int i = 0; i < 4; i++)
        bytes[headerBytes - 4 + i] = static_cast<u8>(check >> (24 - 8 * i));
}

}  // namespace

TEST(Crc32, VariantOfTheFormat)
{
    const std::vector<u8> abc = Text("abc");
    EXPECT_EQ(Crc32(abc.data(), abc.size()), 0xCADBBEC2u);
    EXPECT_EQ(Crc32(abc.data(), 0), 0u);
}

// Hand-assembled files, field by field, so that writer and reader cannot share a misreading.
TEST(CompressedFile, GoldenFiles)
{
    struct Golden {
        const char* name;
        std::vector<u8> table;
        int log2BlockSize;
        std::string hex;
        std::vector<u64> offsets;
        u32 lastBlockSize;
        u32 storedBlocks;
    };
    const Golden goldens[] = {
        // "x": one stored block; the main code is the single length 1 of 'x'.
        {"stored", Text("x"), 13,
         "436f6d707265737365642062792054425041434b4552207620312e3020286329"
         "20313939312d2d3139393820596f6c76616e2046657272756e640d0a00000000"
         "0000009200000d1800000001004001f500000000000000000008004002002001"
         "801000a006003802001200a005803001a00e0078040022012009805002a01600"
         "b80600020bdb7bdef2437965dd98107b690a78",
         {146, 147}, 1, 1},
        // 40 times 'a' in blocks of 32: each block a literal and a match at distance 1, the first
        // with a length that takes 4 extra bits; the last block is 8 bytes.
        {"two blocks", std::vector<u8>(40, 'a'), 5,
         "436f6d707265737365642062792054425041434b4552207620312e3020286329"
         "20313939312d2d3139393820596f6c76616e2046657272756e640d0a00000000"
         "000000850000051800000002004001f500000000000000000000000000000000"
         "0850110c8531d0952d8d73e1194e95b5f004051e6279e3c79740478a40903c6d"
         "98b365d7b66240",
         {133, 134, 135}, 8, 0},
    };
    for (const Golden& golden : goldens) {
        SCOPED_TRACE(golden.name);
        const std::vector<u8> expected = FromHex(golden.hex);
        EmdOptions options;
        options.log2BlockSize = golden.log2BlockSize;
        options.distances = FirstDistances();
        const EmdFile written = WriteEmdFile(golden.table, options);
        EXPECT_EQ(written.bytes, expected);
        EXPECT_EQ(written.storedBlocks, golden.storedBlocks);

        FileHandle file = OpenBytesAsFile(expected);
        std::unique_ptr<CompressedFileInfo> info;
        ASSERT_EQ(ReadCompressedHeader(file.get(), info), 0);
        EXPECT_EQ(info->log2BlockSize, golden.log2BlockSize);
        EXPECT_EQ(info->blockSize, 1u << golden.log2BlockSize);
        EXPECT_EQ(info->blockCount, golden.offsets.size() - 1);
        EXPECT_EQ(std::vector<u64>(info->blockOffsets.get(), info->blockOffsets.get() + golden.offsets.size()),
                  golden.offsets);
        EXPECT_EQ(info->lastBlockSize, golden.lastBlockSize);
        EXPECT_EQ(info->distances, FirstDistances());
        EXPECT_EQ(CompressedTableBytes(*info), golden.table.size());

        const Decoding decoded = DecodeFile(expected);
        EXPECT_EQ(decoded.blockCode, 0);
        EXPECT_EQ(decoded.table, golden.table);
    }
}

// Small blocks written by hand: each main-code feature on its own.
TEST(CompressedFile, HandWrittenBlocks)
{
    struct Case {
        const char* name;
        std::vector<u8> file;
        std::vector<u8> expected;
    };
    std::array<u32, 24> distanceTwo = FirstDistances();
    distanceTwo[0] = 2;
    const Case cases[] = {
        // A single length 1 reads no bits: whatever the byte, every symbol is 'x'.
        {"single code", HandFile({{'x', 1}}, 5, {0x00}), Text("xxxxx")},
        {"single code ignores bits", HandFile({{'x', 1}}, 5, {0xFF}), Text("xxxxx")},
        // 'q' = 0, match (distance 1, length code 0) = 1: bits 0 1 1.
        {"short match repeats once", HandFile({{'q', 1}, {256, 1}}, 3, {0x60}), Text("qqq")},
        // match (distance 2, length 4) = 0, 'a' = 10, 'b' = 11: bits 10 11 0.
        {"short match of four", HandFile({{'a', 2}, {'b', 2}, {256 + 3, 1}}, 6, {0xB0}, distanceTwo),
         Text("ababab")},
        // The same stream in a last block of 5 bytes: the match stops at the block's end.
        {"match cut at the end", HandFile({{'a', 2}, {'b', 2}, {256 + 3, 1}}, 5, {0xB0}, distanceTwo),
         Text("ababa")},
        // Compressed size equal to the size: the bytes are the data, even if they look like a code.
        {"stored", HandFile({{'q', 1}, {256, 1}}, 3, {0x60, 0x61, 0x62}), {0x60, 0x61, 0x62}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoding decoded = DecodeFile(c.file);
        ASSERT_EQ(decoded.headerCode, 0);
        EXPECT_EQ(decoded.blockCode, 0);
        EXPECT_EQ(decoded.table, c.expected);
    }
}

TEST(CompressedFile, BrokenBlocksAreReported)
{
    std::array<u32, 24> distanceFive = FirstDistances();
    distanceFive[0] = 5;
    std::array<u32, 24> distanceZero = FirstDistances();
    distanceZero[0] = 0;
    struct Case {
        const char* name;
        std::vector<u8> file;
    };
    const Case cases[] = {
        // 20 one-bit symbols from one byte: the stream runs past its block.
        {"stream past its bytes", HandFile({{'a', 1}, {'b', 1}}, 20, {0x55})},
        // A match first thing: nothing to copy from.
        {"match at the start", HandFile({{'a', 1}, {256, 1}}, 4, {0x80})},
        // Two literals, then distance 5: before the output's start.
        {"match before the start", HandFile({{'a', 1}, {256, 1}}, 6, {0x20}, distanceFive)},
        // Distance 0 would copy output not yet written.
        {"distance zero", HandFile({{'a', 1}, {256, 1}}, 6, {0x40}, distanceZero)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoding decoded = DecodeFile(c.file);
        ASSERT_EQ(decoded.headerCode, 0);
        EXPECT_EQ(decoded.blockCode, BlockErrorBroken);
    }
}

TEST(CompressedFile, BadBlockCalls)
{
    const EmdFile written = WriteEmdFile(std::vector<u8>(20000, 7));
    FileHandle file = OpenBytesAsFile(written.bytes);
    std::unique_ptr<CompressedFileInfo> info;
    ASSERT_EQ(ReadCompressedHeader(file.get(), info), 0);
    ASSERT_EQ(info->blockCount, 3u);
    auto state = std::make_unique<DecodeState>();
    std::vector<u8> slot(TablebaseBlockBytes);

    EXPECT_EQ(LoadCompressedBlock(*state, *info, file.get(), 3, slot.data()), BlockErrorNumber);
    state->mark = 0;
    EXPECT_EQ(ReadCompressedBlock(*state, *info, file.get(), 0), BlockErrorBadState);
    ResetDecodeState(*state, slot.data());
    EXPECT_EQ(DecodeBlock(*info, *state, slot.data() + 10), BlockErrorBadState);  // no block read

    // The file cut inside the last block: its bytes cannot be read.
    std::vector<u8> cut(written.bytes.begin(), written.bytes.end() - 1);
    FileHandle cutFile = OpenBytesAsFile(cut);
    EXPECT_EQ(LoadCompressedBlock(*state, *info, cutFile.get(), 2, slot.data()), BlockErrorRead);
    EXPECT_EQ(LoadCompressedBlock(*state, *info, cutFile.get(), 0, slot.data()), 0);
}

TEST(CompressedFile, HeaderDamage)
{
    const EmdFile written = WriteEmdFile(std::vector<u8>(20000, 7));
    const std::vector<u8>& good = written.bytes;
    ASSERT_EQ(HeaderCode(good), 0);
    const u32 headerBytes = HeaderSize(good);

    struct Case {
        const char* name;
        std::function<void(std::vector<u8>&)> damage;
        bool fixCheck;
        i32 code;
    };
    const Case cases[] = {
        {"short file", [](auto& b) { b.resize(79); }, false, HeaderErrorShortRead},
        {"banner letter", [](auto& b) { b[0] = 'c'; }, false, HeaderErrorBanner},
        {"banner zero byte", [](auto& b) { b[63] = 1; }, false, HeaderErrorBanner},
        {"H below 84", [](auto& b) { b[64] = b[65] = b[66] = 0; b[67] = 83; }, false, HeaderErrorSizes},
        {"log2 above 16", [](auto& b) { b[70] = 17; }, false, HeaderErrorSizes},
        {"23 distances", [](auto& b) { b[71] = 23; }, false, HeaderErrorDistanceCount},
        {"format mark", [](auto& b) { b[79] ^= 1; }, false, HeaderErrorFormatMark},
        {"H past the file", [](auto& b) { b[64] = 0x7F; }, false, HeaderErrorRestUnreadable},
        {"header cut", [&](auto& b) { b.resize(headerBytes - 1); }, false, HeaderErrorRestUnreadable},
        {"check", [&](auto& b) { b[headerBytes - 1] ^= 0x10; }, false, HeaderErrorCheck},
        {"unread byte", [](auto& b) { b[80] ^= 0x10; }, false, HeaderErrorCheck},
        // Checked headers whose streams do not fit.
        {"N too big for H", [](auto& b) { b[72] = 0x10; }, true, HeaderErrorSizes},
        {"code lengths past the check",
         [&](auto& b) {
             // H moved in by 3 bytes over a stream that needs them all.
             const u32 h = headerBytes - 3;
             b[66] = static_cast<u8>(h >> 8);
             b[67] = static_cast<u8>(h);
         },
         true, HeaderErrorCodeLengths},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<u8> bytes = good;
        c.damage(bytes);
        if (c.fixCheck)
            FixCheck(bytes);
        EXPECT_EQ(HeaderCode(bytes), c.code);
    }
}

// Code-length streams built bit by bit; the CRC is written by the layout writer, so only the
// stream decides.
TEST(CompressedFile, CodeLengthStreams)
{
    EmdLayout layout;
    layout.compressedSizes = {4};
    layout.lastBlockSize = 4;
    const std::vector<u8> valid = BuildEmdHeader(layout);  // all lengths 0: the single bit 1
    ASSERT_EQ(HeaderCode(valid), 0);

    // Replaces the code-length stream (its first byte to the check) with `stream`.
    const u32 streamAt = 80 + 8 + (26 * 13 + 7) / 8;
    auto withStream = [&](const std::vector<u8>& stream) {
        std::vector<u8> bytes(streamAt + stream.size());
        std::copy(valid.begin(), valid.begin() + streamAt, bytes.begin());
        std::copy(stream.begin(), stream.end(), bytes.begin() + streamAt);
        const u32 h = static_cast<u32>(bytes.size() + 4);
        for (int i = 0; i < 4; i++)
            bytes[64 + i] = static_cast<u8>(h >> (24 - 8 * i));
        bytes.resize(h);
        FixCheck(bytes);
        bytes.insert(bytes.end(), {1, 2, 3, 4});
        return bytes;
    };
    struct Case {
        const char* name;
        std::vector<u8> stream;
        i32 code;
    };
    const Case cases[] = {
        {"all zero", {0x80}, 0},
        // Meta lengths, width 1: a zero run of 16 from count 120 passes 128.
        // 0 0 00001, then (0 1111) x 7 = 112 zeros, 0 0111 = 8 more (120), 0 1111 = 16 more.
        {"meta zero run past 128", {0x02, 0xF7, 0xBD, 0xEF, 0x7B, 0xCE, 0xF0}, HeaderErrorCodeLengths},
        // A lone meta length of 2 (not 1) makes code A invalid.
        // 0 0 00010 10, then (00 1111) x 7 and 00 1110: 127 zeros.
        {"code A with one length 2", {0x05, 0x1E, 0x79, 0xE7, 0x9E, 0x79, 0xE7, 0x00}, HeaderErrorCodeLengths},
        {"stream cut", {0x00}, HeaderErrorCodeLengths},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HeaderCode(withStream(c.stream)), c.code);
    }

    // Main lengths that are not a complete code: two symbols of length 2.
    EmdLayout incomplete = layout;
    incomplete.codeLengths['a'] = 2;
    incomplete.codeLengths['b'] = 2;
    EXPECT_EQ(HeaderCode(BuildEmdHeader(incomplete)), HeaderErrorMainCode);
    // Over-full: three symbols of length 1.
    EmdLayout overfull = layout;
    overfull.codeLengths['a'] = overfull.codeLengths['b'] = overfull.codeLengths['c'] = 1;
    EXPECT_EQ(HeaderCode(BuildEmdHeader(overfull)), HeaderErrorMainCode);
    // A single length that is not 1.
    EmdLayout single = layout;
    single.codeLengths['a'] = 3;
    EXPECT_EQ(HeaderCode(BuildEmdHeader(single)), HeaderErrorMainCode);
}

TEST(CompressedFile, StartUpTexts)
{
    const std::vector<u8> good = WriteEmdFile(std::vector<u8>(20000, 7)).bytes;
    std::vector<u8> banner = good;
    banner[5] ^= 1;
    std::vector<u8> check = good;
    check[100] ^= 1;
    std::vector<u8> longHeader = good;
    longHeader[64] = 0x7F;
    const std::vector<u8> smallBlocks = WriteEmdFile(std::vector<u8>(20000, 7), {12, std::nullopt}).bytes;

    struct Case {
        const char* name;
        const std::vector<u8>& bytes;
        const char* text;
    };
    const Case cases[] = {
        {"good", good, ""},
        {"banner", banner, "*** Unable to read tb/krk.nbw.emd - read error\n"},
        {"check", check, "*** Unable to read tb/krk.nbw.emd - file broken\n"},
        {"header past the file", longHeader, "*** Unable to read tb/krk.nbw.emd - out of memory\n"},
        {"block size", smallBlocks, "*** tb/krk.nbw.emd: Unsupported block size 4096\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileHandle file = OpenBytesAsFile(c.bytes);
        const CompressedHeaderCheck result = CheckCompressedTableHeader(file.get(), "tb/krk.nbw.emd");
        EXPECT_EQ(result.failureText, c.text);
        EXPECT_EQ(result.information != nullptr, *c.text == '\0');
    }
    EXPECT_EQ(HeaderFailureText("a.emd", BlockErrorNumber), "*** Unable to read a.emd - error 217095\n");
    EXPECT_EQ(DecodeStateFailureText(), "*** Cannot allocate decode block: error code 211973\n");
}

namespace {

std::vector<u8> RandomBytes(std::size_t size, u32 seed)
{
    std::mt19937 random(seed);
    std::vector<u8> bytes(size);
    for (u8& b : bytes)
        b = static_cast<u8>(random());
    return bytes;
}

// Every byte value equally often in each 8,192 bytes, in random order: a prefix code cannot
// shorten it, so blocks of that size are stored.
std::vector<u8> Incompressible(std::size_t size, u32 seed)
{
    std::mt19937 random(seed);
    std::vector<u8> bytes(size);
    for (std::size_t start = 0; start < size; start += 8192) {
        const std::size_t end = std::min(size, start + 8192);
        for (std::size_t i = start; i < end; i++)
            bytes[i] = static_cast<u8>(i);
        for (std::size_t i = end - 1; i > start; i--)
            std::swap(bytes[i], bytes[start + random() % (i - start + 1)]);
    }
    return bytes;
}

// Runs of random bytes with random lengths: many matches at distance 1 and long lengths.
std::vector<u8> Runs(std::size_t size, u32 seed)
{
    std::mt19937 random(seed);
    std::vector<u8> bytes;
    while (bytes.size() < size) {
        const std::size_t run = 1 + random() % 300;
        bytes.insert(bytes.end(), std::min(run, size - bytes.size()), static_cast<u8>(random()));
    }
    return bytes;
}

// Like a tablebase: a value per index from a few squares' worth of structure.
std::vector<u8> TableLike(std::size_t size)
{
    std::vector<u8> bytes(size);
    for (std::size_t i = 0; i < size; i++) {
        const u32 a = i % 64, b = (i / 64) % 64;
        bytes[i] = static_cast<u8>((a == b || a + 1 == b) ? 127 : (a * 7 + b * 3) % 29 == 0 ? 200 : (b % 8) + 1);
    }
    return bytes;
}

// Bytes of very unequal frequency (each value half as likely as the one before): the code gets
// lengths above 13 bits, which are decoded through the tree.
std::vector<u8> Skewed(std::size_t size, u32 seed)
{
    std::mt19937 random(seed);
    std::vector<u8> bytes(size);
    for (u8& b : bytes)
        b = static_cast<u8>(std::countr_zero(random() | 0x80000000u) * 7);
    return bytes;
}

}  // namespace

TEST(CompressedFile, RoundTrips)
{
    struct Data {
        const char* name;
        std::vector<u8> (*make)(std::size_t);
        enum { Either, Stored, Compressed } blocks;
    };
    const Data kinds[] = {
        {"random", [](std::size_t n) { return RandomBytes(n, 11); }, Data::Either},
        {"incompressible", [](std::size_t n) { return Incompressible(n, 14); }, Data::Stored},
        {"runs", [](std::size_t n) { return Runs(n, 12); }, Data::Compressed},
        {"all equal", [](std::size_t n) { return std::vector<u8>(n, 0x55); }, Data::Compressed},
        {"table-like", TableLike, Data::Compressed},
        {"skewed", [](std::size_t n) { return Skewed(n, 13); }, Data::Compressed},
    };
    for (int log2 : {8, 11, 13}) {
        const std::size_t block = std::size_t{1} << log2;
        for (std::size_t size : {std::size_t{1}, block - 1, block, 3 * block + 17}) {
            for (const Data& kind : kinds) {
                SCOPED_TRACE(std::string(kind.name) + " log2 " + std::to_string(log2) + " size " + std::to_string(size));
                const std::vector<u8> table = kind.make(size);
                const EmdFile written = WriteEmdFile(table, {log2, std::nullopt});
                const Decoding decoded = DecodeFile(written.bytes);
                ASSERT_EQ(decoded.headerCode, 0);
                EXPECT_EQ(decoded.blockCode, 0);
                EXPECT_EQ(decoded.table, table);
                const u32 blocks = static_cast<u32>(written.layout.compressedSizes.size());
                if ((kind.blocks == Data::Stored && size >= 8192) || size == 1) {
                    EXPECT_EQ(written.storedBlocks, blocks);
                } else if (kind.blocks == Data::Compressed && size >= block) {
                    EXPECT_LT(written.storedBlocks, blocks);  // the compressed path is exercised
                }
            }
        }
    }
}

TEST(CompressedFile, LongCodesGoThroughTheTree)
{
    const std::vector<u8> table = Skewed(5 * 8192 + 1000, 21);
    const EmdFile written = WriteEmdFile(table);
    EXPECT_GT(*std::max_element(written.layout.codeLengths.begin(), written.layout.codeLengths.end()),
              MainFirstLevelBits);
    EXPECT_EQ(written.storedBlocks, 0u);
    const Decoding decoded = DecodeFile(written.bytes);
    EXPECT_EQ(decoded.blockCode, 0);
    EXPECT_EQ(decoded.table, table);
}

// Decoding a block in several calls (pending matches carried over) gives the same bytes.
TEST(CompressedFile, DecodeInSteps)
{
    std::vector<u8> table = Runs(8192, 31);
    const std::vector<u8> tail = TableLike(8192);
    table.insert(table.end(), tail.begin(), tail.end());
    const EmdFile written = WriteEmdFile(table);
    FileHandle file = OpenBytesAsFile(written.bytes);
    std::unique_ptr<CompressedFileInfo> info;
    ASSERT_EQ(ReadCompressedHeader(file.get(), info), 0);
    auto state = std::make_unique<DecodeState>();
    for (u32 step : {1u, 7u, 100u, 4096u}) {
        for (u32 block = 0; block < info->blockCount; block++) {
            SCOPED_TRACE("step " + std::to_string(step) + " block " + std::to_string(block));
            std::vector<u8> output(TablebaseBlockBytes);
            ResetDecodeState(*state, output.data());
            ASSERT_EQ(ReadCompressedBlock(*state, *info, file.get(), block), 0);
            for (u32 end = step; end < TablebaseBlockBytes + step; end += step)
                ASSERT_EQ(DecodeBlock(*info, *state, output.data() + std::min(end, TablebaseBlockBytes)), 0);
            EXPECT_TRUE(std::equal(output.begin(), output.end(), table.begin() + block * TablebaseBlockBytes));
        }
    }
}

// Random damage to a valid file, with a fixed seed: never a crash, an access out of bounds or a
// hang; header damage gives a header code, block damage a broken block or different bytes.
TEST(CompressedFile, RandomDamage)
{
    std::vector<u8> table = TableLike(2 * 8192);
    for (const auto& part : {Runs(8192, 41), Skewed(8192, 42), RandomBytes(3000, 43)})
        table.insert(table.end(), part.begin(), part.end());
    const EmdFile written = WriteEmdFile(table);
    const std::vector<u8>& good = written.bytes;
    const u32 headerBytes = HeaderSize(good);
    ASSERT_GE(written.storedBlocks, 1u);  // stored blocks take damage too

    const std::set<i32> headerCodes = {0, HeaderErrorShortRead, HeaderErrorBanner, HeaderErrorSizes,
                                       HeaderErrorDistanceCount, HeaderErrorFormatMark, HeaderErrorRestUnreadable,
                                       HeaderErrorCheck, HeaderErrorCodeLengths, HeaderErrorMainCode};
    const std::set<i32> blockCodes = {0, BlockErrorBroken, BlockErrorRead, BlockErrorBadState};
    std::mt19937 random(20240601);
    int broken = 0;
    int different = 0;
    int checkedHeaders = 0;
    for (int round = 0; round < 600; round++) {
        std::vector<u8> bytes = good;
        const int mode = round % 4;
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < changes; i++) {
            if (mode == 0) {  // blocks only
                bytes[headerBytes + random() % (bytes.size() - headerBytes)] ^= static_cast<u8>(1u << (random() % 8));
            } else if (mode == 1) {  // header fields and streams, the check rewritten
                bytes[64 + random() % (headerBytes - 68)] = static_cast<u8>(random());
            } else if (mode == 2) {  // anywhere
                bytes[random() % bytes.size()] = static_cast<u8>(random());
            }
        }
        if (mode == 1)
            FixCheck(bytes);
        if (mode == 3)
            bytes.resize(random() % bytes.size());

        const Decoding decoded = DecodeFile(bytes);
        EXPECT_TRUE(headerCodes.count(decoded.headerCode)) << decoded.headerCode;
        EXPECT_TRUE(blockCodes.count(decoded.blockCode)) << decoded.blockCode;
        if (mode == 0) {
            EXPECT_EQ(decoded.headerCode, 0);
            EXPECT_TRUE(decoded.blockCode == 0 || decoded.blockCode == BlockErrorBroken);
            broken += decoded.blockCode == BlockErrorBroken;
            different += decoded.blockCode == 0 && decoded.table != table;
        }
        if (mode == 1)
            checkedHeaders += decoded.headerCode == 0 && decoded.table != table;
    }
    // Both outcomes of block damage, and readable but changed headers, really happened.
    EXPECT_GT(broken, 0);
    EXPECT_GT(different, 0);
    EXPECT_GT(checkedHeaders, 0);
}

// Blocks past 2 GB and 4 GB: a sparse file of 524,289 stored blocks with two blocks written.
TEST(CompressedFile, OffsetsPastFourGigabytes)
{
    const u32 blockCount = (1u << 19) + 1;
    EmdLayout layout;
    layout.compressedSizes.assign(blockCount, TablebaseBlockBytes);
    layout.lastBlockSize = 100;
    layout.compressedSizes.back() = 100;
    layout.distances = FirstDistances();
    const std::vector<u8> header = BuildEmdHeader(layout);
    const u64 beyondTwo = header.size() + u64{(1u << 18) + 5} * TablebaseBlockBytes;
    const u64 last = header.size() + u64{blockCount - 1} * TablebaseBlockBytes;
    const std::vector<u8> middleBlock = RandomBytes(TablebaseBlockBytes, 51);
    const std::vector<u8> lastBlock = RandomBytes(100, 52);

    const std::filesystem::path path = std::filesystem::temp_directory_path()
                                       / ("marox-emd-" + std::to_string(std::random_device{}()) + ".emd");
    struct Remover {
        std::filesystem::path path;
        ~Remover() { std::filesystem::remove(path); }
    } remover{path};
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
        out.seekp(static_cast<std::streamoff>(beyondTwo));
        out.write(reinterpret_cast<const char*>(middleBlock.data()), static_cast<std::streamsize>(middleBlock.size()));
        out.seekp(static_cast<std::streamoff>(last));
        out.write(reinterpret_cast<const char*>(lastBlock.data()), static_cast<std::streamsize>(lastBlock.size()));
        ASSERT_TRUE(out.good());
    }

    FileHandle file(platform::OpenFileForReading(path.string().c_str()));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(platform::FileLength(file.get()), static_cast<i64>(last + 100));
    std::unique_ptr<CompressedFileInfo> info;
    ASSERT_EQ(ReadCompressedHeader(file.get(), info), 0);
    EXPECT_EQ(info->blockOffsets[blockCount - 1], last);
    EXPECT_EQ(CompressedTableBytes(*info), u64{blockCount - 1} * TablebaseBlockBytes + 100);

    auto state = std::make_unique<DecodeState>();
    std::vector<u8> slot(TablebaseBlockBytes);
    ASSERT_EQ(LoadCompressedBlock(*state, *info, file.get(), (1u << 18) + 5, slot.data()), 0);
    EXPECT_EQ(slot, middleBlock);
    ASSERT_EQ(LoadCompressedBlock(*state, *info, file.get(), blockCount - 1, slot.data()), 0);
    EXPECT_TRUE(std::equal(lastBlock.begin(), lastBlock.end(), slot.begin()));
    ASSERT_EQ(LoadCompressedBlock(*state, *info, file.get(), 3, slot.data()), 0);
    EXPECT_EQ(slot, std::vector<u8>(TablebaseBlockBytes, 0));
}
