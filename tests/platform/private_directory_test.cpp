// The private directory for temporary files: a fresh name each time, only its owner may enter it,
// and it goes with everything in it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/file.h"
#include "tests/support/scratch.h"

namespace {

TEST(PrivateDirectory, FreshOwnAndRemovedWithItsFiles)
{
    namespace fs = std::filesystem;
    ScratchDirectory scratch;
    const std::string parent = scratch.Path("");  // ends in "/"
    std::string made[2];
    {
        const platform::CPrivateDirectory first(parent);
        const platform::CPrivateDirectory second(parent.substr(0, parent.size() - 1));
        made[0] = first.Path();
        made[1] = second.Path();
        EXPECT_NE(made[0], made[1]);
        for (const std::string& path : made) {
            ASSERT_FALSE(path.empty());
            EXPECT_EQ(fs::path(path).parent_path(), fs::path(parent).parent_path()) << path;
            EXPECT_TRUE(fs::is_directory(path)) << path;
            EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_all) << path;
        }
        WriteFileBytes(made[0] + "/game1.txt", "e4 e5\n");
        fs::create_directories(made[0] + "/inner");
        WriteFileBytes(made[0] + "/inner/game2.txt", "e4\n");
    }
    EXPECT_FALSE(PathExists(made[0]));
    EXPECT_FALSE(PathExists(made[1]));
    EXPECT_TRUE(fs::is_empty(parent));

    // A parent that is not there: no directory, and nothing to remove.
    const platform::CPrivateDirectory none(scratch.Path("missing"));
    EXPECT_TRUE(none.Path().empty());
}

}  // namespace
