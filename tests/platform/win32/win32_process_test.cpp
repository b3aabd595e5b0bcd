#include <gtest/gtest.h>

#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/process.h"
#include "tests/platform/win32/helper_process.h"
#include "tests/support/big5_names.h"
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

// Starts the helper through StartProgram with `arguments` after its report's name (`all`:
// every argument it was given) and reads its report.
HelperReport StartHelper(const std::vector<std::string>& arguments, std::vector<std::string>& all) {
    test::TempDir dir;
    const std::string report = dir.Path() + "report";
    all = {"args", report};
    all.insert(all.end(), arguments.begin(), arguments.end());
    EXPECT_TRUE(StartProgram(HelperPath(), all));
    return AwaitReport(report);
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
    std::vector<std::string> all;
    const HelperReport got = StartHelper(arguments, all);
    EXPECT_EQ(got.arguments, arguments) << "command line: " << got.commandLine;
    EXPECT_EQ(got.show, SW_SHOW);
}

std::wstring Wide(const std::string& text, UINT codePage) {
    const int n =
        ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) {
        ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                              n);
    }
    return wide;
}

// The words a program reads from its command line, as CommandLineToArgvW (and the C
// runtime) splits it.
std::vector<std::wstring> WordsOf(const std::wstring& commandLine) {
    int count = 0;
    LPWSTR* words = ::CommandLineToArgvW(commandLine.c_str(), &count);
    std::vector<std::wstring> out(words, words + (words ? count : 0));
    ::LocalFree(words);
    return out;
}

TEST(Win32Process, StartProgramKeepsBig5ArgumentsWhole) {
    ORVANE_REQUIRE_BIG5_NAMES();
    // A news link may end in a lead byte: a quote after it is no second byte, and must not
    // end the quoting (the rest would reach the browser as an option of its own). A second
    // byte 0x5C is no backslash: not doubled, and it does not escape the quote after it.
    const std::vector<std::string> arguments = {
        "http://127.0.0.1/news?t=\xA5\" --new-window=http://elsewhere/",
        "\xA5\"",
        "C:\\" + test::kBig5Gong,
        test::kBig5Gong + "\" --x",
        test::kBig5Gong + " " + test::kBig5Gong + "\\",
        "\xB3\x5C\xB3\x5C\"",
        // A lead byte last: the closing quote must not become its second byte.
        "ends in a lead byte \xA5",
        "--next",
    };
    std::vector<std::string> all;
    const HelperReport got = StartHelper(arguments, all);
    const std::vector<std::wstring> words = WordsOf(Wide(got.wideCommandLine, CP_UTF8));
    ASSERT_EQ(words.size(), all.size() + 1) << "command line: " << got.wideCommandLine;
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(all[i]);
        // Each word is the argument as the system reads text in its ANSI code page.
        EXPECT_TRUE(words[i + 1] == Wide(all[i], CP_ACP)) << got.wideCommandLine;
    }
    // Whole characters of code page 950 come back as the same bytes.
    EXPECT_EQ(got.arguments.at(2), arguments[2]);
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
