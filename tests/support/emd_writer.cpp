/*
 * Produces compressed table files for tests, in a form that can be reproduced by hand. Each block
 * is parsed on its own into literals and matches against 24 distances. One canonical Huffman code
 * is built from the symbol counts of all the blocks. Each block is then coded as a bit stream,
 * most significant bit first, or stored as plain bytes when coding would not shrink it.
 * BuildEmdHeader writes the block layout, the distances and the code lengths, closed by a CRC, and
 * the blocks follow it.
 */
#include "tests/support/emd_writer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <queue>
#include <stdexcept>
#include <tuple>

#include "core/tablebases/compressed_file.h"
#include "core/tablebases/crc32.h"

namespace {

constexpr int MaxLength = 31;
// Lengths above 15 are coded as 2^e + x + 14. The cap of 2^18 + 13 keeps e at most 17, so the
// symbol offset 14 + e stays within a distance's 32 symbols.
constexpr u32 MaxMatchLength = (1u << 18) + 13;

class BitWriter {
public:
    // Writes the low `count` bits of `value`, highest first, filling each byte from its top bit. A
    // new zero byte starts whenever the bit count is a multiple of 8, so Put(5, 3) on an empty
    // writer gives 0xA0.
    void Put(u32 value, int count)
    {
        for (int bit = count - 1; bit >= 0; bit--) {
            if (bitCount_ % 8 == 0)
                bytes_.push_back(0);
            if ((value >> bit) & 1)
                bytes_.back() |= static_cast<u8>(0x80 >> (bitCount_ % 8));
            bitCount_++;
        }
    }
    const std::vector<u8>& Bytes() const { return bytes_; }

private:
    std::vector<u8> bytes_;
    u64 bitCount_ = 0;
};

void PutBigEndian32(std::vector<u8>& bytes, u32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<u8>(value >> shift));
}

// Huffman lengths, at most 31. Ties go to the lower frequency, then to the lower id (leaves are
// their symbols, inner nodes follow in the order they are made), so the result is reproducible by
// hand. One used symbol gets length 1 (it is then read without bits).
std::vector<u8> CodeLengths(std::vector<u64> frequencies)
{
    const int symbols = static_cast<int>(frequencies.size());
    std::vector<u8> lengths(symbols, 0);
    const int used = static_cast<int>(std::count_if(frequencies.begin(), frequencies.end(), [](u64 f) { return f > 0; }));
    if (used == 0)
        return lengths;
    if (used == 1) {
        lengths[std::find_if(frequencies.begin(), frequencies.end(), [](u64 f) { return f > 0; }) - frequencies.begin()] = 1;
        return lengths;
    }
    // Builds the tree from a min-heap on (frequency, id) and measures each leaf's depth by
    // following its parents. If the deepest leaf exceeds MaxLength, every used frequency is
    // halved, rounding up so it stays at least 1, and the tree is built again.
    for (;;) {
        using Node = std::tuple<u64, int>;  // frequency, id
        std::priority_queue<Node, std::vector<Node>, std::greater<Node>> queue;
        // 2 × symbols ids hold every leaf and every inner node, since n used leaves make n - 1
        // inner nodes.
        std::vector<int> parent(2 * symbols, -1);
        for (int s = 0; s < symbols; s++)
            if (frequencies[s] > 0)
                queue.emplace(frequencies[s], s);
        int nextId = symbols;
        while (queue.size() > 1) {
            const auto [f1, id1] = queue.top();
            queue.pop();
            const auto [f2, id2] = queue.top();
            queue.pop();
            parent[id1] = nextId;
            parent[id2] = nextId;
            queue.emplace(f1 + f2, nextId++);
        }
        int longest = 0;
        for (int s = 0; s < symbols; s++) {
            if (frequencies[s] == 0)
                continue;
            int depth = 0;
            for (int node = s; parent[node] >= 0; node = parent[node])
                depth++;
            lengths[s] = static_cast<u8>(depth);
            longest = std::max(longest, depth);
        }
        if (longest <= MaxLength)
            return lengths;
        for (u64& f : frequencies)
            if (f > 0)
                f = (f + 1) / 2;
    }
}

// Canonical codes of the lengths; a code of fewer than two used symbols writes no bits.
class SymbolWriter {
public:
    // The first code of each length is the previous length's first code plus that length's count,
    // shifted left once. Symbols of one length take consecutive codes in symbol order. Lengths {1,
    // 2, 2} give the codes 0, 10 and 11.
    explicit SymbolWriter(const std::vector<u8>& lengths) : lengths_(lengths), codes_(lengths.size(), 0)
    {
        std::array<u32, MaxLength + 2> count{};
        for (u8 length : lengths)
            if (length != 0)
                count[length]++;
        silent_ = std::count_if(lengths.begin(), lengths.end(), [](u8 l) { return l != 0; }) < 2;
        std::array<u32, MaxLength + 2> next{};
        u32 code = 0;
        for (int length = 1; length <= MaxLength; length++) {
            code = (code + count[length - 1]) << 1;
            next[length] = code;
        }
        for (std::size_t s = 0; s < lengths.size(); s++)
            if (lengths[s] != 0)
                codes_[s] = next[lengths[s]]++;
    }

    void Put(BitWriter& out, int symbol) const
    {
        // A symbol can be put only if the counts the code was built from included it.
        if (lengths_.at(symbol) == 0)
            throw std::logic_error("symbol without a code");
        if (!silent_)
            out.Put(codes_[symbol], lengths_[symbol]);
    }

private:
    std::vector<u8> lengths_;
    std::vector<u32> codes_;
    bool silent_;
};

struct Token {
    int symbol;
    int extraBits;
    u32 extra;
};

// "2^e + x + bias" numbers: the smallest e whose range holds the value.
void SplitPower(u32 value, u32 bias, int& e, u32& x)
{
    // Callers keep v at least 1: a match length above 15 with bias 14, or a run count above 31
    // with bias 31. For 40 with bias 31, v = 9, e = 3 and x = 1.
    const u32 v = value - bias;
    e = std::bit_width(v) - 1;
    x = v - (1u << e);
}

// Literals are symbols 0 to 255. Each distance index owns 32 symbols from 256 on: lengths 2 to 15
// sit at offsets 1 to 14, and longer lengths sit at 14 + e. Length 17 gives offset 15 with one
// extra bit, 1.
Token MatchToken(int distanceIndex, u32 length)
{
    if (length <= 15)
        return {256 + 32 * distanceIndex + static_cast<int>(length) - 1, 0, 0};
    int e;
    u32 x;
    SplitPower(length, 14, e, x);
    return {256 + 32 * distanceIndex + 14 + e, e, x};
}

// Greedy: at each position the longest match over the distances (first distance on ties); a
// match needs at least two bytes.
std::vector<Token> ParseBlock(const u8* data, u32 size, const std::array<u32, 24>& distances)
{
    std::vector<Token> tokens;
    u32 position = 0;
    while (position < size) {
        u32 bestLength = 0;
        int bestIndex = 0;
        for (int k = 0; k < 24; k++) {
            const u32 d = distances[k];
            // A distance that reaches before the block start is skipped, so the block stands
            // alone. A repeated distance would find the same match, so only its first index is
            // tried.
            if (d == 0 || d > position || std::find(distances.begin(), distances.begin() + k, d) != distances.begin() + k)
                continue;
            u32 length = 0;
            // The source may overlap the bytes being matched when d is below the length, so a
            // distance of 1 extends a run of one byte.
            while (position + length < size && length < MaxMatchLength && data[position + length] == data[position + length - d])
                length++;
            if (length > bestLength) {
                bestLength = length;
                bestIndex = k;
            }
        }
        if (bestLength >= 2) {
            tokens.push_back(MatchToken(bestIndex, bestLength));
            position += bestLength;
        } else {
            tokens.push_back({data[position], 0, 0});
            position++;
        }
    }
    return tokens;
}

// The 24 distances below the block size that most often repeat the byte before them, over a
// sample of positions (smaller distances first on ties).
std::array<u32, 24> ChooseDistances(const std::vector<u8>& table, u32 blockSize)
{
    const u32 candidates = std::min<u32>(blockSize - 1, 1024);
    std::vector<u64> score(candidates + 1, 0);
    // Sampling every step-th byte keeps the work near 4,096 positions, whatever the table size.
    const std::size_t step = std::max<std::size_t>(1, table.size() / 4096);
    for (std::size_t i = 0; i < table.size(); i += step) {
        const u32 inBlock = static_cast<u32>(i % blockSize);
        // d stops at the offset within the block, so the compared byte lies in the same block, as
        // a parsed match must.
        for (u32 d = 1; d <= std::min(candidates, inBlock); d++)
            if (table[i] == table[i - d])
                score[d]++;
    }
    std::vector<u32> order;
    for (u32 d = 1; d <= candidates; d++)
        order.push_back(d);
    std::stable_sort(order.begin(), order.end(), [&](u32 a, u32 b) { return score[a] > score[b]; });
    std::array<u32, 24> distances;
    for (int k = 0; k < 24; k++)
        distances[k] = order.empty() ? 0 : order[k % order.size()];
    return distances;
}

// The code-length stream: codes A and B in their 128 meta lengths, then the 1,024 lengths as
// single lengths and runs of two or more.
void PutCodeLengths(BitWriter& out, const std::array<u8, 1024>& lengths)
{
    // A single 1 bit stands for a table whose lengths are all zero.
    if (std::all_of(lengths.begin(), lengths.end(), [](u8 l) { return l == 0; })) {
        out.Put(1, 1);
        return;
    }
    out.Put(0, 1);

    struct RunToken {
        int a;
        int b;  // -1: none
        int extraBits;
        u32 extra;
    };
    std::vector<RunToken> tokens;
    std::vector<u64> frequencyA(64, 0);
    std::vector<u64> frequencyB(64, 0);
    // Each maximal run of equal lengths becomes one token. A lone length is A symbol 0 to 31. A
    // run of n ≥ 2 is A symbol 32 + length, with n - 2 put in code B. A run of 40 sevens gives A
    // 39, B 34, and an extra 3 in 2 bits.
    for (std::size_t i = 0; i < lengths.size();) {
        std::size_t j = i;
        while (j < lengths.size() && lengths[j] == lengths[i])
            j++;
        const u32 count = static_cast<u32>(j - i);
        if (count == 1) {
            tokens.push_back({lengths[i], -1, 0, 0});
        } else {
            const u32 r = count - 2;
            RunToken token{32 + lengths[i], static_cast<int>(r), 0, 0};
            if (r >= 32) {
                SplitPower(r, 31, token.extraBits, token.extra);
                token.b = 32 + token.extraBits;
            }
            tokens.push_back(token);
            frequencyB[token.b]++;
        }
        frequencyA[tokens.back().a]++;
        i = j;
    }

    const std::vector<u8> lengthsA = CodeLengths(frequencyA);
    const std::vector<u8> lengthsB = CodeLengths(frequencyB);
    std::vector<u8> meta(lengthsA);
    meta.insert(meta.end(), lengthsB.begin(), lengthsB.end());
    // Code A always has a symbol here, so the meta lengths are never all zero.
    out.Put(0, 1);
    // The width is at least 1, since code A has a symbol, and at most 5, since lengths stop at 31.
    const int width = std::bit_width(static_cast<u32>(*std::max_element(meta.begin(), meta.end())));
    out.Put(static_cast<u32>(width), 5);
    for (std::size_t i = 0; i < meta.size();) {
        if (meta[i] != 0) {
            out.Put(meta[i++], width);
            continue;
        }
        // A stretch of zero meta lengths is a zero of `width` bits plus a 4-bit count minus one.
        // More than 16 zeros take several of these.
        std::size_t j = i;
        while (j < meta.size() && meta[j] == 0 && j - i < 16)
            j++;
        out.Put(0, width);
        out.Put(static_cast<u32>(j - i - 1), 4);
        i = j;
    }

    const SymbolWriter codeA(lengthsA);
    const SymbolWriter codeB(lengthsB);
    // A run token puts its B symbol and extra bits right after its A symbol; a lone length puts
    // only A.
    for (const RunToken& token : tokens) {
        codeA.Put(out, token.a);
        if (token.b >= 0) {
            codeB.Put(out, token.b);
            out.Put(token.extra, token.extraBits);
        }
    }
}

}  // namespace

std::vector<u8> BuildEmdHeader(const EmdLayout& layout)
{
    const int log2 = layout.log2BlockSize;
    const u32 blockSize = 1u << log2;
    const u32 fieldMask = blockSize - 1;
    const u32 blockCount = static_cast<u32>(layout.compressedSizes.size());

    // Each size and distance is packed into log2 bits, so a size equal to the block size is read
    // as 0.
    BitWriter sizes;
    for (u32 size : layout.compressedSizes)
        sizes.Put(size & fieldMask, log2);
    sizes.Put(layout.lastBlockSize & fieldMask, log2);
    for (u32 distance : layout.distances)
        sizes.Put(distance & fieldMask, log2);
    BitWriter codeLengths;
    PutCodeLengths(codeLengths, layout.codeLengths);

    // The total counts the whole header: the fixed part, an 8-byte zero slot per block, the packed
    // sizes, the code lengths and the 4-byte CRC.
    const u32 headerBytes = static_cast<u32>(80 + 8 * std::size_t{blockCount} + sizes.Bytes().size()
                                             + codeLengths.Bytes().size() + 4);
    std::vector<u8> header(CompressedBanner, CompressedBanner + CompressedBannerBytes);
    PutBigEndian32(header, headerBytes);
    header.push_back(0);
    header.push_back(0);
    header.push_back(static_cast<u8>(log2));
    header.push_back(24);
    PutBigEndian32(header, blockCount);
    PutBigEndian32(header, CompressedFormatMark);
    header.resize(header.size() + 8 * std::size_t{blockCount}, 0);
    header.insert(header.end(), sizes.Bytes().begin(), sizes.Bytes().end());
    header.insert(header.end(), codeLengths.Bytes().begin(), codeLengths.Bytes().end());
    // The CRC covers every header byte before it.
    PutBigEndian32(header, Crc32(header.data(), header.size()));
    return header;
}

namespace {

// One block's tokens coded with the main code and appended to the body. A stream is at least one
// byte, since a size of 0 would stand for the block size; a block that would not shrink is stored
// instead: `plain` gives its `size` bytes.
template <typename Plain>
void AppendBlock(EmdFile& file, std::vector<u8>& body, const SymbolWriter& code, const std::vector<Token>& tokens,
                 u32 size, bool last, Plain plain)
{
    BitWriter stream;
    for (const Token& token : tokens) {
        code.Put(stream, token.symbol);
        stream.Put(token.extra, token.extraBits);
    }
    std::vector<u8> bytes = stream.Bytes();
    // A silent code over tokens without extra bits gives no bytes, and one zero byte keeps the
    // stream from being empty.
    if (bytes.empty())
        bytes.push_back(0);
    // Coding must save at least one byte. Otherwise the plain bytes are stored and counted in
    // storedBlocks.
    if (bytes.size() >= size) {
        bytes = plain();
        file.storedBlocks++;
    }
    file.layout.compressedSizes.push_back(static_cast<u32>(bytes.size()));
    body.insert(body.end(), bytes.begin(), bytes.end());
    // Only the last block records its size, which may be shorter than the block size.
    if (last)
        file.layout.lastBlockSize = size;
}

// The header of the finished layout, then the blocks.
void JoinHeaderAndBody(EmdFile& file, const std::vector<u8>& body)
{
    file.bytes = BuildEmdHeader(file.layout);
    file.bytes.insert(file.bytes.end(), body.begin(), body.end());
}

}  // namespace

EmdFile WriteEmdFile(const std::vector<u8>& table, const EmdOptions& options)
{
    EmdFile file;
    EmdLayout& layout = file.layout;
    layout.log2BlockSize = options.log2BlockSize;
    const u32 blockSize = 1u << options.log2BlockSize;
    // Rounds up: a 10,000-byte table with 8,192-byte blocks has two blocks, the second of 1,808
    // bytes. An empty table has none.
    const std::size_t blockCount = (table.size() + blockSize - 1) / blockSize;
    layout.distances = options.distances ? *options.distances : ChooseDistances(table, blockSize);

    // 1. Parse every block; one main code serves them all.
    std::vector<std::vector<Token>> blockTokens;
    std::vector<u64> frequencies(1024, 0);
    for (std::size_t block = 0; block < blockCount; block++) {
        const std::size_t start = block * blockSize;
        const u32 size = static_cast<u32>(std::min<std::size_t>(blockSize, table.size() - start));
        blockTokens.push_back(ParseBlock(table.data() + start, size, layout.distances));
        for (const Token& token : blockTokens.back())
            frequencies[token.symbol]++;
    }
    const std::vector<u8> lengths = CodeLengths(frequencies);
    std::copy(lengths.begin(), lengths.end(), layout.codeLengths.begin());
    const SymbolWriter code(lengths);

    // 2. Code each block; one that would not shrink is stored.
    std::vector<u8> body;
    for (std::size_t block = 0; block < blockCount; block++) {
        const std::size_t start = block * blockSize;
        const u32 size = static_cast<u32>(std::min<std::size_t>(blockSize, table.size() - start));
        AppendBlock(file, body, code, blockTokens[block], size, block + 1 == blockCount, [&] {
            return std::vector<u8>(table.begin() + start, table.begin() + start + size);
        });
    }
    JoinHeaderAndBody(file, body);
    return file;
}

EmdFile WriteRepeatingEmdFile(u64 tableBytes, u32 period, const EmdPatternOf& patternOf)
{
    constexpr int log2 = 13;
    constexpr u32 blockSize = 1u << log2;
    // The period is every distance, so it must fit the 13-bit distance field, from 1 to 8,191.
    if (period == 0 || period >= blockSize)
        throw std::invalid_argument("pattern period");
    const u64 blockCount = (tableBytes + blockSize - 1) / blockSize;
    if (blockCount > 0xFFFFFFFFu)
        throw std::invalid_argument("table size");

    EmdFile file;
    EmdLayout& layout = file.layout;
    layout.log2BlockSize = log2;
    layout.distances.fill(period);
    auto blockBytes = [&](u32 block) {
        return static_cast<u32>(std::min<u64>(blockSize, tableBytes - u64{block} * blockSize));
    };
    std::vector<u8> pattern(period);
    std::vector<Token> tokens;
    // The pattern's literals, as many as the block holds, then one match at the first distance.
    auto parse = [&](u32 block) {
        const u32 size = blockBytes(block);
        // patternOf is called for each block in both passes. It must give the same bytes both
        // times, or the second pass may meet a literal that has no code length.
        patternOf(block, pattern);
        tokens.clear();
        for (u32 i = 0; i < std::min(size, period); i++)
            tokens.push_back({pattern[i], 0, 0});
        // The match copies from `period` bytes back up to the end of the block. A period of 3 in
        // an 8,192-byte block gives 3 literals and one match of 8,189.
        if (size > period)
            tokens.push_back(MatchToken(0, size - period));
    };

    // 1. One main code for all blocks, from every block's tokens.
    std::vector<u64> frequencies(1024, 0);
    // Tokens are parsed again in the second pass instead of kept, so memory holds one block
    // however large the table is.
    for (u32 block = 0; block < blockCount; block++) {
        parse(block);
        for (const Token& token : tokens)
            frequencies[token.symbol]++;
    }
    const std::vector<u8> lengths = CodeLengths(frequencies);
    std::copy(lengths.begin(), lengths.end(), layout.codeLengths.begin());
    const SymbolWriter code(lengths);

    // 2. The blocks, coded again from their tokens; one that would not shrink is stored.
    std::vector<u8> body;
    layout.compressedSizes.reserve(static_cast<std::size_t>(blockCount));
    for (u32 block = 0; block < blockCount; block++) {
        parse(block);
        const u32 size = blockBytes(block);
        AppendBlock(file, body, code, tokens, size, block + 1 == blockCount, [&] {
            // The stored bytes repeat the pattern, which is what the tokens decode to.
            std::vector<u8> bytes(size);
            for (u32 i = 0; i < size; i++)
                bytes[i] = pattern[i % period];
            return bytes;
        });
    }
    JoinHeaderAndBody(file, body);
    return file;
}

FileHandle OpenBytesAsFile(const std::vector<u8>& bytes)
{
    FileHandle file(std::tmpfile());
    if (!file)
        throw std::runtime_error("no temporary file");
    // An empty vector skips the write. Rewinding leaves the file at offset 0 for whoever reads it.
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
        throw std::runtime_error("temporary file not written");
    std::rewind(file.get());
    return file;
}
