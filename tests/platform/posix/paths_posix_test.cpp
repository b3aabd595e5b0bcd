#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "tests/support/big5_names.h"
#include "tests/support/temp_dir.h"

#include <unistd.h>

#include <filesystem>

// How the POSIX path layer spells names that lists give with backslashes and in any case.
namespace orvane::platform {
namespace {

TEST(NativePath, FoldsCaseOfExistingComponentsAndKeepsNewOnes) {
    test::TempDir dir;
    dir.Write("data/a.dat", "x");
    struct Row {
        const char* relative;
        const char* expected;
    } rows[] = {
        {"data\\a.dat", "data/a.dat"}, {"Data\\A.DAT", "data/a.dat"},
        {"DATA/a.DAT", "data/a.dat"},  {"Data\\New\\B.dat", "data/New/B.dat"},
        {"Other\\x", "Other/x"},       {"data\\", "data/"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.relative);
        EXPECT_EQ(NativePath(dir.Path() + row.relative), dir.Path() + row.expected);
    }
}

TEST(NativePath, PrefersTheExactSpellingOverAFoldedOne) {
    test::TempDir dir;
    dir.Write("Ftp/x.bmp", "1");
    dir.Write("FTP/x.bmp", "2");
    EXPECT_EQ(NativePath(dir.Path() + "FTP\\x.bmp"), dir.Path() + "FTP/x.bmp");
    EXPECT_EQ(NativePath(dir.Path() + "Ftp\\x.bmp"), dir.Path() + "Ftp/x.bmp");
}

// Names of the code page of lists become UTF-8 on disk; the folder in front of them, native
// already, is kept byte for byte.
TEST(NativePath, SpellsBig5NamesInUtf8) {
    ASSERT_TRUE(SetNameCodePage(kCodePageBig5));
    test::TempDir dir;
    dir.Write(test::kUtf8Gong + "/A.dat", "x");
    struct Row {
        std::string relative;
        std::string expected;
    } rows[] = {
        {test::kBig5GongNeng, test::kUtf8GongNeng},
        {test::kBig5ShuoMingXuX, test::kUtf8ShuoMingXuX},
        {test::kBig5Gong + "\\a.DAT", test::kUtf8Gong + "/A.dat"},  // existing, another case
        {"plain\\a.dat", "plain/a.dat"},
        {"bad\\\xA5", "bad/\xA5"},  // a lead byte without its trail stays as it is
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.relative);
        EXPECT_EQ(NativePath(dir.Path() + row.relative), dir.Path() + row.expected);
    }
    // A folder of the native part that is spelled in UTF-8 is not converted again.
    EXPECT_EQ(NativePath(dir.Path() + test::kUtf8Gong + "/" + test::kBig5GongNeng),
              dir.Path() + test::kUtf8Gong + "/" + test::kUtf8GongNeng);
}

TEST(NativePath, KeepsAFileWrittenInRawBytesBefore) {
    ASSERT_TRUE(SetNameCodePage(kCodePageBig5));
    test::TempDir dir;
    dir.Write("\xA5\xA4.dat", "old");  // a Big5 name stored as its bytes
    EXPECT_EQ(NativePath(dir.Path() + "\xA5\xA4.dat"), dir.Path() + "\xA5\xA4.dat");
    EXPECT_EQ(NativePath(dir.Path() + "\xA5\xA4.DAT"), dir.Path() + "\xA5\xA4.dat");
}

TEST(NativePath, FollowsTheChosenCodePage) {
    test::TempDir dir;
    ASSERT_TRUE(SetNameCodePage(kCodePageGbk));
    EXPECT_EQ(NativePath(dir.Path() + "\xB9\xA6\\a"), dir.Path() + test::kUtf8Gong + "/a");
    ASSERT_TRUE(SetNameCodePage(kCodePageWestern));
    // In a single-byte code page 0x5C is always a backslash.
    EXPECT_EQ(NativePath(dir.Path() + "caf\xE9\\\xA5\x5C\xAF"),
              dir.Path() + "caf\xC3\xA9/\xC2\xA5/\xC2\xAF");
    ASSERT_TRUE(SetNameCodePage(kCodePageBig5));
}

// A path relative to the working folder is matched without regard to case as well.
TEST(NativePath, MatchesARelativePathWithoutRegardToCase) {
    test::TempDir dir;
    dir.Write("Data/Sub/a.dat", "x");
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    const std::string folded = NativePath("DATA\\sub\\A.DAT");
    const std::string fresh = NativePath("data\\New\\b.dat");
    std::filesystem::current_path(previous);
    EXPECT_EQ(folded, "Data/Sub/a.dat");
    EXPECT_EQ(fresh, "Data/New/b.dat");
}

TEST(Files, SyncParentDirectoryFailsForAMissingFolder) {
    test::TempDir dir;
    EXPECT_FALSE(SyncParentDirectory(dir.Path() + "missing/f"));
}

}  // namespace
}  // namespace orvane::platform
