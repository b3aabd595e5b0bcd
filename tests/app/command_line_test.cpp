/*
 * Checks where the form is placed for a given screen size and how command-line arguments become an
 * action with options or an error. The parser gets its arguments without the program name, and the
 * default folder as a separate value. Tests that need a real folder make a temporary one, and a
 * path inside it that is never created serves as the missing folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/options.h"
#include "app/tform1.h"
#include "tests/support/temp_dir.h"

namespace orvane::app {
namespace {

TEST(FormPlacementTest, CentredAcrossAndAThirdDownTruncatingTowardZero) {
    struct Row {
        ScreenSize screen;
        int left;
        int top;
    };
    // The rows fit left = (width - 696) / 2 and top = (height - 600) / 3: 1024x768 gives 328 / 2 =
    // 164 and 168 / 3 = 56. In the last row -3 / 2 and -4 / 3 both give -1, where rounding down
    // would give -2.
    const Row rows[] = {
        {{1024, 768}, 164, 56}, {{800, 600}, 52, 0},
        {{640, 480}, -28, -40}, {{697, 601}, 0, 0},  // 1/2 and 1/3 truncate down
        {{695, 599}, 0, 0},                          // -1/2 and -1/3 truncate up, toward zero
        {{693, 596}, -1, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.screen.width << "x" << row.screen.height);
        const FormPosition position = FormPlacement(row.screen);
        EXPECT_EQ(position.left, row.left);
        EXPECT_EQ(position.top, row.top);
    }
}

TEST(CommandLineTest, DefaultsToTheExecutableFolderAndTheWindow) {
    const CommandLine line = ParseCommandLine({}, "/opt/game/");
    ASSERT_EQ(line.action, CommandLine::Action::Run);
    EXPECT_EQ(line.options.appDir, "/opt/game/");
    EXPECT_FALSE(line.options.headless);
}

TEST(CommandLineTest, HeadlessFlagsAndDirectory) {
    test::TempDir dir;
    const CommandLine line = ParseCommandLine(
        {"--headless", "--dir", dir.Path(), "--yes", "--force", "--start"}, "/opt/game/");
    ASSERT_EQ(line.action, CommandLine::Action::Run) << line.error;
    EXPECT_TRUE(line.options.headless);
    EXPECT_TRUE(line.options.yes);
    EXPECT_TRUE(line.options.force);
    EXPECT_TRUE(line.options.start);
    const std::string& appDir = line.options.appDir;
    // An ASSERT, since back() on an empty string is undefined. The closing separator matters
    // because file names are appended to appDir directly, as below.
    ASSERT_FALSE(appDir.empty());
    EXPECT_TRUE(appDir.back() == '/' || appDir.back() == '\\') << appDir;
    // The same folder: a file made in it is found through appDir (file identity is not
    // dependable with the Windows runtime, which reports no inode numbers).
    { std::ofstream(std::filesystem::path(dir.Path()) / "marker.txt") << "x"; }
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(appDir + "marker.txt")));
}

TEST(CommandLineTest, HelpAndVersionWinOverEverythingElse) {
    // The flag comes last here, so an option read earlier must not settle the action.
    EXPECT_EQ(ParseCommandLine({"--headless", "--help"}, "/x/").action, CommandLine::Action::Help);
    EXPECT_EQ(ParseCommandLine({"--version"}, "/x/").action, CommandLine::Action::Version);
    EXPECT_NE(HelpText().find("--headless"), std::string::npos);
}

TEST(CommandLineTest, MistakesNameTheArgument) {
    test::TempDir dir;
    const std::string missing = dir.Path() + "missing";
    struct Row {
        std::vector<std::string> arguments;
        std::string named;
    };
    // The repeated --dir names an existing folder both times, leaving the repetition as the only
    // mistake. --yes and --start alone must name --headless, the flag they depend on.
    const Row rows[] = {
        {{"--bogus"}, "--bogus"},      {{"--dir"}, "--dir"},
        {{"--dir", missing}, missing}, {{"--dir", dir.Path(), "--dir", dir.Path()}, "twice"},
        {{"--yes"}, "--headless"},     {{"--start"}, "--headless"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.named);
        const CommandLine line = ParseCommandLine(row.arguments, "/x/");
        EXPECT_EQ(line.action, CommandLine::Action::Error);
        EXPECT_NE(line.error.find(row.named), std::string::npos) << line.error;
    }
}

}  // namespace
}  // namespace orvane::app
