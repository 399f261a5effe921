/*
 * Test helpers for tablebase files. They reset the registry by registering an empty scratch
 * directory, write zero-filled or synthetic tables, and count block loads through a replaced
 * loader. A guard object lowers the open-file limit while it lives. The load counter's constructor
 * installs CountingLoader, which tallies each load and then performs the real block load; its
 * destructor puts the earlier loader back.
 */
#include "tests/support/tablebase_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/tablebases/registry.h"
#include "tests/support/scratch.h"
#include "tests/support/tablebase_positions.h"

namespace {

// These live at file level because the loader is a plain function with no context, so every
// counter instance shares the same tallies.
std::map<std::tuple<int, int, u32>, int> LoadCounts;
int LoadTotal = 0;

bool CountingLoader(TablebaseDescriptor& descriptor, int side, u32 block, u8* slot, u32& validBytes)
{
    ++LoadCounts[{descriptor.id, side, block}];
    ++LoadTotal;
    return LoadTablebaseBlock(descriptor, side, block, slot, validBytes);
}

}  // namespace

void ForgetTablebases()
{
    ScratchDirectory empty;
    // Registering an empty directory replaces whatever was registered with nothing, hence the
    // expected largest piece count of 0.
    const TablebaseRegistration registration = RegisterTablebases(empty.Path("").c_str());
    EXPECT_EQ(registration.maxPieces, 0);
    EXPECT_TRUE(registration.failureText.IsEmpty());
}

void TablebaseFilesTest::SetUp()
{
    EnsureTablebaseTables();
    ForgetTablebases();
}

void TablebaseFilesTest::TearDown()
{
    ForgetTablebases();
}

i32 RegisterAndLayOut(const std::string& directory)
{
    const TablebaseRegistration registration = RegisterTablebases(directory.c_str());
    EXPECT_TRUE(registration.failureText.IsEmpty()) << registration.failureText.GetString();
    LayOutTablebaseCache();
    return registration.maxPieces;
}

void WriteZeroFile(const std::string& path, u64 bytes)
{
    { std::ofstream create(path, std::ios::binary | std::ios::trunc); }
    std::filesystem::resize_file(path, bytes);
}

u8 SyntheticTableByte(u64 index)
{
    // Index 0 mixes to 0 and gives byte 1. The remainder modulo 126, plus 1, keeps every byte
    // within 1 to 126.
    const u64 mixed = (index ^ (index >> 13)) * 0x9E3779B97F4A7C15ull;
    return static_cast<u8>(1 + (mixed >> 40) % 126);
}

void WriteSyntheticTable(const std::string& path, u64 bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    std::vector<char> chunk(1 << 20);
    for (u64 start = 0; start < bytes; start += chunk.size()) {
        // The last chunk may be short: 1572864 bytes give one full 1048576-byte write and then one
        // of 524288 bytes.
        const std::size_t count = static_cast<std::size_t>(std::min<u64>(chunk.size(), bytes - start));
        for (std::size_t i = 0; i < count; ++i)
            chunk[i] = static_cast<char>(SyntheticTableByte(start + i));
        file.write(chunk.data(), static_cast<std::streamsize>(count));
    }
    ASSERT_TRUE(file.good()) << path;
}

void WriteTableFile(const std::string& path, const std::vector<u8>& bytes)
{
    WriteFileBytes(path, std::string(bytes.begin(), bytes.end()));
}

CBlockLoadCounter::CBlockLoadCounter() : previous_(SetTablebaseBlockLoader(&CountingLoader)) { Clear(); }

CBlockLoadCounter::~CBlockLoadCounter() { SetTablebaseBlockLoader(previous_); }

int CBlockLoadCounter::Total() const { return LoadTotal; }

int CBlockLoadCounter::Loads(int id, int side, u32 block) const
{
    const auto found = LoadCounts.find({id, side, block});
    return found == LoadCounts.end() ? 0 : found->second;
}

void CBlockLoadCounter::Clear()
{
    LoadCounts.clear();
    LoadTotal = 0;
}

CFileHandlesUsedUp::CFileHandlesUsedUp()
{
    if (!platform::GetOpenFileLimit(previous_))
        return;
    const int lowestFree = platform::LowestFreeFileDescriptor();
    if (lowestFree < 0)
        return;
    // The soft limit becomes the lowest free descriptor, so the next open would need a descriptor
    // at or above the limit. The hard maximum is kept, and active_ records whether the change
    // took, so the destructor restores only a limit it actually changed.
    active_ = platform::SetOpenFileLimit({static_cast<u64>(lowestFree), previous_.maximum});
}

CFileHandlesUsedUp::~CFileHandlesUsedUp()
{
    if (active_) {
        EXPECT_TRUE(platform::SetOpenFileLimit(previous_));
    }
}
