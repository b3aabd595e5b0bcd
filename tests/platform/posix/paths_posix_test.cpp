#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "tests/support/big5_names.h"
#include "tests/support/temp_dir.h"

#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <vector>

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

// The run's cache answers as the disk would, and keeps up with the run's own writes.
TEST(PathLookupCache, AnswersAsTheDiskDoesAndSeesTheRunsOwnWrites) {
    test::TempDir dir;
    dir.Write("data/a.dat", "x");
    dir.Write("Ftp/x.bmp", "1");
    dir.Write("FTP/x.bmp", "2");
    const std::string rows[] = {
        "data\\a.dat",   "Data\\A.DAT", "DATA/a.DAT", "Data\\New\\B.dat", "Other\\x",
        "data\\",        "FTP\\x.bmp",  "Ftp\\X.BMP", "ftp\\x.bmp",       "data\\..\\DATA\\A.dat",
        "./data\\A.DAT", "data//A.DAT",
    };
    std::vector<std::string> uncached;
    for (const std::string& row : rows) {
        uncached.push_back(NativePath(dir.Path() + row));
    }
    const PathLookupCache cache;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i]);
        EXPECT_EQ(NativePath(dir.Path() + rows[i]), uncached[i]);
    }

    File file;
    ASSERT_TRUE(
        file.Open(NativePath(dir.Path() + "Data\\New.DAT"), OpenMode::CreateNew, ShareMode::None));
    file.Close();
    EXPECT_EQ(NativePath(dir.Path() + "DATA\\new.dat"), dir.Path() + "data/New.DAT");

    ASSERT_TRUE(MakeDirectory(NativePath(dir.Path() + "data\\Sub")));
    EXPECT_EQ(NativePath(dir.Path() + "DATA\\SUB\\q"), dir.Path() + "data/Sub/q");
    EXPECT_TRUE(DirectoryExists(dir.Path() + "data/Sub/"));
    EXPECT_FALSE(FileExists(dir.Path() + "data/Sub"));
    EXPECT_TRUE(FileExists(dir.Path() + "data/New.DAT"));
    EXPECT_FALSE(DirectoryExists(dir.Path() + "data/New.DAT"));
    EXPECT_FALSE(FileExists(dir.Path() + "data/none"));
    ASSERT_TRUE(file.Open(NativePath(dir.Path() + "data\\sub\\z.dat"), OpenMode::CreateTruncate,
                          ShareMode::None));
    file.Close();
    EXPECT_EQ(NativePath(dir.Path() + "data\\SUB\\Z.DAT"), dir.Path() + "data/Sub/z.dat");

    ASSERT_TRUE(RenameReplace(dir.Path() + "data/New.DAT", dir.Path() + "data/Moved.dat"));
    EXPECT_EQ(NativePath(dir.Path() + "data\\new.dat"), dir.Path() + "data/new.dat");
    EXPECT_EQ(NativePath(dir.Path() + "data\\MOVED.DAT"), dir.Path() + "data/Moved.dat");
    ASSERT_TRUE(RenameNoReplace(dir.Path() + "data/Moved.dat", dir.Path() + "data/Again.dat"));
    EXPECT_EQ(NativePath(dir.Path() + "data\\again.DAT"), dir.Path() + "data/Again.dat");

    EXPECT_FALSE(FileExists(dir.Path() + "data/Moved.dat"));
    EXPECT_TRUE(FileExists(dir.Path() + "data/Again.dat"));
    ASSERT_TRUE(RemoveFile(dir.Path() + "data/a.dat"));
    EXPECT_EQ(NativePath(dir.Path() + "DATA\\A.DAT"), dir.Path() + "data/A.DAT");
    EXPECT_FALSE(FileExists(dir.Path() + "data/a.dat"));

    // Of two spellings the first in the folder's order wins; once it goes, the other does.
    const std::string first = NativePath(dir.Path() + "ftp\\x.bmp");
    ASSERT_TRUE(first == dir.Path() + "Ftp/x.bmp" || first == dir.Path() + "FTP/x.bmp") << first;
    const std::string other = first == dir.Path() + "Ftp/x.bmp" ? "FTP" : "Ftp";
    ASSERT_TRUE(RemoveFile(first));
    ASSERT_TRUE(std::filesystem::remove(std::filesystem::path(first).parent_path()));
    ForgetPathLookups();  // a folder removed by other means than the platform layer
    EXPECT_EQ(NativePath(dir.Path() + "ftp\\x.bmp"), dir.Path() + other + "/x.bmp");
}

// What others change meanwhile is not seen, until the disk says the listing is wrong or the
// listings are dropped; the run's end drops them all.
TEST(PathLookupCache, ReadsAFolderAgainOnceTheDiskDisagrees) {
    test::TempDir dir;
    dir.Write("data/a.dat", "x");
    {
        const PathLookupCache cache;
        EXPECT_EQ(NativePath(dir.Path() + "DATA\\A.DAT"), dir.Path() + "data/a.dat");
        std::filesystem::rename(dir.Path() + "data/a.dat", dir.Path() + "data/A.DAT");
        const std::string stale = NativePath(dir.Path() + "data\\a.dat");
        EXPECT_EQ(stale, dir.Path() + "data/a.dat");  // the listing, not the disk
        File file;
        EXPECT_FALSE(file.Open(stale, OpenMode::Read, ShareMode::Read));
        EXPECT_EQ(NativePath(dir.Path() + "data\\a.dat"), dir.Path() + "data/A.DAT");

        dir.Write("data/Late.dat", "y");
        EXPECT_EQ(NativePath(dir.Path() + "data\\late.dat"), dir.Path() + "data/late.dat");
        EXPECT_FALSE(FileExists(dir.Path() + "data/Late.dat"));
        ForgetPathLookups();
        EXPECT_EQ(NativePath(dir.Path() + "data\\late.dat"), dir.Path() + "data/Late.dat");
        EXPECT_TRUE(FileExists(dir.Path() + "data/Late.dat"));  // asked of the disk

        // A create refused because the name exists tells the same.
        dir.Write("data/Third.dat", "z");
        EXPECT_EQ(NativePath(dir.Path() + "data\\THIRD.dat"), dir.Path() + "data/THIRD.dat");
        EXPECT_FALSE(
            file.Open(dir.Path() + "data/Third.dat", OpenMode::CreateNew, ShareMode::None));
        EXPECT_EQ(NativePath(dir.Path() + "data\\THIRD.dat"), dir.Path() + "data/Third.dat");
        dir.Write("data/Fourth.dat", "w");
    }
    EXPECT_EQ(NativePath(dir.Path() + "data\\fourth.dat"), dir.Path() + "data/Fourth.dat");
}

TEST(Files, SyncParentDirectoryFailsForAMissingFolder) {
    test::TempDir dir;
    EXPECT_FALSE(SyncParentDirectory(dir.Path() + "missing/f"));
}

}  // namespace
}  // namespace orvane::platform
