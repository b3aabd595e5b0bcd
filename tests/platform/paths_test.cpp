/*
 * Tries renaming, reading, writing and syncing on real files in a temporary folder that each test
 * creates for itself.
 */
#include <gtest/gtest.h>

#include "platform/file.h"
#include "platform/paths.h"
#include "tests/support/temp_dir.h"

namespace orvane::platform {
namespace {

TEST(Files, RenameNoReplaceRefusesAnExistingTarget) {
    test::TempDir dir;
    dir.Write("a", "new");
    dir.Write("b", "old");
    // A refused rename must leave both files as they were, so the contents of the target and the
    // presence of the source are checked too.
    EXPECT_FALSE(RenameNoReplace(dir.Path() + "a", dir.Path() + "b"));
    EXPECT_EQ(dir.Read("b"), "old");
    EXPECT_TRUE(dir.Exists("a"));
    EXPECT_TRUE(RenameNoReplace(dir.Path() + "a", dir.Path() + "c"));
    EXPECT_EQ(dir.Read("c"), "new");
    EXPECT_FALSE(dir.Exists("a"));
}

TEST(Files, ReadWriteTruncateRoundTrip) {
    test::TempDir dir;
    File f;
    ASSERT_TRUE(f.Open(dir.Path() + "f", OpenMode::CreateTruncate, ShareMode::None));
    ASSERT_TRUE(f.Write("hello world", 11));
    // "hello world" is cut to "hello"; from offset 1 four bytes remain, so asking for eight
    // returns 4 and not an error. The zeroed buffer supplies the terminator that the string
    // comparison needs.
    ASSERT_TRUE(f.Truncate(5));
    EXPECT_EQ(f.Size(), 5);
    ASSERT_TRUE(f.Seek(1));
    char buf[8] = {};
    EXPECT_EQ(f.Read(buf, sizeof buf), 4);
    EXPECT_STREQ(buf, "ello");
    EXPECT_TRUE(f.Close());
    EXPECT_FALSE(f.Open(dir.Path() + "missing", OpenMode::Read, ShareMode::Read));
    EXPECT_FALSE(f.Open(dir.Path(), OpenMode::Read, ShareMode::Read));  // a directory
}

TEST(Files, SyncMakesAnOpenFileAndItsFolderDurable) {
    test::TempDir dir;
    File f;
    EXPECT_FALSE(f.Sync());  // nothing open
    ASSERT_TRUE(f.Open(dir.Path() + "f", OpenMode::CreateTruncate, ShareMode::None));
    ASSERT_TRUE(f.Write("data", 4));
    EXPECT_TRUE(f.Sync());
    EXPECT_TRUE(f.Close());
    // The argument is the path of the file, not of the folder to be synced.
    EXPECT_TRUE(SyncParentDirectory(dir.Path() + "f"));
}

}  // namespace
}  // namespace orvane::platform
