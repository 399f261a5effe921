// Entry counts of the hash tables from a size in megabytes. The bytes per entry are fixed numbers,
// not sizeof: an entry is smaller on the 32-bit target and both targets must size their tables
// alike, or they would search differently.
#pragma once

#include "core/types.h"

constexpr i64 TransTableEntryBytes = 48;
constexpr i64 PawnHashEntryBytes = 24;

// The largest 2^k - 1 (k >= 1) not above megabytes * 1,048,576 / entryBytes; never below 1, so a
// zero or negative setting still gives a usable table, and never above what an i32 count holds.
constexpr i32 HashEntryCount(i64 megabytes, i64 entryBytes)
{
    const i64 limit = megabytes > 0 ? megabytes * 1048576 / entryBytes : 0;
    i64 count = 1;
    while (count * 2 + 1 <= limit && count * 2 + 1 <= 0x7FFFFFFF)
        count = count * 2 + 1;
    return static_cast<i32>(count);
}
