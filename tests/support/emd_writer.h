// Test-only writer of compressed tablebase files: byte tables become files in the compressed
// block format (one main code and one set of 24 distances per file; a block that would not
// shrink is stored). Also writes headers from a given layout, for damaged and unusual files.
#pragma once

#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/types.h"

// What a header records, written as it stands (no field is checked).
struct EmdLayout {
    int log2BlockSize = 13;
    std::vector<u32> compressedSizes;  // one per block; the block size itself is written as 0
    u32 lastBlockSize = 0;             // likewise
    std::array<u32, 24> distances{};
    std::array<u8, 1024> codeLengths{};  // of the main code
};

// The header bytes, from the banner to the check.
std::vector<u8> BuildEmdHeader(const EmdLayout& layout);

struct EmdOptions {
    int log2BlockSize = 13;
    // Chosen from the table's own repeats when absent.
    std::optional<std::array<u32, 24>> distances;
};

struct EmdFile {
    std::vector<u8> bytes;  // the whole file
    EmdLayout layout;
    u32 storedBlocks = 0;
};

EmdFile WriteEmdFile(const std::vector<u8>& table, const EmdOptions& options = {});

// A table too large to hold or to parse (the 16-bit six-piece classes run to gigabytes), in blocks
// of 8,192 bytes that each repeat a pattern of their own: block b is the `period` bytes that
// patternOf(b, pattern) writes, over and over, cut at the block's end (the last block ends with the
// table). Each block is coded as the pattern's literals and one match, so that it costs a few bytes.
using EmdPatternOf = std::function<void(u32 block, std::span<u8> pattern)>;
EmdFile WriteRepeatingEmdFile(u64 tableBytes, u32 period, const EmdPatternOf& patternOf);

// An anonymous temporary file holding `bytes`, positioned at its start.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;
FileHandle OpenBytesAsFile(const std::vector<u8>& bytes);
