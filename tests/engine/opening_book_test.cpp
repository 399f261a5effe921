/*
 * Tests the opening book's on-disk format and its in-memory table through COpeningBook's Allocate,
 * Append, Save, Load, Find, Prune and Sort. The OpeningBookFiles fixture gives each file test a
 * private temporary directory, and the helpers write and read raw bytes there so that tests can
 * compare exact file images. A book file is a four-byte little-endian entry count followed by
 * sixteen bytes per entry. Load returns an empty string on success, keeps the book when the file
 * is missing, and empties the book with one message line when the file is unsound.
 */
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/engine/opening_book.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// A directory of its own for each test, so that parallel runs of the test trees never share files.
class OpeningBookFiles : public ::testing::Test {
protected:
    // The directory name joins the test name with a random_device number, so a rerun or a parallel
    // run of the same test gets a fresh path.
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        directory = fs::temp_directory_path() /
                    ("marox-book-" + std::string(info->name()) + "-" + std::to_string(std::random_device{}()));
        fs::create_directories(directory);
    }
    // The error_code overload of remove_all reports a failure instead of throwing, so a leftover
    // file cannot fail the test during teardown.
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(directory, ignored);
    }

    // Only builds the path; nothing is created on disk.
    CString PathOf(const char* name) const { return CString((directory / name).string()); }

    // Writes the bytes unchanged in binary mode and replaces any earlier file of that name; the
    // stream closes on return, before Load opens the path.
    CString WriteFile(const char* name, const Bytes& bytes) const
    {
        const CString path = PathOf(name);
        std::ofstream file(path.GetString(), std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // istreambuf_iterator copies every byte, zeros included, and a file that cannot be opened
    // yields an empty vector.
    static Bytes ReadFile(const CString& path)
    {
        std::ifstream file(path.GetString(), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    fs::path directory;
};

using Entries = std::vector<std::pair<u64, i32>>;

// A capacity of 0 means room for exactly the given entries. If Append reports a full table, the
// fatal assertion returns from this helper only; the calling test goes on but is marked failed.
void Fill(COpeningBook& book, const Entries& entries, i32 capacity = 0)
{
    book.Allocate(capacity > 0 ? capacity : static_cast<i32>(entries.size()));
    for (const auto& [key, count] : entries)
        ASSERT_TRUE(book.Append(key, count));
}

// Copies the first Size() entries as key and count pairs, so a whole book can be compared with one
// ==.
Entries Contents(const COpeningBook& book)
{
    Entries result;
    for (i32 i = 0; i < book.Size(); ++i)
        result.emplace_back(book.Entry(i).key, book.Entry(i).count);
    return result;
}

// Keys ascending as unsigned numbers but not as signed ones, a count above 16 bits and a negative
// count, with the file image written out by hand.
const Entries FixtureEntries = {
    {0x0102030405060708ULL, 3},
    {0x8000000000000001ULL, 70000},
    {0xFFFFFFFFFFFFFFFFULL, -2},
};
const Bytes FixtureBytes = {
    0x03, 0x00, 0x00, 0x00,
    0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x70, 0x11, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00,
};

TEST_F(OpeningBookFiles, SaveWritesTheFileFormatAndLoadReadsItBack)
{
    // Only the entries in use are written, not the spare capacity of a built table.
    COpeningBook saved;
    // Capacity 10 with three entries checks that the file still holds only the count and three
    // entries.
    Fill(saved, FixtureEntries, 10);
    const CString path = PathOf("book.bk");
    EXPECT_EQ(saved.Save(path), "The opening book has been created.");
    EXPECT_EQ(ReadFile(path), FixtureBytes);

    COpeningBook loaded;
    EXPECT_EQ(loaded.Load(path), "");
    EXPECT_EQ(Contents(loaded), FixtureEntries);

    // Saving the loaded copy must give the same bytes, so Load and Save round-trip with no drift.
    const CString again = PathOf("again.bk");
    EXPECT_EQ(loaded.Save(again), "The opening book has been created.");
    EXPECT_EQ(ReadFile(again), FixtureBytes);
}

TEST_F(OpeningBookFiles, AnEmptyBookIsFourZeroBytes)
{
    COpeningBook empty;
    const CString path = PathOf("empty.bk");
    EXPECT_EQ(empty.Save(path), "The opening book has been created.");
    EXPECT_EQ(ReadFile(path), Bytes({0, 0, 0, 0}));

    COpeningBook book;
    Fill(book, FixtureEntries);
    // The book is filled first, so the empty result shows that Load replaced the earlier contents.
    EXPECT_EQ(book.Load(path), "") << "a count of 0 is a sound, empty book";
    EXPECT_EQ(book.Size(), 0);
    EXPECT_EQ(book.Find(FixtureEntries[0].first), nullptr);
}

TEST_F(OpeningBookFiles, LoadIgnoresBytesAfterTheLastEntry)
{
    Bytes bytes = FixtureBytes;
    // Nine extra bytes follow the last entry. This is less than one sixteen-byte entry, and the
    // count of 3 already bounds what is read.
    bytes.insert(bytes.end(), {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x09});
    COpeningBook book;
    EXPECT_EQ(book.Load(WriteFile("longer.bk", bytes)), "");
    EXPECT_EQ(Contents(book), FixtureEntries);
}

TEST_F(OpeningBookFiles, LoadOfAMissingFileKeepsTheBook)
{
    COpeningBook book;
    Fill(book, FixtureEntries);
    // Unlike a damaged file, a missing file leaves the earlier contents in place and gives no
    // message.
    EXPECT_EQ(book.Load(PathOf("no such book.bk")), "");
    EXPECT_EQ(Contents(book), FixtureEntries);
}

TEST_F(OpeningBookFiles, AFileWithoutASoundBookGivesAnEmptyBookAndOneLine)
{
    // Puts the count in little-endian order, lowest byte first, and then appends the given entry
    // bytes.
    const auto withCount = [](u32 count, const Bytes& rest) {
        Bytes bytes;
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<unsigned char>(count >> shift));
        for (unsigned char b : rest)
            bytes.push_back(b);
        return bytes;
    };
    const Bytes entryWithKey1 = {1, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0};
    const Bytes entryWithKey2 = {2, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0};
    const Bytes entryWithTopKey = {0, 0, 0, 0, 0, 0, 0, 0x80, 5, 0, 0, 0, 0, 0, 0, 0};
    const auto join = [](Bytes a, const Bytes& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::string garbage = "[Event \"not a book\"]\n1. e4 e5 2. Nf3 Nc6 *\n";

    // 0xFFFFFFFF and 0x80000000 become negative when read as a signed 32-bit count. 0x7FFFFFFF is
    // positive, so it must be rejected on length, and its message states the count.
    const struct {
        const char* name;
        Bytes bytes;
        const char* reason;
    } cases[] = {
        {"empty.bk", {}, "has no entry count"},
        {"three-bytes.bk", {1, 0, 0}, "has no entry count"},
        {"one-entry-short.bk", withCount(2, entryWithKey1), "is shorter than its 2 entries need"},
        {"half-an-entry.bk", withCount(1, Bytes(entryWithKey1.begin(), entryWithKey1.begin() + 12)),
         "is shorter than its 1 entries need"},
        {"negative.bk", withCount(0xFFFFFFFFu, entryWithKey1), "has a negative entry count"},
        {"lowest-count.bk", withCount(0x80000000u, entryWithKey1), "has a negative entry count"},
        {"huge.bk", withCount(0x7FFFFFFFu, entryWithKey1), "is shorter than its 2147483647 entries need"},
        {"descending.bk", withCount(2, join(entryWithKey2, entryWithKey1)), "has keys out of order"},
        {"unsigned-descending.bk", withCount(2, join(entryWithTopKey, entryWithKey1)), "has keys out of order"},
        {"garbage.bk", Bytes(garbage.begin(), garbage.end()), "is shorter than its 1702249819 entries need"},
    };
    // Each case starts from a filled book, so the checks show that a failed Load empties it.
    // Find(1) shows that no key from the file was kept either.
    for (const auto& c : cases) {
        COpeningBook book;
        Fill(book, FixtureEntries);
        const CString path = WriteFile(c.name, c.bytes);
        EXPECT_EQ(book.Load(path), "The opening book file " + path + " " + c.reason + "; the book is empty.")
            << c.name;
        EXPECT_EQ(book.Size(), 0) << c.name;
        EXPECT_EQ(book.Find(1), nullptr) << c.name;
        EXPECT_EQ(book.Find(FixtureEntries[1].first), nullptr) << c.name;
    }
}

TEST_F(OpeningBookFiles, BooksLargerThanOneReadBlockRoundTripAndAreChecked)
{
    // 9,000 entries cross two block boundaries of the reader and writer.
    Entries entries;
    // The products wrap modulo 2^64 and do not come out ascending, hence the sort before Fill.
    for (u64 i = 0; i < 9000; ++i)
        entries.emplace_back(0x9E3779B97F4A7C15ULL * (i + 1), static_cast<i32>(i));
    std::sort(entries.begin(), entries.end());
    COpeningBook saved;
    Fill(saved, entries);
    const CString path = PathOf("large.bk");
    ASSERT_EQ(saved.Save(path), "The opening book has been created.");
    const Bytes bytes = ReadFile(path);
    // Four count bytes plus 16 × 9000 entry bytes, 144004 in all.
    ASSERT_EQ(bytes.size(), 4u + 16u * 9000u);

    COpeningBook loaded;
    EXPECT_EQ(loaded.Load(path), "");
    EXPECT_EQ(Contents(loaded), entries);
    for (const auto& [key, count] : entries) {
        const CBookEntry* found = loaded.Find(key);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->count, count);
    }

    // The first entry of the second block placed before the last of the first.
    Bytes swapped = bytes;
    // Swaps entry 4095, at byte 65524, with entry 4096, at byte 65540. The disorder lies exactly
    // across the block boundary, so the order check must carry the previous key from one block
    // into the next.
    std::swap_ranges(swapped.begin() + 4 + 16 * 4095, swapped.begin() + 4 + 16 * 4096,
                     swapped.begin() + 4 + 16 * 4096);
    const CString damaged = WriteFile("swapped.bk", swapped);
    EXPECT_EQ(loaded.Load(damaged), "The opening book file " + damaged + " has keys out of order; the book is empty.");
    EXPECT_EQ(loaded.Size(), 0);
}

TEST_F(OpeningBookFiles, SaveReportsAFileThatCannotBeWritten)
{
    COpeningBook book;
    Fill(book, FixtureEntries);
    // The parent directory does not exist, so the open fails. The checks confirm that no file
    // appears and the book is untouched.
    const CString missingDirectory = PathOf("no such directory/book.bk");
    EXPECT_EQ(book.Save(missingDirectory), "Error while creating the file " + missingDirectory + ".");
    EXPECT_FALSE(fs::exists(missingDirectory.GetString()));
    EXPECT_EQ(Contents(book), FixtureEntries);

    // A device that is always full: the create succeeds and the writes fail.
    if (fs::exists("/dev/full")) {
        EXPECT_EQ(book.Save("/dev/full"), "Error while creating the file /dev/full.");
        EXPECT_EQ(Contents(book), FixtureEntries);
    }
}

TEST(OpeningBook, FindsEntriesByKey)
{
    COpeningBook book;
    EXPECT_EQ(book.Find(0), nullptr) << "a book without entries";

    // Two keys are at or above 2^63, so the search must compare as unsigned. The misses lie below,
    // between and above the stored keys.
    Fill(book, {{10, 3}, {20, 4}, {30, 5}, {40, 6}, {0x8000000000000000ULL, 7}, {0xFFFFFFFFFFFFFFF0ULL, 8}});
    const struct {
        u64 key;
        i32 count;  // 0: not in the book
    } cases[] = {
        {10, 3}, {20, 4}, {30, 5}, {40, 6}, {0x8000000000000000ULL, 7}, {0xFFFFFFFFFFFFFFF0ULL, 8},
        {0, 0}, {9, 0}, {25, 0}, {41, 0}, {0x7FFFFFFFFFFFFFFFULL, 0}, {0xFFFFFFFFFFFFFFFFULL, 0},
    };
    for (const auto& c : cases) {
        const CBookEntry* found = book.Find(c.key);
        if (c.count == 0) {
            EXPECT_EQ(found, nullptr) << c.key;
        } else {
            ASSERT_NE(found, nullptr) << c.key;
            EXPECT_EQ(found->key, c.key);
            EXPECT_EQ(found->count, c.count);
        }
    }

    // Fill reallocates, which tests the smallest non-empty table.
    Fill(book, {{0x8000000000000000ULL, 3}});
    EXPECT_NE(book.Find(0x8000000000000000ULL), nullptr) << "a book of one entry";
    EXPECT_EQ(book.Find(0), nullptr);
}

TEST(OpeningBook, PruneKeepsPositionsOfThreeGamesOrMoreInTheirOrder)
{
    COpeningBook book;
    // Only counts of 3 or more survive: 5 and 3 stay, while 2 and 1 go, and the survivors keep
    // their order.
    Fill(book, {{1, 5}, {2, 2}, {3, 3}, {4, 1}});
    EXPECT_EQ(book.Prune(), "The unused entries have been removed.");
    EXPECT_EQ(Contents(book), Entries({{1, 5}, {3, 3}}));
    EXPECT_EQ(book.Capacity(), 4) << "the array is not shrunk";

    COpeningBook empty;
    EXPECT_EQ(empty.Prune(), "The unused entries have been removed.");
    EXPECT_EQ(empty.Size(), 0);
}

TEST(OpeningBook, SortOrdersKeysAsUnsignedAndKeepsEqualKeysInOrder)
{
    COpeningBook book;
    // The three entries with key 7 must keep their counts in the order 2, 4, 6, so the sort is
    // stable.
    Fill(book, {{0x8000000000000000ULL, 1}, {7, 2}, {0xFFFFFFFFFFFFFFFFULL, 3}, {7, 4}, {0, 5}, {7, 6}});
    EXPECT_EQ(book.Sort(), "The opening book has been sorted.");
    EXPECT_EQ(Contents(book), Entries({{0, 5}, {7, 2}, {7, 4}, {7, 6}, {0x8000000000000000ULL, 1},
                                       {0xFFFFFFFFFFFFFFFFULL, 3}}));

    COpeningBook empty;
    EXPECT_EQ(empty.Sort(), "The opening book has been sorted.");
}

TEST(OpeningBook, AllocateGivesZeroedRoomThatAppendDoesNotOverrun)
{
    COpeningBook book;
    Fill(book, FixtureEntries);
    // Reallocating an already filled book resets Size to 0 and zeroes every slot. Append then
    // fails once the two slots are used.
    book.Allocate(2);
    EXPECT_EQ(book.Size(), 0);
    EXPECT_EQ(book.Capacity(), 2);
    EXPECT_EQ(book.Entry(1).key, 0u);
    EXPECT_EQ(book.Entry(1).count, 0);
    EXPECT_TRUE(book.Append(5, 1));
    EXPECT_TRUE(book.Append(6, 1));
    EXPECT_FALSE(book.Append(7, 1));
    EXPECT_EQ(Contents(book), Entries({{5, 1}, {6, 1}}));
}

}  // namespace
