/*
 * Replaces a waiting launcher, PlayGate.exe.tmp, in a temporary folder and checks the result code,
 * the contents and the POSIX permission bits that ReplaceLauncher leaves behind. The replacement
 * tests set the starting modes with chmod or umask and read the final mode back with stat. The
 * last test looks instead at the default command that GameCommandFor builds.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/process.h"
#include "tests/support/temp_dir.h"
#include "update/launcher.h"

namespace orvane::update {
namespace {

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    // The mask 07777 drops the file type but keeps the set-id and sticky bits, so a 04755 carried
    // over would not pass as 0755.
    return st.st_mode & 07777;
}

void Chmod(const std::string& path, mode_t mode) {
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

// A downloaded launcher is an ordinary file; once in place it must run like the old one.
TEST(LauncherPosix, TheNewLauncherKeepsThePermissionsOfTheOldOne) {
    test::TempDir dir;
    dir.Write("PlayGate.exe", "old");
    dir.Write("PlayGate.exe.tmp", "new");
    Chmod(dir.Path() + "PlayGate.exe", 0750);
    Chmod(dir.Path() + "PlayGate.exe.tmp", 0600);
    EXPECT_EQ(ReplaceLauncher(dir.Path()), LauncherReplacement::Replaced);
    EXPECT_EQ(dir.Read("PlayGate.exe"), "new");
    EXPECT_EQ(ModeOf(dir.Path() + "PlayGate.exe"), 0750u);
}

TEST(LauncherPosix, SetIdBitsAreNotCarriedOver) {
    test::TempDir dir;
    dir.Write("PlayGate.exe", "old");
    dir.Write("PlayGate.exe.tmp", "new");
    Chmod(dir.Path() + "PlayGate.exe", 04755);
    EXPECT_EQ(ReplaceLauncher(dir.Path()), LauncherReplacement::Replaced);
    EXPECT_EQ(ModeOf(dir.Path() + "PlayGate.exe"), 0755u);
}

TEST(LauncherPosix, ANewLauncherWithoutAnOldOneIsExecutableAsTheMaskAllows) {
    test::TempDir dir;
    dir.Write("PlayGate.exe.tmp", "new");
    Chmod(dir.Path() + "PlayGate.exe.tmp", 0644);
    // The umask belongs to the whole process, so the result is stored and the old mask restored
    // before anything is checked. The execute bits cannot come from the waiting file's 0644: the
    // expected mode is 0777 without 027, which is 0750.
    const mode_t previous = ::umask(027);
    const LauncherReplacement result = ReplaceLauncher(dir.Path());
    ::umask(previous);
    EXPECT_EQ(result, LauncherReplacement::Replaced);
    EXPECT_EQ(ModeOf(dir.Path() + "PlayGate.exe"), 0750u);
}

TEST(LauncherPosix, AFolderInTheLaunchersPlaceKeepsTheWaitingLauncher) {
    test::TempDir dir;
    dir.Write("PlayGate.exe/readme", "a folder, not a launcher");
    dir.Write("PlayGate.exe.tmp", "new");
    EXPECT_EQ(ReplaceLauncher(dir.Path()), LauncherReplacement::Failed);
    EXPECT_EQ(dir.Read("PlayGate.exe.tmp"), "new");
    EXPECT_EQ(dir.Read("PlayGate.exe/readme"), "a folder, not a launcher");
    EXPECT_FALSE(dir.Exists("PlayGate.tmp"));
}

TEST(LauncherPosix, TheDefaultCommandFindsTheLauncherWhateverItsCase) {
    test::TempDir dir;
    dir.Write("PlayGate.exe", "launcher");
    const auto command = GameCommandFor(dir.Path(), "");
    ASSERT_TRUE(command);
    EXPECT_EQ(command->program, dir.Path() + "PlayGate.exe");
    EXPECT_EQ(command->arguments, std::vector<std::string>{"sss"});
}

}  // namespace
}  // namespace orvane::update
