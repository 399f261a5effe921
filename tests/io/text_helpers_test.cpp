/*
 * Tests the text utilities of the io layer: splitting words and key-value text, turning numbers
 * into text and back with clamping instead of wrapping, trimming blanks, finding the temporary
 * directory, today's PGN date, and reading text files line by line under a maximum line length.
 * Texts and Lines turn the CStringArray results into vectors of std::string so gtest can compare
 * and print whole results. The reading tests write exact bytes into a scratch directory, so line
 * ends, NUL bytes, empty lines and large files are fully under the test's control.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/io/text_helpers.h"
#include "tests/support/environment.h"
#include "tests/support/line_scanner.h"
#include "tests/support/scratch.h"

namespace {

// Copies each element's text in array order.
std::vector<std::string> Texts(const CStringArray& array)
{
    std::vector<std::string> texts;
    for (const CString& text : array)
        texts.push_back(text.Str());
    return texts;
}

// Drops the read status; used where only the lines matter.
std::vector<std::string> Lines(const std::string& path)
{
    CStringArray lines;
    ReadTextLines(path.c_str(), lines);
    return Texts(lines);
}

// A blank always separates, so n blanks give n + 1 words: two blanks in a row give an empty word
// between them, and an empty text gives one empty word.
TEST(TextHelpers, SplitWordsKeepsEveryEmptyWord)
{
    struct Case {
        const char* text;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"usermove  e2e4", {"usermove", "", "e2e4"}},
        {"", {""}},
        {"go ", {"go", ""}},
        {" go", {"", "go"}},
        {"level 40 5 0", {"level", "40", "5", "0"}},
        {"a\tb", {"a\tb"}},  // only the blank separates
    };
    for (const Case& c : cases) {
        CStringArray words;
        SplitWords(c.text, words);
        EXPECT_EQ(Texts(words), c.words) << '"' << c.text << '"';
    }

    // The array is appended to, not cleared.
    CStringArray words;
    words.Add("kept");
    SplitWords("a b", words);
    EXPECT_EQ(Texts(words), (std::vector<std::string>{"kept", "a", "b"}));
}

TEST(TextHelpers, SplitAtCharAndText)
{
    struct Case {
        const char* text;
        const char* separator;
        const char* left;
        const char* right;
    };
    // Splitting happens at the first occurrence, and the separator belongs to neither part; when
    // it is absent the left part is empty and the whole text goes to the right part, replacing
    // "old" in both.
    const Case cases[] = {
        {"log_file=", "=", "log_file", ""},
        {"=value", "=", "", "value"},
        {"opening_book=a=b.bk", "=", "opening_book", "a=b.bk"},
        {"no separator", "=", "", "no separator"},
        {"r1b1k2r/8 w - - bm Nf3; id", " bm", "r1b1k2r/8 w - -", " Nf3; id"},
        {"text without it", " bm", "", "text without it"},
    };
    for (const Case& c : cases) {
        CString left = "old";
        CString right = "old";
        // Single-character separators test SplitAtChar, longer ones SplitAtText.
        if (std::string(c.separator).size() == 1)
            SplitAtChar(c.text, left, right, c.separator[0]);
        else
            SplitAtText(c.text, left, right, c.separator);
        EXPECT_EQ(left.Str(), c.left) << c.text;
        EXPECT_EQ(right.Str(), c.right) << c.text;
    }

    // The text is the caller's own copy: it may also receive a part.
    CString text = "key=value";
    CString key;
    // The same object serves as input and right part, and still comes out as "value".
    SplitAtChar(text, key, text, '=');
    EXPECT_EQ(key.Str(), "key");
    EXPECT_EQ(text.Str(), "value");
}

TEST(TextHelpers, NumbersAsText)
{
    EXPECT_EQ(IntToText(0).Str(), "0");
    EXPECT_EQ(IntToText(-30000).Str(), "-30000");
    EXPECT_EQ(IntToText(std::numeric_limits<i32>::min()).Str(), "-2147483648");
    EXPECT_EQ(Int64ToText(0).Str(), "0");
    // The 64-bit value is printed as unsigned: the top bit alone gives 9223372036854775808, not a
    // negative number.
    EXPECT_EQ(Int64ToText(std::numeric_limits<u64>::max()).Str(), "18446744073709551615");
    EXPECT_EQ(Int64ToText(0x8000000000000000ULL).Str(), "9223372036854775808");
    // Only a positive number gets "+"; zero and negatives get nothing.
    EXPECT_EQ(SignPrefix(1).Str(), "+");
    EXPECT_EQ(SignPrefix(0).Str(), "");
    EXPECT_EQ(SignPrefix(-25).Str(), "");
}

TEST(TextHelpers, TextToIntReadsAsAtoiWithoutOverflow)
{
    // Leading blanks and tabs are skipped, an optional sign must touch the digits, reading stops
    // at the first non-digit, and values beyond the i32 range clamp to its ends.
    const std::pair<const char*, i32> cases[] = {
        {"42", 42},
        {" \t-7", -7},
        {"+7", 7},
        {"5:30", 5},  // the number ends at the first other character
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"- 5", 0},  // no blank between the sign and the digits
        {"2147483647", std::numeric_limits<i32>::max()},
        {"-2147483648", std::numeric_limits<i32>::min()},
        {"99999999999999999999", std::numeric_limits<i32>::max()},
        {"-99999999999999999999", std::numeric_limits<i32>::min()},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(TextToInt(text), value) << '"' << text << '"';
}

TEST(TextHelpers, TextToMillisecondsReadsNegativeTimesAsNone)
{
    // Negative times, however large, become 0; too large ones clamp to the i32 maximum.
    const std::pair<const char*, i32> cases[] = {
        {"250", 250},
        {"0", 0},
        {"-1", 0},
        {"-99999999999999999999", 0},
        {"99999999999999999999", std::numeric_limits<i32>::max()},
        {"abc", 0},
        {" 30ms", 30},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(TextToMilliseconds(text), value) << '"' << text << '"';
}

TEST(TextHelpers, FormatNumber10FitsTenCharactersOrGivesStars)
{
    struct Case {
        double value;
        const char* text;
    };
    // Two decimals right-aligned in ten characters; anything needing more gives ten stars, e.g.
    // 12345678.9 prints as 12345678.90, eleven characters, and -1000000.0 as -1000000.00, also
    // eleven.
    const Case cases[] = {
        {3.14159, "      3.14"},
        {0.0, "      0.00"},
        {12345678.9, "**********"},
        {9999999.99, "9999999.99"},
        {10000000.0, "**********"},
        {-999999.99, "-999999.99"},
        {-1000000.0, "**********"},
        {1e300, "**********"},
        {std::numeric_limits<double>::infinity(), "       inf"},
        {std::nan(""), "       nan"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatNumber10(c.value).Str(), c.text) << c.value;
}

TEST(TextHelpers, TrimLeadingBlanksOnlyBlanks)
{
    // Only the blank is trimmed: a tab stops trimming.
    EXPECT_EQ(TrimLeadingBlanks("   e4 e5 ").Str(), "e4 e5 ");
    EXPECT_EQ(TrimLeadingBlanks("\t e4").Str(), "\t e4");
    EXPECT_EQ(TrimLeadingBlanks("    ").Str(), "");
    EXPECT_EQ(TrimLeadingBlanks("").Str(), "");
}

// TEMP, else TMPDIR, else /tmp; an empty variable counts as unset; one final "/".
TEST(TextHelpers, TempDirectoryFromTempTmpdirOrTmp)
{
    // TEMP wins even when TMPDIR is set; a missing final slash is added, an existing one is not
    // doubled.
    const struct {
        const char* temp;
        const char* tmpdir;
        const char* directory;
    } cases[] = {
        {"/var/tmp/", "/srv", "/var/tmp/"},
        {"/var/tmp", nullptr, "/var/tmp/"},
        {"", "/srv/scratch", "/srv/scratch/"},
        {nullptr, "/srv/scratch/", "/srv/scratch/"},
        {nullptr, "", "/tmp/"},
        {nullptr, nullptr, "/tmp/"},
    };
    for (const auto& c : cases) {
        // A null pointer in a case means the variable is unset, as the failure message prints.
        const ScopedEnvironment temp("TEMP", c.temp);
        const ScopedEnvironment tmpdir("TMPDIR", c.tmpdir);
        EXPECT_EQ(TempDirectory().Str(), c.directory) << (c.temp ? c.temp : "unset") << " "
                                                      << (c.tmpdir ? c.tmpdir : "unset");
    }
}

TEST(TextHelpers, TodayPgnDateHasThePgnForm)
{
    // Expects four-digit year, two-digit month and day, joined by dots.
    const std::string date = TodayPgnDate().Str();
    std::string year, month, day;
    CLineScanner s(date);
    EXPECT_TRUE(s.Digits(&year) && s.Literal(".") && s.Digits(&month) && s.Literal(".") && s.Digits(&day) &&
                s.AtEnd() && year.size() == 4 && month.size() == 2 && day.size() == 2)
        << date;
}

TEST(TextHelpers, ReadTextLinesLineEndsAndTheLongLineRule)
{
    ScratchDirectory scratch;
    const std::string longest(MaxTextLineLength, 'x');
    const std::string tooLong(MaxTextLineLength + 1, 'y');
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
        i32 longLine;  // the line of the file that ended the reading, counted from 1; 0 for none
    };
    // The lines of a case are numbered from 1 with empty lines counted; a line of exactly
    // MaxTextLineLength characters is still accepted, one more ends the reading, and the lines
    // before it are kept.
    const Case cases[] = {
        {"one\ntwo\n", {"one", "two"}, 0},
        {"one\r\ntwo\r\n", {"one", "two"}, 0},
        {"one\n\n\r\ntwo", {"one", "two"}, 0},        // empty lines dropped, last line without LF kept
        {"a\rb\r\n", {"a\rb"}, 0},                    // only the CR right before the LF is dropped
        {std::string("nul\0byte\n", 9), {std::string("nul\0byte", 8)}, 0},
        {"first\nsecond\n" + tooLong + "\nfourth\n", {"first", "second"}, 3},
        // The empty lines count: the long line is the file's third, the user's editor says so.
        {"first\r\n\r\n" + tooLong + "\r\nfourth\r\n", {"first"}, 3},
        {tooLong + "\nsecond\n", {}, 1},
        {longest + "\n" + longest + "\r\n" + longest, {longest, longest, longest}, 0},
        {"ok\n" + tooLong, {"ok"}, 2},                   // the last line, without LF
        {"ok\n" + tooLong + "\r\n", {"ok"}, 2},        // too long before its CR
        {"ok\n" + tooLong + "z\n", {"ok"}, 2},          // too long before its end is read
        {"", {}, 0},
    };
    // Each case writes its own file, and the index names the case in failure messages.
    int index = 0;
    for (const Case& c : cases) {
        const std::string path = scratch.Path("lines" + std::to_string(index++) + ".txt");
        WriteFileBytes(path, c.bytes);
        CStringArray lines;
        const CTextLinesRead read = ReadTextLines(path.c_str(), lines);
        EXPECT_TRUE(read.readable) << "case " << index - 1;
        EXPECT_EQ(read.longLine, c.longLine) << "case " << index - 1;
        EXPECT_EQ(Texts(lines), c.lines) << "case " << index - 1;
    }

    // The array is appended to. A file that cannot be read appends nothing and says so: missing, a
    // directory (which opens for reading, but no read succeeds), and a file whose reads fail (the
    // process's own memory image, whose first page is not mapped).
    CStringArray lines;
    lines.Add("kept");
    const std::string path = scratch.Path("more.txt");
    WriteFileBytes(path, "new\n");
    EXPECT_TRUE(ReadTextLines(path.c_str(), lines).readable);
    WriteFileBytes(scratch.Path("empty.txt"), "");
    EXPECT_TRUE(ReadTextLines(scratch.Path("empty.txt").c_str(), lines).readable);
    // The empty name gives the scratch directory itself.
    for (const std::string& unreadable :
         {scratch.Path("missing.txt"), scratch.Path(""), std::string("/proc/self/mem")}) {
        const CTextLinesRead read = ReadTextLines(unreadable.c_str(), lines);
        EXPECT_FALSE(read.readable) << unreadable;
        EXPECT_EQ(read.longLine, 0) << unreadable;
    }
    EXPECT_EQ(Texts(lines), (std::vector<std::string>{"kept", "new"}));

    // The message names the file and the line number as given.
    EXPECT_EQ(LongLineText("games.txt", 51).Str(), "Line 51 of games.txt is longer than 9999 characters");
}

// Lines that cross the reader's blocks of bytes arrive whole, the long-line rule and its line
// number included.
TEST(TextHelpers, ReadTextLinesAcrossLargeFiles)
{
    ScratchDirectory scratch;
    std::string bytes;
    std::vector<std::string> expected;
    // Line i is i % 97 + 1 copies of one letter followed by i, e.g. i = 27 gives 28 "b"s then
    // "27"; every third line ends in CRLF, and lines are added until the file passes 300000 bytes.
    for (int i = 0; bytes.size() < 300000; ++i) {
        const std::string line = std::string(static_cast<std::size_t>(i % 97 + 1), static_cast<char>('a' + i % 26)) +
                                 std::to_string(i);
        bytes += line + (i % 3 == 0 ? "\r\n" : "\n");
        expected.push_back(line);
    }
    const std::string path = scratch.Path("large.txt");
    WriteFileBytes(path, bytes);
    EXPECT_EQ(Lines(path), expected);
    // The added "\n" makes an empty line, number size + 1, so the long line is number size + 2,
    // and "lost" is never read.
    WriteFileBytes(path, bytes + "\n" + std::string(MaxTextLineLength + 1, 'z') + "\nlost\n");
    CStringArray lines;
    EXPECT_EQ(ReadTextLines(path.c_str(), lines).longLine, static_cast<i32>(expected.size()) + 2);
    EXPECT_EQ(Texts(lines), expected);
}

TEST(TextHelpers, FileExists)
{
    ScratchDirectory scratch;
    const std::string path = scratch.Path("book.bk");
    WriteFileBytes(path, "");
    EXPECT_TRUE(FileExists(path.c_str()));
    EXPECT_FALSE(FileExists(scratch.Path("missing.bk").c_str()));
    // A directory is not a file.
    EXPECT_FALSE(FileExists(scratch.Path("").c_str()));  // the directory itself
    EXPECT_FALSE(FileExists(""));
}

}  // namespace
