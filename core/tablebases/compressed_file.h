// Compressed tablebase files: the table cut into blocks, each compressed on its own with one
// prefix code over literals and back-references to 24 fixed distances, so that any block can be
// read without the others. Registration reads and checks the header once; the block cache then
// reads and decodes one block at a time into its slot.
//
// Layout (big-endian numbers, bit streams most significant bit first):
//   0   64 bytes  banner (60 characters and four zero bytes)
//   64  4         H, the header size counted from the start of the file, check included
//   68  2         unused
//   70  1         log2 of the block size
//   71  1         number of match distances, 24
//   72  4         N, the number of blocks
//   76  4         format mark
//   80  8 x N     unused (covered by the check)
//   then          size stream: N compressed sizes, the last block's size and the 24 distances,
//                 log2 bits each (0 stands for the block size in the N + 1 sizes), byte-padded
//   then          code-length stream: the 1,024 lengths of the main code, coded with two codes
//   H - 4 4       Crc32 of bytes 0 to H - 5
//   H             the blocks; a block whose compressed size equals its size is stored as is
#pragma once

#include <array>
#include <cstdio>
#include <memory>

#include "core/types.h"
#include "platform/cstring.h"
#include "core/tablebases/prefix_code.h"

// The 60 characters and the four zero bytes (the terminator is the fourth).
inline constexpr char CompressedBanner[] =
    "Compressed by TBPACKER v 1.0 (c) 1991--1998 Yolvan Ferrund\r\n\0\0\0";
constexpr int CompressedBannerBytes = 64;
static_assert(sizeof(CompressedBanner) == CompressedBannerBytes);

constexpr int CompressedFixedBytes = 80;
constexpr u32 MinCompressedHeaderBytes = 84;
constexpr int MaxLog2BlockSize = 16;
constexpr int MatchDistanceCount = 24;
constexpr u32 CompressedFormatMark = 0x004001F5;

constexpr int MainCodeSymbols = 1024;
constexpr int MainFirstLevelBits = 13;
constexpr int MainTreeEntries = 2048;

// The only block size the tablebase reader takes, and what one cache slot holds.
constexpr u32 TablebaseBlockBytes = 8192;
// Blocks up to this size fit the decode state's input and a caller's output slot.
constexpr u32 DecodeInputBytes = 8192;
constexpr u32 DecodeStateMark = 0x79A3F29D;

// Error codes are number * 256 + kind. Registration prints the cause by the kind, or the whole code
// where the kind has no text of its own: the numbers are part of the output, not to be changed.
constexpr i32 ErrorKindRead = 2;
constexpr i32 ErrorKindMemory = 5;
constexpr i32 ErrorKindBroken = 6;
constexpr i32 ErrorKindBadCall = 7;
constexpr i32 ErrorKind(i32 code) { return code & 255; }

// What reading a compressed file gives: success, or the error code, named for its cause.
enum CompressedFileError : i32 {
    CompressedFileOk = 0,
    HeaderErrorShortRead = 173058,       // the first 80 bytes cannot be read
    HeaderErrorBanner = 173826,          // the banner differs
    HeaderErrorSizes = 176134,           // log2 above 16, H below 84, or N too big for H
    HeaderErrorDistanceCount = 176902,   // byte 71 is not 24
    HeaderErrorFormatMark = 177670,      // wrong format mark
    HeaderErrorNoMemory = 178437,        // no memory for the header
    HeaderErrorRestUnreadable = 179717,  // the rest of the header cannot be read
    HeaderErrorCheck = 181510,           // the header check differs
    HeaderErrorInfoNoMemory = 183557,    // no memory for the information
    HeaderErrorCodeLengths = 196102,     // the code-length stream or codes A and B are bad
    HeaderErrorMainCode = 197894,        // the main code's lengths are bad
    DecodeStateNoMemory = 211973,        // start-up: no memory for the decode state
    BlockErrorBadState = 216327,         // no valid state (or blocks larger than it takes)
    BlockErrorNumber = 217095,           // block number not below N
    BlockErrorSeek = 219394,             // seek to the block fails
    BlockErrorRead = 219906,             // the block's bytes cannot be read
    BlockErrorBroken = 220422,           // the block's stream overruns its bytes or its output
};

// What registration keeps of one compressed file for the whole run.
struct CompressedFileInfo {
    // Main code: 8,192 first-level entries, then the tree entries (see prefix_code.h).
    std::array<i16, (1 << MainFirstLevelBits) + MainTreeEntries> mainTable;
    std::array<u32, MatchDistanceCount> distances;
    int log2BlockSize;
    u32 blockSize;
    u32 lastBlockSize;  // uncompressed size of the last block
    u32 blockCount;
    // blockCount + 1 file positions: block k spans [blockOffsets[k], blockOffsets[k + 1]).
    std::unique_ptr<u64[]> blockOffsets;
};

// The one block reader of the program. Positions are byte offsets from outputStart.
struct DecodeState {
    u32 mark;
    u8* outputStart;
    u32 outputPosition;
    i64 block;  // -1 while empty
    u32 uncompressedSize;
    u32 compressedSize;
    u32 matchSource;
    u32 matchPending;
    u32 window;  // the next stream bits, most significant first
    i32 spareBits;
    u32 inputPosition;  // 0 until the window is loaded
    u8 input[DecodeInputBytes];
};

// Reads and checks the header of `file` (positioned at its start). CompressedFileOk on success,
// with `information` holding the new record; otherwise one of the HeaderError codes,
// `information` empty and nothing left allocated.
CompressedFileError ReadCompressedHeader(std::FILE* file, std::unique_ptr<CompressedFileInfo>& information);

// The empty state, decoding into `output`, which must hold the block's uncompressed size (at most
// DecodeInputBytes). Nothing is written past a block's uncompressed size.
void ResetDecodeState(DecodeState& state, u8* output);

// Reads the compressed bytes of `block` and prepares the state: a stored block is copied to the
// output at once, any other is left for DecodeBlock. CompressedFileOk or one of the BlockError
// codes.
CompressedFileError ReadCompressedBlock(DecodeState& state, const CompressedFileInfo& information,
                                        std::FILE* file, u32 block);

// Decodes from the state's output position up to `end` (at most the block's uncompressed size
// past the output start); a later call with a further end continues. CompressedFileOk, or
// BlockErrorBadState when no block was read, or BlockErrorBroken when the stream needs more bits
// than the block holds or copies from outside the output written so far; a stream that is merely
// wrong gives wrong bytes.
CompressedFileError DecodeBlock(const CompressedFileInfo& information, DecodeState& state, u8* end);

// What the block cache does for one block: empty the state with `slot` as its output, read the
// block and decode all of it. CompressedFileOk or the first error code.
CompressedFileError LoadCompressedBlock(DecodeState& state, const CompressedFileInfo& information,
                                        std::FILE* file, u32 block, u8* slot);

// The uncompressed size of one block (block below blockCount), and of the whole table.
u32 BlockUncompressedSize(const CompressedFileInfo& information, u32 block);
u64 CompressedTableBytes(const CompressedFileInfo& information);

// Registration's check of a compressed file: its header, and a block size of 8,192 bytes. On
// success `information` is set and `failureText` empty; otherwise `failureText` is the fatal
// start-up line ("*** ...\n") and `information` is empty.
struct CompressedHeaderCheck {
    std::unique_ptr<CompressedFileInfo> information;
    CString failureText;
};
CompressedHeaderCheck CheckCompressedTableHeader(std::FILE* file, const char* path);

// The fatal start-up lines, each ending with "\n".
CString HeaderFailureText(const char* path, CompressedFileError code);
CString UnsupportedBlockSizeText(const char* path, u32 blockSize);
CString DecodeStateFailureText();
