// A file written again: the new bytes take the name only when Finish succeeds; the old file, its
// permissions and a link to it are kept otherwise; what is not a regular file is written in place.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file.h"
#include "tests/support/scratch.h"

namespace {

namespace fs = std::filesystem;

// Writes the text through a replacement file; Finish's answer, or false when none was created.
bool Replace(const std::string& path, const std::string& text)
{
    platform::CReplacementFile file(path);
    if (file.Stream() == nullptr)
        return false;
    std::fputs(text.c_str(), file.Stream());
    return file.Finish();
}

fs::perms Permissions(const std::string& path)
{
    return fs::status(path).permissions();
}

TEST(ReplacementFile, TakesTheNameWhenFinishedKeepingThePermissionsAndNothingBeside)
{
    ScratchDirectory scratch;
    const std::string path = scratch.Path("book.bk");

    // A new name gets the permissions any new file gets.
    ASSERT_TRUE(Replace(path, "first"));
    EXPECT_EQ(ReadFileBytes(path), "first");
    WriteFileBytes(scratch.Path("plain"), "");
    EXPECT_EQ(Permissions(path), Permissions(scratch.Path("plain")));

    // A file there keeps its own.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    ASSERT_TRUE(Replace(path, "second"));
    EXPECT_EQ(ReadFileBytes(path), "second");
    EXPECT_EQ(Permissions(path), fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);

    // Not finished (the writer gave up or failed): the old file stays, and the new one is gone.
    {
        platform::CReplacementFile file(path);
        ASSERT_NE(file.Stream(), nullptr);
        std::fputs("third", file.Stream());
        std::fflush(file.Stream());
        EXPECT_EQ(DirectoryNames(scratch.Path("")).size(), 3u) << "the new file stands beside the old one";
    }
    EXPECT_EQ(ReadFileBytes(path), "second");
    EXPECT_EQ(DirectoryNames(scratch.Path("")), (std::vector<std::string>{"book.bk", "plain"}));
}

TEST(ReplacementFile, ALinkStaysALinkToTheNewFile)
{
    ScratchDirectory scratch;
    fs::create_directories(scratch.Path("books"));
    WriteFileBytes(scratch.Path("books/main.bk"), "old");
    fs::create_symlink(scratch.Path("books/main.bk"), scratch.Path("link.bk"));

    ASSERT_TRUE(Replace(scratch.Path("link.bk"), "new"));
    EXPECT_TRUE(fs::is_symlink(scratch.Path("link.bk")));
    EXPECT_EQ(ReadFileBytes(scratch.Path("books/main.bk")), "new");
    EXPECT_EQ(DirectoryNames(scratch.Path("books")), std::vector<std::string>{"main.bk"});
}

TEST(ReplacementFile, WhatIsNoRegularFileIsWrittenInPlaceOrRefused)
{
    // A pipe (as a device would) takes the bytes itself and stays what it is. A scratch pipe, not a
    // device of the system: a fault here must not put a file where /dev/null was.
    ScratchDirectory scratch;
    const std::string pipe = scratch.Path("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(Replace(pipe, "through"));
    char received[16] = {};
    EXPECT_EQ(read(reader, received, sizeof received), 7);
    EXPECT_STREQ(received, "through");
    close(reader);
    EXPECT_TRUE(fs::is_fifo(pipe));

    // A directory, a directory that is not there, no name: nothing to write to.
    fs::create_directories(scratch.Path("a-directory"));
    for (const std::string& path : {scratch.Path("a-directory"), scratch.Path("missing/book.bk"), std::string()}) {
        SCOPED_TRACE(path);
        platform::CReplacementFile file(path);
        EXPECT_EQ(file.Stream(), nullptr);
        EXPECT_FALSE(file.Finish());
    }
    EXPECT_TRUE(fs::is_directory(scratch.Path("a-directory")));
    EXPECT_EQ(DirectoryNames(scratch.Path("")), (std::vector<std::string>{"a-directory", "pipe"}));
}

}  // namespace
