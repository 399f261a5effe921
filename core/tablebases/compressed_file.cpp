#include "core/tablebases/compressed_file.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/file.h"
#include "core/tablebases/crc32.h"

namespace {

constexpr int MetaCodeSymbols = 64;
constexpr int MetaFirstLevelBits = 8;
constexpr int MetaTreeEntries = 128;
using MetaTable = std::array<i16, (1 << MetaFirstLevelBits) + MetaTreeEntries>;

u32 ReadBigEndian32(const u8* bytes)
{
    return (u32{bytes[0]} << 24) | (u32{bytes[1]} << 16) | (u32{bytes[2]} << 8) | u32{bytes[3]};
}

// The header's bit streams, read most significant bit first and never past `limit` (the header
// check): a read beyond it marks the stream overrun and gives zeros.
class HeaderBits {
public:
    HeaderBits(const u8* bytes, u64 startByte, u64 limitByte)
        : bytes_(bytes), position_(startByte * 8), limit_(limitByte * 8) {}

    bool Overrun() const { return overrun_; }
    // The next byte boundary, where the stream after this one starts.
    u64 NextByte() const { return (position_ + 7) / 8; }

    u32 Read(int count)
    {
        if (position_ + static_cast<u64>(count) > limit_) {
            overrun_ = true;
            position_ = limit_;
            return 0;
        }
        u32 value = 0;
        for (int i = 0; i < count; i++, position_++)
            value = (value << 1) | ((bytes_[position_ / 8] >> (7 - position_ % 8)) & 1u);
        return value;
    }

    // One symbol of a code with an 8-bit first level.
    int Decode(const MetaTable& table)
    {
        i32 entry = table[Peek(MetaFirstLevelBits)];
        if (entry >= 0) {
            Read(entry & 31);
            return entry >> 5;
        }
        Read(MetaFirstLevelBits);
        while (entry < 0)
            entry = table[-entry + Read(1)];
        return entry;
    }

private:
    u32 Peek(int count) const
    {
        u32 value = 0;
        for (int i = 0; i < count; i++) {
            const u64 bit = position_ + i;
            value = (value << 1) | (bit < limit_ ? (bytes_[bit / 8] >> (7 - bit % 8)) & 1u : 0u);
        }
        return value;
    }

    const u8* bytes_;
    u64 position_;
    u64 limit_;
    bool overrun_ = false;
};

// The 128 lengths of codes A and B: all zero, or w-bit values where a 0 starts a run of zeros.
bool ReadMetaLengths(HeaderBits& bits, std::array<u8, 2 * MetaCodeSymbols>& meta)
{
    meta.fill(0);
    if (bits.Read(1) == 1)
        return !bits.Overrun();
    const int width = static_cast<int>(bits.Read(5));
    u32 count = 0;
    while (count < meta.size()) {
        const u32 value = bits.Read(width);
        if (value != 0) {
            if (value > MaxCodeLength)
                return false;
            meta[count++] = static_cast<u8>(value);
        } else {
            const u32 zeros = bits.Read(4) + 1;
            if (zeros > meta.size() - count)
                return false;
            count += zeros;  // already zero
        }
        if (bits.Overrun())
            return false;
    }
    return true;
}

// The 1,024 main-code lengths: all zero, or symbols of code A that give one length (below 32) or,
// followed by a run count in code B, a run of equal lengths.
bool ReadCodeLengths(HeaderBits& bits, std::array<u8, MainCodeSymbols>& lengths)
{
    lengths.fill(0);
    if (bits.Read(1) == 1)
        return !bits.Overrun();

    std::array<u8, 2 * MetaCodeSymbols> meta;
    if (!ReadMetaLengths(bits, meta))
        return false;
    MetaTable codeA;
    MetaTable codeB;
    if (!BuildDecodeTable(meta.data(), MetaCodeSymbols, MetaFirstLevelBits, codeA.data(), MetaTreeEntries)
        || !BuildDecodeTable(meta.data() + MetaCodeSymbols, MetaCodeSymbols, MetaFirstLevelBits, codeB.data(),
                             MetaTreeEntries))
        return false;

    u32 count = 0;
    while (count < lengths.size()) {
        const int a = bits.Decode(codeA);
        if (a < 32) {
            lengths[count++] = static_cast<u8>(a);
        } else {
            const int b = bits.Decode(codeB);
            // Up to 2^31 + 2^31 + 31: counted in 64 bits so that no run wraps around.
            u64 run = static_cast<u64>(b);
            if (b >= 32) {
                const int extra = b - 32;
                run = (u64{1} << extra) + bits.Read(extra) + 31;
            }
            run += 2;
            if (run > lengths.size() - count)
                return false;
            std::fill_n(lengths.begin() + count, run, static_cast<u8>(a - 32));
            count += static_cast<u32>(run);
        }
        if (bits.Overrun())
            return false;
    }
    return true;
}

// Keeps the bit window of DecodeBlock: the next stream bits at the top of `window`, 16 + `spare`
// of them valid. Bytes past the block's compressed bytes read as zeros, and `Consumed` tells
// whether the stream used any of them.
struct BlockBits {
    const u8* input;
    u32 inputBytes;
    u32 window;
    i32 spare;
    u32 position;

    u32 ByteAt(u32 index) const { return index < inputBytes ? input[index] : 0u; }

    void Load()
    {
        window = (ByteAt(0) << 24) | (ByteAt(1) << 16) | (ByteAt(2) << 8) | ByteAt(3);
        spare = 16;
        position = 4;
    }

    // At most 17 bits at a time; at least 17 are valid after every drop.
    void Drop(int count)
    {
        window <<= count;
        spare -= count;
        while (spare < 1) {
            window |= ((ByteAt(position) << 8) | ByteAt(position + 1)) << -spare;
            position += 2;
            spare += 16;
        }
    }

    u32 Consumed() const { return position * 8 - static_cast<u32>(16 + spare); }
    bool Overrun() const { return Consumed() > inputBytes * 8; }

    // One symbol of the main code: a first-level entry, or a walk down the tree of the longer codes.
    u32 DecodeSymbol(const i16* table)
    {
        i32 entry = table[window >> (32 - MainFirstLevelBits)];
        if (entry >= 0) {
            Drop(entry & 31);
            return static_cast<u32>(entry) >> 5;
        }
        Drop(MainFirstLevelBits);
        while (entry < 0) {
            const u32 bit = window >> 31;
            Drop(1);
            entry = table[-entry + static_cast<i32>(bit)];
        }
        return static_cast<u32>(entry);
    }

    // The length of a match: code l gives l + 1 up to 14; from 15 on, e = l - 14 more bits x give
    // 2^e + x + 14.
    u32 MatchLength(u32 lengthCode)
    {
        if (lengthCode < 15)
            return lengthCode + 1;
        const int extra = static_cast<int>(lengthCode) - 14;
        const u32 length = (u32{1} << extra) + (window >> (32 - extra)) + 14;
        Drop(extra);
        return length;
    }
};

// The output offset that a decode call goes up to: `end`, but never past the block's own size.
u32 DecodeTarget(const DecodeState& state, const u8* end)
{
    const std::ptrdiff_t wanted = end - state.outputStart;
    if (wanted >= static_cast<std::ptrdiff_t>(state.uncompressedSize))
        return state.uncompressedSize;
    return wanted <= 0 ? 0 : static_cast<u32>(wanted);
}

// Copies `count` bytes from `source` to `position` with the effect of a byte-by-byte copy, so that
// a source closer than the count repeats its pattern.
void CopyMatch(u8* output, u32 position, u32 source, u32 count)
{
    const u32 distance = position - source;
    if (distance == 1) {
        std::memset(output + position, output[source], count);
        return;
    }
    while (count > 0) {
        const u32 chunk = std::min(count, distance);
        std::memcpy(output + position, output + source, chunk);
        position += chunk;
        source += chunk;
        count -= chunk;
    }
}

}  // namespace

CompressedFileError ReadCompressedHeader(std::FILE* file, std::unique_ptr<CompressedFileInfo>& information)
{
    information.reset();

    // 1. The fixed part, checked field by field in the order of the codes.
    u8 fixed[CompressedFixedBytes];
    if (std::fread(fixed, 1, sizeof(fixed), file) != sizeof(fixed))
        return HeaderErrorShortRead;
    if (std::memcmp(fixed, CompressedBanner, CompressedBannerBytes) != 0)
        return HeaderErrorBanner;
    const u32 headerBytes = ReadBigEndian32(fixed + 64);
    const int log2BlockSize = fixed[70];
    if (log2BlockSize > MaxLog2BlockSize || headerBytes < MinCompressedHeaderBytes)
        return HeaderErrorSizes;
    if (fixed[71] != MatchDistanceCount)
        return HeaderErrorDistanceCount;
    if (ReadBigEndian32(fixed + 76) != CompressedFormatMark)
        return HeaderErrorFormatMark;
    const u32 blockCount = ReadBigEndian32(fixed + 72);

    // 2. The whole header and its check. A damaged H larger than the file would only make us
    //    allocate memory for bytes that are not there.
    const i64 fileBytes = platform::FileLength(file);
    if (fileBytes >= 0 && static_cast<u64>(headerBytes) > static_cast<u64>(fileBytes))
        return HeaderErrorRestUnreadable;
    std::unique_ptr<u8[]> header(new (std::nothrow) u8[headerBytes]);
    if (!header)
        return HeaderErrorNoMemory;
    std::memcpy(header.get(), fixed, sizeof(fixed));
    const std::size_t restBytes = headerBytes - CompressedFixedBytes;
    if (std::fread(header.get() + CompressedFixedBytes, 1, restBytes, file) != restBytes)
        return HeaderErrorRestUnreadable;
    const u32 checkAt = headerBytes - 4;
    if (Crc32(header.get(), checkAt) != ReadBigEndian32(header.get() + checkAt))
        return HeaderErrorCheck;

    // 3. The unread 8 x N bytes and the size stream must lie inside the header; this also bounds
    //    N, and so the offsets allocated below, by H.
    const u64 sizeStreamStart = CompressedFixedBytes + 8 * u64{blockCount};
    const u64 sizeFields = u64{blockCount} + 1 + MatchDistanceCount;
    const u64 sizeStreamBytes = (sizeFields * static_cast<u64>(log2BlockSize) + 7) / 8;
    if (sizeStreamStart + sizeStreamBytes > checkAt)
        return HeaderErrorSizes;

    std::unique_ptr<CompressedFileInfo> info(new (std::nothrow) CompressedFileInfo);
    if (!info)
        return HeaderErrorInfoNoMemory;
    info->blockOffsets.reset(new (std::nothrow) u64[std::size_t{blockCount} + 1]);
    if (!info->blockOffsets)
        return HeaderErrorInfoNoMemory;
    info->log2BlockSize = log2BlockSize;
    info->blockSize = u32{1} << log2BlockSize;
    info->blockCount = blockCount;

    // 4. The size stream: the compressed sizes become the offsets from H, then the last block's
    //    size and the distances.
    HeaderBits sizes(header.get(), sizeStreamStart, checkAt);
    auto readSize = [&]() {
        const u32 field = sizes.Read(log2BlockSize);
        return field == 0 ? info->blockSize : field;
    };
    info->blockOffsets[0] = headerBytes;
    for (u32 block = 0; block < blockCount; block++)
        info->blockOffsets[block + 1] = info->blockOffsets[block] + readSize();
    info->lastBlockSize = readSize();
    for (u32& distance : info->distances)
        distance = sizes.Read(log2BlockSize);

    // 5. The code lengths, bounded by the header check, and the main code's table.
    std::array<u8, MainCodeSymbols> lengths;
    HeaderBits codeLengths(header.get(), sizeStreamStart + sizeStreamBytes, checkAt);
    if (!ReadCodeLengths(codeLengths, lengths))
        return HeaderErrorCodeLengths;
    if (!BuildDecodeTable(lengths.data(), MainCodeSymbols, MainFirstLevelBits, info->mainTable.data(),
                          MainTreeEntries))
        return HeaderErrorMainCode;

    information = std::move(info);
    return CompressedFileOk;
}

void ResetDecodeState(DecodeState& state, u8* output)
{
    state.mark = DecodeStateMark;
    state.outputStart = output;
    state.outputPosition = 0;
    state.block = -1;
    state.uncompressedSize = 0;
    state.compressedSize = 0;
    state.matchSource = 0;
    state.matchPending = 0;
    state.window = 0;
    state.spareBits = 0;
    state.inputPosition = 0;
}

u32 BlockUncompressedSize(const CompressedFileInfo& information, u32 block)
{
    return block + 1 == information.blockCount ? information.lastBlockSize : information.blockSize;
}

u64 CompressedTableBytes(const CompressedFileInfo& information)
{
    if (information.blockCount == 0)
        return 0;
    return u64{information.blockCount - 1} * information.blockSize + information.lastBlockSize;
}

CompressedFileError ReadCompressedBlock(DecodeState& state, const CompressedFileInfo& information,
                                        std::FILE* file, u32 block)
{
    // 1. A state that can take this file's blocks, and a block the file has.
    if (state.mark != DecodeStateMark || state.outputStart == nullptr
        || information.blockSize > DecodeInputBytes)
        return BlockErrorBadState;
    if (block >= information.blockCount)
        return BlockErrorNumber;

    // 2. Sizes; both are at most the block size, so the input buffer and the output hold them.
    state.block = block;
    state.uncompressedSize = BlockUncompressedSize(information, block);
    const u64 offset = information.blockOffsets[block];
    state.compressedSize = static_cast<u32>(information.blockOffsets[block + 1] - offset);

    // 3. The compressed bytes.
    if (!platform::SeekFile(file, offset))
        return BlockErrorSeek;
    if (std::fread(state.input, 1, state.compressedSize, file) != state.compressedSize)
        return BlockErrorRead;

    // 4. A stored block is done; any other starts decoding from the beginning.
    state.matchSource = 0;
    state.matchPending = 0;
    state.window = 0;
    state.spareBits = 0;
    state.inputPosition = 0;
    if (state.compressedSize == state.uncompressedSize) {
        std::memcpy(state.outputStart, state.input, state.compressedSize);
        state.outputPosition = state.uncompressedSize;
    } else {
        state.outputPosition = 0;
    }
    return CompressedFileOk;
}

CompressedFileError DecodeBlock(const CompressedFileInfo& information, DecodeState& state, u8* end)
{
    if (state.mark != DecodeStateMark || state.outputStart == nullptr || state.block < 0)
        return BlockErrorBadState;

    // 1. Nothing to do when the output already reaches the end (never past the block's own size).
    u8* const output = state.outputStart;
    const u32 target = DecodeTarget(state, end);
    u32 position = state.outputPosition;
    if (position >= target)
        return CompressedFileOk;

    // 2. Load the window at the start of a block, or pick up where the last call stopped.
    BlockBits bits{state.input, state.compressedSize, state.window, state.spareBits, state.inputPosition};
    if (state.inputPosition == 0)
        bits.Load();
    if (state.matchPending > 0) {
        const u32 count = std::min(state.matchPending, target - position);
        CopyMatch(output, position, state.matchSource, count);
        position += count;
        state.matchSource += count;
        state.matchPending -= count;
    }

    while (position < target) {
        // 3. One symbol.
        const u32 symbol = bits.DecodeSymbol(information.mainTable.data());

        // 4. A literal.
        if (symbol < 256) {
            if (bits.Overrun())
                return BlockErrorBroken;
            output[position++] = static_cast<u8>(symbol);
            continue;
        }

        // 5. A match: its length, then a copy from the written part of the output only; what would
        //    pass the end is left pending.
        const u32 length = bits.MatchLength(symbol & 31);
        if (bits.Overrun())
            return BlockErrorBroken;
        const u32 distance = information.distances[(symbol - 256) >> 5];
        if (distance == 0 || distance > position)
            return BlockErrorBroken;
        const u32 count = std::min(length, target - position);
        CopyMatch(output, position, position - distance, count);
        position += count;
        if (count < length) {
            state.matchSource = position - distance;
            state.matchPending = length - count;
        }
    }

    // 6. Keep what a later call needs to go on.
    state.window = bits.window;
    state.spareBits = bits.spare;
    state.inputPosition = bits.position;
    state.outputPosition = position;
    return CompressedFileOk;
}

CompressedFileError LoadCompressedBlock(DecodeState& state, const CompressedFileInfo& information,
                                        std::FILE* file, u32 block, u8* slot)
{
    ResetDecodeState(state, slot);
    const CompressedFileError code = ReadCompressedBlock(state, information, file, block);
    if (code != CompressedFileOk)
        return code;
    return DecodeBlock(information, state, slot + state.uncompressedSize);
}

CompressedHeaderCheck CheckCompressedTableHeader(std::FILE* file, const char* path)
{
    CompressedHeaderCheck check;
    const CompressedFileError code = ReadCompressedHeader(file, check.information);
    if (code != CompressedFileOk) {
        check.failureText = HeaderFailureText(path, code);
    } else if (check.information->blockSize != TablebaseBlockBytes) {
        check.failureText = UnsupportedBlockSizeText(path, check.information->blockSize);
        check.information.reset();
    }
    return check;
}

CString HeaderFailureText(const char* path, CompressedFileError code)
{
    CString text;
    text.Format("*** Unable to read %s - ", path);
    switch (ErrorKind(code)) {
    case ErrorKindRead:
        text += "read error\n";
        break;
    case ErrorKindMemory:
        text += "out of memory\n";
        break;
    case ErrorKindBroken:
        text += "file broken\n";
        break;
    default:
        text.AppendFormat("error %d\n", static_cast<int>(code));
        break;
    }
    return text;
}

CString UnsupportedBlockSizeText(const char* path, u32 blockSize)
{
    CString text;
    text.Format("*** %s: Unsupported block size %d\n", path, static_cast<int>(blockSize));
    return text;
}

CString DecodeStateFailureText()
{
    CString text;
    text.Format("*** Cannot allocate decode block: error code %d\n", static_cast<int>(DecodeStateNoMemory));
    return text;
}
