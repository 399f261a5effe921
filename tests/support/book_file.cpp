/*
 * Works out the bytes that a book built from coordinate games must hold, and reads such bytes back
 * into entries. ExpectedBookBytes replays each game from the initial position and counts the hash
 * key reached after every move. It keeps the keys counted at least MinBookCount times, in
 * ascending order, and writes a 4-byte entry count followed by 16-byte entries, all little-endian.
 * BookFileEntries reads that same layout back and checks the length and the zero padding.
 */
#include "tests/support/book_file.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>

#include "core/board/makemove.h"
#include "core/engine/opening_book.h"
#include "tests/support/fixtures.h"

namespace {

// Appends the low `width` bytes, least significant first: 0x0102 at width 4 gives 02 01 00 00.
void PutLittleEndian(std::string& bytes, u64 value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Each byte goes through unsigned char, so a byte above 0x7F is not sign-extended into the higher
// bits.
u64 GetLittleEndian(const std::string& bytes, std::size_t at, int width)
{
    u64 value = 0;
    for (int i = 0; i < width; ++i)
        value |= static_cast<u64>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

}  // namespace

std::string ExpectedBookBytes(const std::vector<std::string>& games, int maxPlies)
{
    EnsureTables();
    // std::map orders its keys as unsigned numbers, as the book does.
    std::map<u64, i32> counts;
    auto position = std::make_unique<CPosition>();
    for (const std::string& game : games) {
        SetInitialPosition(*position);
        std::istringstream words(game);
        int plies = 0;
        for (std::string word; plies < maxPlies && words >> word; ++plies) {
            const CMove move = LegalMove(*position, word.c_str());
            EXPECT_NE(move, 0u) << "illegal move " << word << " in " << game;
            if (move == 0)
                break;
            MakeMove(*position, move);
            // The key is taken after MakeMove, so each ply counts the position it reaches, not the
            // one it was played in.
            ++counts[position->hashKey];
        }
    }
    std::string entries;
    i32 kept = 0;
    for (const auto& [key, count] : counts) {
        // Dropped keys are not counted in `kept`, so the count at the front matches the entries
        // written.
        if (count < MinBookCount)
            continue;
        PutLittleEndian(entries, key, 8);
        PutLittleEndian(entries, static_cast<u32>(count), 4);
        PutLittleEndian(entries, 0, 4);
        ++kept;
    }
    std::string bytes;
    PutLittleEndian(bytes, static_cast<u32>(kept), 4);
    return bytes + entries;
}

std::vector<BookFileEntry> BookFileEntries(const std::string& bytes)
{
    std::vector<BookFileEntry> entries;
    if (bytes.size() < 4) {
        ADD_FAILURE() << "a book file of " << bytes.size() << " bytes";
        return entries;
    }
    const i32 count = static_cast<i32>(static_cast<u32>(GetLittleEndian(bytes, 0, 4)));
    // A count of 2 needs exactly 4 + 32 = 36 bytes. A count above 0x7FFFFFFF turns negative in i32
    // and is refused.
    if (count < 0 || bytes.size() != 4 + 16 * static_cast<std::size_t>(count)) {
        ADD_FAILURE() << "a book file of " << bytes.size() << " bytes announces " << count << " entries";
        return entries;
    }
    for (i32 i = 0; i < count; ++i) {
        const std::size_t at = 4 + 16 * static_cast<std::size_t>(i);
        EXPECT_EQ(GetLittleEndian(bytes, at + 12, 4), 0u) << "padding of entry " << i;
        entries.push_back({GetLittleEndian(bytes, at, 8), static_cast<i32>(static_cast<u32>(GetLittleEndian(bytes, at + 8, 4)))});
    }
    return entries;
}

std::string CoordinateLine(const std::string& moves)
{
    std::istringstream words(moves);
    std::string line;
    for (std::string word; words >> word;)
        line += word;
    return line;
}
