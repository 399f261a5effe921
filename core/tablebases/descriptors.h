// The table of the material classes that Nalimov tablebase files exist for: one descriptor per
// class with its flags, its two index calculators, its name and the compiled-in file lengths, and the
// per-side fields that registration and the block cache fill in.
#pragma once

#include <array>
#include <cstdio>

#include "core/types.h"
#include "core/tablebases/class_table.h"
#include "core/tablebases/tablebase_board.h"

struct CompressedFileInfo;
struct TablebaseCacheBlock;

struct TablebaseDescriptor {
    i32 id;
    u32 flags;
    TablebaseIndexFunction indexFunction[2];  // [0] White to move, [1] Black to move
    char name[8];
    u32 expectedLength[2];  // entries per side; 0 unchecked; registration stores the measured length
    // Per side; a symmetric class uses element 0 only. Empty until registration and the cache fill them.
    char* fileName[2];   // owned copy of the registered file's path; cleared when the cache gives it up
    std::FILE* file[2];  // opened by the block cache on first use
    CompressedFileInfo* decodeInfo[2];   // present for a compressed file
    TablebaseCacheBlock** hashHeads[2];  // present exactly when the side is registered
    // The entries the registered file holds: an index at or beyond it has no value. Equal to
    // expectedLength except for a plain 16-bit file, whose length registration does not check.
    u64 tableEntries[2];
};

extern std::array<TablebaseDescriptor, TablebaseClassCount> TablebaseDescriptors;

// Closes every open tablebase file and clears its handle.
void CloseTablebaseFiles();
