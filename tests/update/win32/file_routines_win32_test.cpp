#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file.h"
#include "tests/support/temp_dir.h"
#include "update/file_routines.h"

// The file routines against another program holding the same file, where Windows enforces
// the share modes each routine opens with.
namespace orvane::update {
namespace {

using platform::File;
using platform::OpenMode;
using platform::ShareMode;

TEST(Win32FileRoutines, ListsLoadBesideReadersButNotBesideAWriter) {
    test::TempDir dir;
    dir.Write("update2.dat", "AVWSEN\r\na.dat 1\r\n");
    const std::string path = dir.Path() + "update2.dat";
    {
        File reader;
        ASSERT_TRUE(reader.Open(path, OpenMode::Read, ShareMode::Read));
        std::vector<std::string> list;
        EXPECT_TRUE(LoadListWithRetries(list, path));
        EXPECT_EQ(list, (std::vector<std::string>{"AVWSEN", "a.dat 1"}));
    }
    File writer;
    ASSERT_TRUE(writer.Open(path, OpenMode::ReadWrite, ShareMode::ReadWrite));
    std::string buffer = "unchanged";
    EXPECT_FALSE(LoadFileWithRetries(path, buffer));  // all ten attempts refused
    EXPECT_EQ(buffer, "unchanged");
}

TEST(Win32FileRoutines, OverwriteFileSharesTheFileWithOtherWriters) {
    test::TempDir dir;
    dir.Write("isp1.dat", "old content");
    const std::string path = dir.Path() + "isp1.dat";
    File other;
    ASSERT_TRUE(other.Open(path, OpenMode::ReadWrite, ShareMode::ReadWrite));
    EXPECT_TRUE(OverwriteFile(path, "new"));
    other.Close();
    EXPECT_EQ(dir.Read("isp1.dat"), "new");
}

TEST(Win32FileRoutines, ExclusiveWritersFailWhileTheFileIsOpenAndLeaveItAsItWas) {
    test::TempDir dir;
    dir.Write("update2.dat", "AVWSEN\r\n");
    const std::string path = dir.Path() + "update2.dat";
    File reader;
    ASSERT_TRUE(reader.Open(path, OpenMode::Read, ShareMode::ReadWrite));
    EXPECT_FALSE(WriteNewFile(path, "x"));
    // The list is written aside and moved over the old one; an open file cannot be replaced,
    // and the file written aside does not stay behind.
    EXPECT_FALSE(SaveList({"AVWSEN", "a.dat 2"}, path));
    reader.Close();
    EXPECT_EQ(dir.Read("update2.dat"), "AVWSEN\r\n");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"update2.dat"});
    EXPECT_TRUE(SaveList({"AVWSEN", "a.dat 2"}, path));
    EXPECT_EQ(dir.Read("update2.dat"), "AVWSEN\r\na.dat 2\r\n");
}

}  // namespace
}  // namespace orvane::update
