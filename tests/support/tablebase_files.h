// Tablebase files for the tests: zero files of any length that take no room, synthetic tables whose
// every byte is a known function of its index, and a counting wrapper around the cache's block loads.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/types.h"
#include "platform/file.h"
#include "core/tablebases/block_cache.h"
#include "tests/support/scratch.h"

// Forgets every registration (a fresh empty directory is walked) and, when the cache is laid out,
// empties it.
void ForgetTablebases();

// Registers the files of `directory` and lays the cache out, failing the test on a start-up error.
// Returns the largest piece count.
i32 RegisterAndLayOut(const std::string& directory);

// A test that begins and ends with no tablebase registered, its files in a scratch directory.
class TablebaseFilesTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    ScratchDirectory scratch;
};

// A file of `bytes` zero bytes; the file system keeps it sparse, so large tables cost nothing.
void WriteZeroFile(const std::string& path, u64 bytes);

// The byte of index `index` of a synthetic table: 1 to 126, different between neighbouring blocks.
u8 SyntheticTableByte(u64 index);
void WriteSyntheticTable(const std::string& path, u64 bytes);

// The table as a file's bytes.
void WriteTableFile(const std::string& path, const std::vector<u8>& bytes);

// While it lives, every block the cache loads is counted, by class, side and block.
class CBlockLoadCounter {
public:
    CBlockLoadCounter();
    ~CBlockLoadCounter();
    CBlockLoadCounter(const CBlockLoadCounter&) = delete;
    CBlockLoadCounter& operator=(const CBlockLoadCounter&) = delete;

    int Total() const;
    int Loads(int id, int side, u32 block) const;
    void Clear();

private:
    TablebaseBlockLoader previous_;
};

// While it lives, the process opens no more files until it closes one, as when the system has no
// handles left: its limit on open files is the lowest free descriptor. Active() is false when the
// limit could not be lowered.
class CFileHandlesUsedUp {
public:
    CFileHandlesUsedUp();
    ~CFileHandlesUsedUp();
    CFileHandlesUsedUp(const CFileHandlesUsedUp&) = delete;
    CFileHandlesUsedUp& operator=(const CFileHandlesUsedUp&) = delete;

    bool Active() const { return active_; }

private:
    platform::OpenFileLimit previous_{};
    bool active_ = false;
};
