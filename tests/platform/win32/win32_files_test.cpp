#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/file.h"
#include "platform/paths.h"
#include "tests/platform/win32/helper_process.h"
#include "tests/support/temp_dir.h"

// The Win32 file layer: native paths, the share modes Windows enforces, moves, large files.
namespace orvane::platform {
namespace {

TEST(Win32Paths, NativePathOnlyTurnsSlashesIntoBackslashes) {
    const struct {
        const char* path;
        const char* expected;
    } rows[] = {
        {"C:\\Game\\Data\\A.DAT", "C:\\Game\\Data\\A.DAT"},
        {"C:\\Game/data/sub/x.dat", "C:\\Game\\data\\sub\\x.dat"},
        {"relative/Name.Ext", "relative\\Name.Ext"},
        {"", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(NativePath(row.path), row.expected);
    }
}

TEST(Win32Paths, TheFileSystemMatchesNamesWithoutRegardToCase) {
    test::TempDir dir;
    dir.Write("data/a.dat", "x");
    File file;
    ASSERT_TRUE(file.Open(NativePath(dir.Path() + "DATA\\A.Dat"), OpenMode::Read, ShareMode::Read));
    char byte = 0;
    EXPECT_EQ(file.Read(&byte, 1), 1);
    EXPECT_EQ(byte, 'x');
}

TEST(Win32Paths, ExecutableDirIsTheAbsoluteFolderOfTheRunningProgram) {
    const std::string dir = ExecutableDir();
    ASSERT_GE(dir.size(), 3u);
    EXPECT_EQ(dir.substr(1, 2), ":\\");
    EXPECT_EQ(dir.back(), '\\');
    EXPECT_EQ(NativeSeparator(), '\\');
    EXPECT_TRUE(FileExists(dir + "platform_tests.exe"));
}

TEST(Win32Paths, ExecutableDirNamesAFolderTheCodePageCannotSpell) {
    // A player's folder named in a script the ANSI code page lacks (here Chinese and Korean
    // under code page 1252): the folder is reached through its short name, not through '?'.
    test::TempDir dir;
    std::wstring folder(dir.Path().begin(), dir.Path().end());  // ASCII
    folder += L"\u6E2C\u8A66\uD55C";
    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr)) << "error " << ::GetLastError();
    const std::wstring program = folder + L"\\orvane_test_helper.exe";
    const std::string helper = test::HelperPath();
    ASSERT_TRUE(
        ::CopyFileW(std::wstring(helper.begin(), helper.end()).c_str(), program.c_str(), TRUE));
    const std::string report = dir.Path() + "report";
    std::wstring commandLine =
        L"\"" + program + L"\" exedir " + std::wstring(report.begin(), report.end());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                 nullptr, &startup, &info));
    ::CloseHandle(info.hThread);
    EXPECT_EQ(::WaitForSingleObject(info.hProcess, 30000), WAIT_OBJECT_0);
    ::CloseHandle(info.hProcess);

    const std::string reported = dir.Read("report");
    EXPECT_EQ(reported.find('?'), std::string::npos) << reported;
    EXPECT_EQ(reported.back(), '\\');
    EXPECT_TRUE(FileExists(reported + "orvane_test_helper.exe")) << reported;
}

struct ShareRow {
    const char* name;
    OpenMode firstMode;
    ShareMode firstShare;
    OpenMode secondMode;
    ShareMode secondShare;
    bool secondOpens;
};

// A second open succeeds only when each handle's access is allowed by the other's share mode.
// The first columns name the routine whose open they are.
const ShareRow kShareRows[] = {
    {"loading a list, another reader", OpenMode::Read, ShareMode::Read, OpenMode::Read,
     ShareMode::Read, true},
    {"loading a list, a writer", OpenMode::Read, ShareMode::Read, OpenMode::ReadWrite,
     ShareMode::ReadWrite, false},
    {"loading a list, a new file", OpenMode::Read, ShareMode::Read, OpenMode::CreateTruncate,
     ShareMode::None, false},
    {"loading a list, an exclusive reader", OpenMode::Read, ShareMode::Read, OpenMode::Read,
     ShareMode::None, false},
    {"overwriting, another overwriter", OpenMode::ReadWrite, ShareMode::ReadWrite,
     OpenMode::ReadWrite, ShareMode::ReadWrite, true},
    {"overwriting, a reader that lets others write", OpenMode::ReadWrite, ShareMode::ReadWrite,
     OpenMode::Read, ShareMode::ReadWrite, true},
    {"overwriting, loading a list", OpenMode::ReadWrite, ShareMode::ReadWrite, OpenMode::Read,
     ShareMode::Read, false},
    {"writing a new file, any reader", OpenMode::CreateTruncate, ShareMode::None, OpenMode::Read,
     ShareMode::ReadWrite, false},
    {"writing a new file, an overwriter", OpenMode::CreateTruncate, ShareMode::None,
     OpenMode::ReadWrite, ShareMode::ReadWrite, false},
    {"a reader that lets others write, an overwriter", OpenMode::Read, ShareMode::ReadWrite,
     OpenMode::ReadWrite, ShareMode::ReadWrite, true},
};

TEST(Win32Files, ShareModesDecideWhetherASecondOpenSucceeds) {
    test::TempDir dir;
    const std::string path = dir.Path() + "shared.dat";
    for (const ShareRow& row : kShareRows) {
        SCOPED_TRACE(row.name);
        dir.Write("shared.dat", "content");
        File first;
        ASSERT_TRUE(first.Open(path, row.firstMode, row.firstShare));
        File second;
        EXPECT_EQ(second.Open(path, row.secondMode, row.secondShare), row.secondOpens);
        second.Close();
        // Once the first handle is gone, nothing stands in the way.
        first.Close();
        EXPECT_TRUE(second.Open(path, row.secondMode, row.secondShare));
    }
}

TEST(Win32Files, RenameNoReplaceFailsOntoAnExistingFileAndRenameReplaceDoesNot) {
    test::TempDir dir;
    dir.Write("PlayGate.exe.tmp", "new");
    dir.Write("PlayGate.exe", "old");
    const std::string from = dir.Path() + "PlayGate.exe.tmp";
    const std::string to = dir.Path() + "PlayGate.exe";
    EXPECT_FALSE(RenameNoReplace(from, to));
    // The target's name in another case is the same file.
    EXPECT_FALSE(RenameNoReplace(from, dir.Path() + "PLAYGATE.EXE"));
    EXPECT_EQ(dir.Read("PlayGate.exe"), "old");
    EXPECT_EQ(dir.Read("PlayGate.exe.tmp"), "new");

    EXPECT_TRUE(RenameReplace(from, to));
    EXPECT_EQ(dir.Read("PlayGate.exe"), "new");
    EXPECT_FALSE(dir.Exists("PlayGate.exe.tmp"));
}

TEST(Win32Files, NoRenameReplacesAFileThatIsOpen) {
    // Windows, unlike POSIX, keeps an open file's name: a launcher that is running, or a list
    // another program reads, cannot be replaced by a move.
    test::TempDir dir;
    dir.Write("a", "new");
    dir.Write("b", "old");
    File open;
    ASSERT_TRUE(open.Open(dir.Path() + "b", OpenMode::Read, ShareMode::ReadWrite));
    EXPECT_FALSE(RenameReplace(dir.Path() + "a", dir.Path() + "b"));
    open.Close();
    EXPECT_EQ(dir.Read("b"), "old");
    EXPECT_TRUE(RenameReplace(dir.Path() + "a", dir.Path() + "b"));
    EXPECT_EQ(dir.Read("b"), "new");
}

TEST(Win32Files, DirectoriesAndFilesAreToldApart) {
    test::TempDir dir;
    dir.Write("file", "x");
    EXPECT_TRUE(MakeDirectory(dir.Path() + "sub"));
    EXPECT_FALSE(MakeDirectory(dir.Path() + "sub"));
    EXPECT_TRUE(DirectoryExists(dir.Path() + "sub"));
    EXPECT_FALSE(FileExists(dir.Path() + "sub"));
    EXPECT_TRUE(FileExists(dir.Path() + "file"));
    EXPECT_FALSE(DirectoryExists(dir.Path() + "file"));
    EXPECT_TRUE(RemoveFile(dir.Path() + "file"));
    EXPECT_FALSE(RemoveFile(dir.Path() + "file"));
    File file;
    EXPECT_FALSE(file.Open(dir.Path() + "sub", OpenMode::ReadWrite, ShareMode::ReadWrite));
}

TEST(Win32Files, DeviceNamesAreNoFiles) {
    // A list or package naming a device must not reach it; elsewhere these are plain names.
    test::TempDir dir;
    for (const char* name : {"NUL", "con", "aux.dat", "COM1", "lpt1.txt", "data\\PRN"}) {
        SCOPED_TRACE(name);
        File file;
        EXPECT_FALSE(file.Open(dir.Path() + name, OpenMode::CreateTruncate, ShareMode::None));
        EXPECT_FALSE(file.Open(dir.Path() + name, OpenMode::ReadWrite, ShareMode::ReadWrite));
        EXPECT_FALSE(file.Open(dir.Path() + name, OpenMode::Read, ShareMode::Read));
    }
    // Names that only begin like one are files.
    File file;
    EXPECT_TRUE(file.Open(dir.Path() + "console.dat", OpenMode::CreateTruncate, ShareMode::None));
}

TEST(Win32Files, SizesAndPositionsBeyondFourGigabytes) {
    // Lengthening a file writes no data (sparse under Wine; on NTFS the space is reserved).
    test::TempDir dir;
    constexpr std::int64_t kLarge = (std::int64_t{1} << 32) + 10;
    File file;
    ASSERT_TRUE(file.Open(dir.Path() + "large", OpenMode::CreateTruncate, ShareMode::None));
    ASSERT_TRUE(file.Truncate(kLarge));
    EXPECT_EQ(file.Size(), kLarge);
    ASSERT_TRUE(file.Seek(kLarge - 3));
    ASSERT_TRUE(file.Write("end", 3));
    EXPECT_EQ(file.Size(), kLarge);
    ASSERT_TRUE(file.Seek(kLarge - 4));
    char tail[8] = {};
    EXPECT_EQ(file.Read(tail, sizeof tail), 4);
    EXPECT_EQ(std::string(tail, 4), std::string("\0end", 4));
    // Truncate leaves the position where it was.
    ASSERT_TRUE(file.Seek(1));
    ASSERT_TRUE(file.Truncate(4));
    EXPECT_EQ(file.Size(), 4);
    EXPECT_EQ(file.Read(tail, sizeof tail), 3);
    EXPECT_TRUE(file.Close());
}

}  // namespace
}  // namespace orvane::platform
