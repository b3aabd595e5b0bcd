#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/process.h"
#include "tests/platform/win32/helper_process.h"
#include "tests/support/temp_dir.h"

// Starting programs on Windows: what the started program receives.
namespace orvane::platform {
namespace {

using test::HelperPath;
using test::HelperReport;

// Waits for the helper's report and reads it. The report appears by a rename, so whatever
// opens is complete; until the helper has let go of it, opening it may fail.
HelperReport AwaitReport(const std::string& path) {
    HelperReport report;
    EXPECT_TRUE(test::WaitUntil([&] { return test::ReadHelperReport(path, report); }))
        << "no report at " << path;
    return report;
}

TEST(Win32Process, StartProgramPassesEachArgumentUnchanged) {
    // ShellExecute takes one parameter string; the arguments are quoted so that the program
    // reads back exactly the list it was given, whatever a URL from the settings holds.
    const std::vector<std::string> arguments = {
        "http://127.0.0.1/account?id=1&lang=tw",
        "two words",
        "",
        "quote\"inside",
        "trailing backslash\\",
        "C:\\Program Files\\Orvane\\",
        "back\\\\slashes\\\\\"then quote",
        "tab\there",
        "%1 stays",
        "--option=x\" --injected",
    };
    test::TempDir dir;
    const std::string report = dir.Path() + "report";
    std::vector<std::string> all = {"args", report};
    all.insert(all.end(), arguments.begin(), arguments.end());
    ASSERT_TRUE(StartProgram(HelperPath(), all));
    const HelperReport got = AwaitReport(report);
    EXPECT_EQ(got.arguments, arguments) << "command line: " << got.commandLine;
    EXPECT_EQ(got.show, SW_SHOW);
}

TEST(Win32Process, StartCommandLineShowsNormallyAndPassesTheLineOn) {
    test::TempDir dir;
    const std::string report = dir.Path() + "report";
    ASSERT_TRUE(StartCommandLine(HelperPath() + " args " + report + " sss \"a b\""));
    const HelperReport got = AwaitReport(report);
    EXPECT_EQ(got.arguments, (std::vector<std::string>{"sss", "a b"}));
    EXPECT_EQ(got.show, SW_SHOWNORMAL);
}

TEST(Win32Process, StartCommandLineFindsAProgramInAFolderWithBlanks) {
    // A game installed below "Program Files": the command line is the folder and the
    // launcher's name, unquoted, then its arguments.
    test::TempDir dir;
    ASSERT_TRUE(MakeDirectory(dir.Path() + "Game Folder"));
    const std::string program = dir.Path() + "Game Folder\\launcher.exe";
    ASSERT_TRUE(::CopyFileA(HelperPath().c_str(), program.c_str(), TRUE));
    // Without its extension too, as the system adds ".exe".
    int run = 0;
    for (const std::string& named : {program, dir.Path() + "Game Folder\\launcher"}) {
        SCOPED_TRACE(named);
        const std::string report = dir.Path() + "report" + std::to_string(++run);
        ASSERT_TRUE(StartCommandLine(named + " args " + report + " sss"));
        const HelperReport got = AwaitReport(report);
        EXPECT_EQ(got.arguments, std::vector<std::string>{"sss"}) << got.commandLine;
        EXPECT_EQ(got.show, SW_SHOWNORMAL);
    }
    // A quoted program path is taken as it stands.
    const std::string report = dir.Path() + "report-quoted";
    ASSERT_TRUE(StartCommandLine('"' + program + "\" args " + report + " x"));
    EXPECT_EQ(AwaitReport(report).arguments, std::vector<std::string>{"x"});
}

TEST(Win32Process, MissingProgramsAreReportedAsNotStarted) {
    test::TempDir dir;
    EXPECT_FALSE(StartCommandLine(dir.Path() + "playgate.exe sss"));
    EXPECT_FALSE(StartCommandLine(dir.Path() + "no such folder\\playgate.exe sss"));
    EXPECT_FALSE(StartCommandLine(""));
    EXPECT_FALSE(StartProgram(dir.Path() + "browser.exe", {"http://127.0.0.1/"}));
    EXPECT_FALSE(StartProgram("", {"http://127.0.0.1/"}));
}

TEST(Win32Process, AnInstalledRecorderStartsNothing) {
    // The answers are the recorder's: a real start of the helper would succeed both times.
    test::TempDir dir;
    std::vector<StartRequest> seen;
    const StartRecorder previous = SetStartRecorder([&](const StartRequest& request) {
        seen.push_back(request);
        return seen.size() == 1;
    });
    EXPECT_TRUE(StartCommandLine(HelperPath() + " args " + dir.Path() + "report sss"));
    EXPECT_FALSE(StartProgram(HelperPath(), {"args", dir.Path() + "report"}));
    SetStartRecorder(previous);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].commandLine, HelperPath() + " args " + dir.Path() + "report sss");
    EXPECT_EQ(seen[1].program, HelperPath());
    EXPECT_EQ(seen[1].arguments, (std::vector<std::string>{"args", dir.Path() + "report"}));
}

}  // namespace
}  // namespace orvane::platform
