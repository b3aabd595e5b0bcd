#include <gtest/gtest.h>

#include "platform/paths.h"
#include "tests/support/temp_dir.h"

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

}  // namespace
}  // namespace orvane::platform
