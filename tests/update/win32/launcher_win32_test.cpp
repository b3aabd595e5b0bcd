#include <gtest/gtest.h>

#include <string>

#include "platform/file.h"
#include "tests/support/temp_dir.h"
#include "update/launcher.h"

namespace orvane::update {
namespace {

using platform::File;
using platform::OpenMode;
using platform::ShareMode;

// Another program holding the old launcher open decides what the swap can do: a handle that
// lets others read and write stops the move only, an exclusive one stops everything.
TEST(LauncherWin32, AnOldLauncherHeldOpenButShared) {
    test::TempDir dir;
    dir.Write("PlayGate.exe", "old");
    dir.Write("PlayGate.exe.tmp", "the new launcher");
    File held;
    ASSERT_TRUE(held.Open(dir.Path() + "PlayGate.exe", OpenMode::Read, ShareMode::ReadWrite));
    EXPECT_EQ(ReplaceLauncher(dir.Path()), LauncherReplacement::Replaced);
    held.Close();
    EXPECT_EQ(dir.Read("PlayGate.exe"), "the new launcher");
    EXPECT_FALSE(dir.Exists("PlayGate.exe.tmp"));
    EXPECT_FALSE(dir.Exists("PlayGate.tmp"));
}

TEST(LauncherWin32, AnOldLauncherHeldOpenExclusively) {
    test::TempDir dir;
    dir.Write("PlayGate.exe", "old");
    dir.Write("PlayGate.exe.tmp", "the new launcher");
    File held;
    ASSERT_TRUE(held.Open(dir.Path() + "PlayGate.exe", OpenMode::ReadWrite, ShareMode::None));
    EXPECT_EQ(ReplaceLauncher(dir.Path()), LauncherReplacement::Failed);
    held.Close();
    EXPECT_EQ(dir.Read("PlayGate.exe"), "old");
    EXPECT_EQ(dir.Read("PlayGate.exe.tmp"), "the new launcher");
    EXPECT_FALSE(dir.Exists("PlayGate.tmp"));
}

}  // namespace
}  // namespace orvane::update
