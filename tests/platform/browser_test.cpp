/*
 * Runs RegisteredHtmlCommand against a made-up desktop. The stub xdg-mime answers with a desktop
 * id, the id is looked up below the applications folders of the data directories, and the Exec
 * line found there becomes a command with its program in double quotes. A failure at one of these
 * stages is expected to give an empty string. The tests vary one stage at a time: the entry's
 * text, the folder it lies in, then the answer of the script.
 */
#include <gtest/gtest.h>

#if !defined(_WIN32)

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/browser.h"
#include "tests/support/temp_dir.h"

namespace orvane::platform {
namespace {

// A desktop where xdg-mime is a script of ours and the data folders are temporary: PATH holds
// only the script's folder, XDG_DATA_HOME and XDG_DATA_DIRS point below the scratch folder.
class HtmlHandler : public ::testing::Test {
protected:
    // The .keep files make both applications folders exist even when a test puts no entry there.
    // XDG_DATA_DIRS starts with a relative folder, which the search must pass over to reach the
    // system one.
    void SetUp() override {
        m_dir.Write("home/applications/.keep", "");
        m_dir.Write("system/applications/.keep", "");
        SetXdgMime("printf 'browser.desktop\\n'");
        ::setenv("PATH", (m_dir.Path() + "bin").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (m_dir.Path() + "home").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", ("relative/ignored:" + m_dir.Path() + "system").c_str(), 1);
    }

    // PATH leads only to the stub's folder, so a body has to get by with what the shell has built
    // in, such as echo and printf; the shell itself is named by its absolute path.
    void SetXdgMime(const std::string& body) {
        m_dir.Write("bin/xdg-mime", "#!/bin/sh\n" + body + "\n");
        std::filesystem::permissions(m_dir.Path() + "bin/xdg-mime",
                                     std::filesystem::perms::owner_all);
    }

    // execLine is the whole line with its key, so a row can also vary the blanks around '=' or use
    // another key.
    void WriteEntry(const std::string& relative, const std::string& execLine) {
        m_dir.Write(relative, "[Desktop Entry]\nType=Application\nName=B\n" + execLine + "\n");
    }

    test::TempDir m_dir;
};

TEST_F(HtmlHandler, GivesTheExecProgramBetweenDoubleQuotes) {
    // In the first env row, env and both assignments are dropped, leaving "/usr/bin/firefox" %u.
    // An option after env, or no program after the assignments, gives nothing.
    struct Row {
        const char* exec;
        const char* command;
    } rows[] = {
        {"Exec=/usr/bin/firefox-esr %u", "\"/usr/bin/firefox-esr\" %u"},
        {"Exec=chromium", "\"chromium\""},
        {"Exec = \"/opt/My Browser/browser\" --new-window %U",
         "\"/opt/My Browser/browser\" --new-window %U"},
        {"Exec=/opt/My\\sBrowser/b %u", "\"/opt/My\" Browser/b %u"},  // \s is a blank, blanks split
        {"Exec=\"/opt/a\\\"b\" %u", ""},  // a program name with a double quote cannot be quoted
        {"Exec=env MOZ_ENABLE_WAYLAND=1 GDK_BACKEND=x11 /usr/bin/firefox %u",
         "\"/usr/bin/firefox\" %u"},
        {"Exec=env -u X /usr/bin/firefox %u", ""},
        {"Exec=env A=1", ""},
        {"Exec=", ""},
        {"Exec=%u", ""},
        {"NoExec=/usr/bin/x", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.exec);
        WriteEntry("home/applications/browser.desktop", row.exec);
        EXPECT_EQ(RegisteredHtmlCommand(), row.command);
    }
}

TEST_F(HtmlHandler, ReadsOnlyTheDesktopEntryGroup) {
    // Each wrong Exec sits where a careless reader would take it: in a comment, in a group before
    // or after, or under a localised key.
    m_dir.Write("home/applications/browser.desktop",
                "# Exec=/wrong/comment\n[Desktop Action new]\nExec=/wrong/action\n"
                "[Desktop Entry]\nExec[de]=/wrong/localised\nExec=/right/browser %u\n"
                "[Other Group]\nExec=/wrong/later\n");
    EXPECT_EQ(RegisteredHtmlCommand(), "\"/right/browser\" %u");
    m_dir.Write("home/applications/browser.desktop", "[Desktop Action new]\nExec=/wrong/action\n");
    EXPECT_EQ(RegisteredHtmlCommand(), "");
}

TEST_F(HtmlHandler, SearchesTheDataFoldersInOrderAndDashSubfolders) {
    WriteEntry("system/applications/browser.desktop", "Exec=/system/browser");
    EXPECT_EQ(RegisteredHtmlCommand(), "\"/system/browser\"");
    // The system entry stays in place, so the changed answer shows that the home folder is
    // searched first.
    WriteEntry("home/applications/browser.desktop", "Exec=/home/browser");
    EXPECT_EQ(RegisteredHtmlCommand(), "\"/home/browser\"");

    SetXdgMime("echo kde4-web-browser.desktop");
    // The first dash of the id stands for a folder, giving kde4/web-browser.desktop; the second
    // stays part of the file name.
    WriteEntry("system/applications/kde4/web-browser.desktop", "Exec=/kde/browser");
    EXPECT_EQ(RegisteredHtmlCommand(), "\"/kde/browser\"");
}

TEST_F(HtmlHandler, AnythingButAPlainAnswerGivesNothing) {
    // A valid entry is in place, so an empty result can only come from the script's answer.
    WriteEntry("home/applications/browser.desktop", "Exec=/usr/bin/browser");
    // This is where ../x.desktop leads from home/applications; following the path would give a
    // command instead of nothing.
    WriteEntry("home/x.desktop", "Exec=/outside/applications");
    const char* scripts[] = {
        "exit 0",                        // no answer
        "echo browser.desktop; exit 3",  // an error status
        "echo ../x.desktop",             // not a desktop id
        "echo /etc/x.desktop",
        "echo browser",                                                           // no .desktop
        "echo missing.desktop",                                                   // no such entry
        "i=0; while [ $i -lt 2000 ]; do echo browser.desktop; i=$((i+1)); done",  // too much
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        SetXdgMime(script);
        EXPECT_EQ(RegisteredHtmlCommand(), "");
    }
}

TEST_F(HtmlHandler, NoXdgMimeGivesNothing) {
    std::filesystem::remove(m_dir.Path() + "bin/xdg-mime");
    WriteEntry("home/applications/browser.desktop", "Exec=/usr/bin/browser");
    EXPECT_EQ(RegisteredHtmlCommand(), "");
}

}  // namespace
}  // namespace orvane::platform

#endif
