#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "core/io/config_store.h"
#include "core/io/text_helpers.h"
#include "tests/support/scratch.h"

namespace {

// One file that holds every rule of the format; the lines are joined with the given line end.
std::string ConfigText(const std::string& end)
{
    return "max_transp_size=64" + end +
           "max_transp_size=256" + end +
           ";commented=1" + end +
           " ;spaced=5" + end +
           "opening_book=my=book.bk" + end +
           "use_hints=on ;comment" + end +
           "level_time=60 ; a comment" + end +
           "Pondering=off" + end +
           "level_moves = 40" + end +
           "=orphan" + end +
           "a line without the sign" + end +
           end +
           "log_file=" + end +
           "give_up_margin=-500" + end +
           "number_of_processors=abc" + end +
           "level_increment=12abc" + end +
           "huge=99999999999" + end +
           "tiny=-99999999999" + end +
           "signed=+7" + end +
           std::string(MaxTextLineLength + 1, 'z') + end +
           "after_long_line=1" + end;
}

struct IntCase {
    const char* key;
    i32 defaultValue;
    i32 expected;
};

const IntCase IntCases[] = {
    {"max_transp_size", 128, 64},  // the first line wins
    {";commented", 7, 7},          // a comment is no setting
    {" ;spaced", 0, 5},            // only column 1 makes a comment
    {"level_time", 100, 60},       // the digits before the comment
    {"level_moves", 1, 1},         // the key has a blank at its end
    {"level_moves ", 1, 40},       // ... and the value one in front
    {"", 3, 3},                    // an empty key is never stored
    {"give_up_margin", -30000, -500},
    {"number_of_processors", 1, 0},  // no digit reads as 0
    {"level_increment", 0, 12},
    {"huge", 0, std::numeric_limits<i32>::max()},
    {"tiny", 0, std::numeric_limits<i32>::min()},
    {"signed", 0, 7},
    {"after_long_line", 0, 0},  // lost behind the 10,000-character line
    {"missing", 42, 42},
};

struct StringCase {
    const char* key;
    const char* defaultValue;
    const char* expected;
};

const StringCase StringCases[] = {
    {"opening_book", "MaroxBook.bk", "my=book.bk"},
    {"use_hints", "on", "on ;comment"},
    {"pondering", "easy", "easy"},  // case matters: Pondering is another key
    {"Pondering", "easy", "off"},
    {"log_file", "default", ""},
    {"a line without the sign", "none", "none"},
};

struct SwitchCase {
    const char* key;
    const char* defaultValue;
    const char* word;
    bool expected;
};

const SwitchCase SwitchCases[] = {
    {"use_hints", "on", "on", false},  // the comment belongs to the value
    {"Pondering", "easy", "off", true},
    {"Pondering", "easy", "Off", false},  // compared byte for byte
    {"pondering", "easy", "hard", false},  // absent: the default is compared
    {"pondering", "hard", "hard", true},
    {"log_file", "on", "on", false},  // an empty value is a value
};

TEST(ConfigStore, FileRulesWithBothLineEnds)
{
    ScratchDirectory scratch;
    for (const std::string end : {"\n", "\r\n"}) {
        const std::string path = scratch.Path("Marox.ini");
        WriteFileBytes(path, ConfigText(end));
        InitConfigStore(path.c_str());
        const char* ends = end == "\n" ? "LF" : "CRLF";
        for (const IntCase& c : IntCases)
            EXPECT_EQ(ConfigStore.GetInt(c.key, c.defaultValue), c.expected) << '"' << c.key << "\" " << ends;
        for (const StringCase& c : StringCases)
            EXPECT_EQ(ConfigStore.GetString(c.key, c.defaultValue).Str(), c.expected) << '"' << c.key << "\" " << ends;
        for (const SwitchCase& c : SwitchCases)
            EXPECT_EQ(ConfigStore.ValueIs(c.key, c.defaultValue, c.word), c.expected)
                << '"' << c.key << "\" " << c.word << ' ' << ends;
        EXPECT_EQ(ConfigStore.FindKey("max_transp_size"), 0) << ends;
        EXPECT_EQ(ConfigStore.FindKey("after_long_line"), -1) << ends;
        // The file's twentieth line, the empty one before it counted: the report names it.
        EXPECT_EQ(ConfigStore.LongLine(), 20) << ends;
    }
}

TEST(ConfigStore, MissingFileGivesDefaultsAndSetUpStartsAfresh)
{
    ScratchDirectory scratch;
    const std::string path = scratch.Path("Marox.ini");
    WriteFileBytes(path, "max_pawns_size=4\n");
    InitConfigStore(path.c_str());
    ASSERT_EQ(ConfigStore.GetInt("max_pawns_size", 16), 4);

    WriteFileBytes(path, std::string(MaxTextLineLength + 1, 'x'));
    InitConfigStore(path.c_str());
    ASSERT_EQ(ConfigStore.LongLine(), 1);

    InitConfigStore(scratch.Path("missing.ini").c_str());
    EXPECT_EQ(ConfigStore.LongLine(), 0);
    EXPECT_EQ(ConfigStore.GetInt("max_pawns_size", 16), 16);
    EXPECT_EQ(ConfigStore.GetString("opening_book", "MaroxBook.bk").Str(), "MaroxBook.bk");
}

}  // namespace
