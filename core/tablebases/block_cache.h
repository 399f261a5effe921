// The block cache of the tablebase files and the decoding of a table entry. Files are read in blocks
// of 8,192 bytes into one cache of 2,025 blocks carved from a static pool of 16 MB: a block is found
// through the 32 chains of its class side (by block number modulo 32) and recycled in
// least-recently-used order. Main thread only; nothing is allocated after start-up.
#pragma once

#include <cstdio>

#include "core/types.h"
#include "core/tablebases/compressed_file.h"
#include "core/tablebases/descriptors.h"

constexpr u32 TablebaseCachePoolBytes = 16u * 1024 * 1024;
constexpr i32 TablebaseCacheBlocks = 2025;
// One block and the room the block decoder may need past its end.
constexpr u32 TablebaseSlotBytes = TablebaseBlockBytes + 36;
constexpr int TablebaseChainCount = 32;
// The value, and the byte, of "no value": illegal, broken, or not to be had.
constexpr i32 TablebaseNoValue = 32767;

// One cache block. At any time either on the free list, or on the use list and in exactly one chain.
struct TablebaseCacheBlock {
    i32 classId;
    i32 side;             // 0 for a symmetric class
    u32 block;            // block number in the file
    u32 validBytes;       // bytes of the slot that the file filled; the rest answers "no value"
    TablebaseCacheBlock* older;      // use list; the next free record while free
    TablebaseCacheBlock* newer;      // use list
    TablebaseCacheBlock* chainNext;  // chain of the class side's bucket, most recently used first
    TablebaseCacheBlock* chainPrev;
    u8* data;  // the record's slot, its own for ever
};

// The records and their slots fill the pool (one more would not fit with 64-bit pointers; the
// 32-bit target keeps the same count so that both read the same blocks).
static_assert(TablebaseCacheBlocks * (sizeof(TablebaseCacheBlock) + TablebaseSlotBytes) <= TablebaseCachePoolBytes);

// The one block reader of the cache: present once a compressed file is registered.
extern DecodeState* TablebaseDecodeState;

// 0 until main lays the cache out, then 2,025; registration never touches the cache before that.
extern i32 TablebaseCacheBlockCount;

// main's step after registration: the pool becomes 2,025 free records and ResetTablebaseCache runs.
void LayOutTablebaseCache();

// Closes every tablebase file and lays the cache out empty: every record free, every chain empty.
void ResetTablebaseCache();

// The byte at `offset` of block `block` of the class side's file, read as a signed byte, or 32767
// when the block cannot be had (then the class side is given up: its fileName is cleared).
i32 GetTablebaseByte(int id, int side, u32 block, u32 offset);

// The value of table entry `index` of the class side (0: White to move, 1: Black to move), in the
// probe's scale: 0 a draw, 32641..32766 a win for the side to move (32766 mates at once), -32641..
// -32766 a loss (-32766 is mated now), or 32767 for no value (illegal, broken, unregistered, index
// beyond the file, or the block could not be read).
i32 ReadTablebaseValue(int id, int side, u32 index);

// How the cache fills a slot from the class side's open file: a plain block read straight in, a
// compressed block decoded into it. False when the block cannot be had; `validBytes` is how much of
// the slot the block filled.
bool LoadTablebaseBlock(TablebaseDescriptor& descriptor, int side, u32 block, u8* slot, u32& validBytes);

// The filler the cache calls; tests put a counting wrapper around LoadTablebaseBlock. Returns the
// filler it replaces.
using TablebaseBlockLoader = bool (*)(TablebaseDescriptor& descriptor, int side, u32 block, u8* slot,
                                      u32& validBytes);
TablebaseBlockLoader SetTablebaseBlockLoader(TablebaseBlockLoader loader);
