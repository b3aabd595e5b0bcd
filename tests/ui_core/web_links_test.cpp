/*
 * Checks how a browser is picked and started and which page each button opens, without running a
 * program. The fixture installs two hooks: one records start requests, the other supplies the
 * registered command line. An address passes through OpenInBrowser, which takes its program from
 * the browser setting or cuts it out of the registered line, and ends up as a recorded request.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/process.h"
#include "ui/web_links.h"

namespace orvane::ui {
namespace {

// The result is what lies between the first two double quotes; text before and after them is
// ignored. Without a complete pair it is empty, even if the value looks like a usable path.
TEST(ProgramFromCommandLine, CutsTheFirstQuotedStretch) {
    struct Row {
        const char* value;
        const char* program;
    } rows[] = {
        {"\"C:\\Program Files\\Browser\\browser.exe\" -nohome",
         "C:\\Program Files\\Browser\\browser.exe"},
        {"\"C:\\b.exe\" \"%1\"", "C:\\b.exe"},
        {"prefix \"C:\\b.exe\"", "C:\\b.exe"},
        {"\"\" -x", ""},
        {"C:\\b.exe -nohome", ""},    // no double quote
        {"\"C:\\b.exe -nohome", ""},  // no closing one
        {"", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(ProgramFromCommandLine(row.value), row.program);
    }
}

// Records every start and serves a registered command line of the test's choosing.
class WebLinks : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetStartRecorder([this](const platform::StartRequest& request) {
            m_starts.push_back(request);
            // Tells the caller that the program started.
            return true;
        });
        SetHtmlCommandSource([this] {
            ++m_lookups;
            return m_registered;
        });
    }
    // Both hooks capture this and outlive the test unless removed, so a later call would reach a
    // destroyed fixture.
    void TearDown() override {
        platform::SetStartRecorder({});
        SetHtmlCommandSource({});
    }

    std::string m_registered = "\"C:\\Program Files\\Browser\\browser.exe\" -nohome";
    std::vector<platform::StartRequest> m_starts;
    int m_lookups = 0;
};

TEST_F(WebLinks, OpenInBrowserStartsTheRegisteredProgramWithTheUrlAlone) {
    EXPECT_TRUE(OpenInBrowser("http://www.orvane.com/news"));
    ASSERT_EQ(m_starts.size(), 1u);
    EXPECT_EQ(m_starts[0].program, "C:\\Program Files\\Browser\\browser.exe");
    // The address is the sole argument: the option -nohome from the registered line is not passed
    // on.
    EXPECT_EQ(m_starts[0].arguments, std::vector<std::string>{"http://www.orvane.com/news"});
}

TEST_F(WebLinks, OpenInBrowserWithoutAUsableProgram) {
    // The result is false only for the row with nothing registered. The other rows return true
    // although no program starts, so true is no proof of a start. An address beginning with a dash
    // is held back because the browser would take it for an option.
    struct Row {
        const char* name;
        std::string registered;
        std::string url;
        bool result;
    } rows[] = {
        {"nothing registered", "", "http://a/", false},
        {"no double quote: nothing starts", "C:\\b.exe -nohome", "http://a/", true},
        {"an empty quoted path", "\"\" -x", "http://a/", true},
        {"an option instead of an address", "\"C:\\b.exe\"", "--remote-debugging-port=9222", true},
        {"a single dash", "\"C:\\b.exe\"", "-", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_registered = row.registered;
        EXPECT_EQ(OpenInBrowser(row.url), row.result);
        EXPECT_TRUE(m_starts.empty());
    }
}

TEST_F(WebLinks, AnEmptyAddressIsStillHandedOver) {
    EXPECT_TRUE(OpenInBrowser(""));
    ASSERT_EQ(m_starts.size(), 1u);
    // One argument that is empty, not an empty argument list.
    EXPECT_EQ(m_starts[0].arguments, std::vector<std::string>{""});
}

TEST_F(WebLinks, ABrowserSettingReplacesTheRegisteredOne) {
    m_registered = "";
    // The setting is a plain path, not a command line, so it needs no quotes and its blank stays
    // part of the program name. The registered value is empty and the lookup count stays 0, which
    // shows it was not consulted.
    EXPECT_TRUE(OpenInBrowser("http://a/", "/usr/bin/my browser"));
    EXPECT_EQ(m_lookups, 0);
    ASSERT_EQ(m_starts.size(), 1u);
    EXPECT_EQ(m_starts[0].program, "/usr/bin/my browser");
    EXPECT_EQ(m_starts[0].arguments, std::vector<std::string>{"http://a/"});
}

TEST_F(WebLinks, TheButtonsChooseTheirAddressesByTheHomePage) {
    const std::string builtIn(update::kDefaultHomePage);
    // The account page counts only when a home page is set as well; without one both buttons open
    // the built-in page. With a home page but no account page, the account button hands over an
    // empty address.
    struct Row {
        const char* name;
        const char* home;
        const char* account;
        std::string homeButton;
        std::string accountButton;
    } rows[] = {
        {"home and account", "http://home/", "http://account/", "http://home/", "http://account/"},
        {"only an account page", "", "http://account/", builtIn, builtIn},
        {"only a home page", "http://home/", "", "http://home/", ""},
        {"neither", "", "", builtIn, builtIn},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        update::RFtpConfigType config;
        config.Home = row.home;
        config.Account = row.account;
        m_starts.clear();
        OpenHomePage(config);
        OpenAccountPage(config);
        // Both calls must have produced a start before they are told apart by position: home
        // first, then account.
        ASSERT_EQ(m_starts.size(), 2u);
        EXPECT_EQ(m_starts[0].arguments, std::vector<std::string>{row.homeButton});
        EXPECT_EQ(m_starts[1].arguments, std::vector<std::string>{row.accountButton});
    }
}

TEST_F(WebLinks, TheBuiltInHomePageIsASetting) {
    update::RFtpConfigType config;
    config.DefaultHomePage = "http://mirror.example/";
    config.Browser = "/opt/browser";
    // Home is left unset here, so the configured default is used in place of the built-in address.
    OpenHomePage(config);
    ASSERT_EQ(m_starts.size(), 1u);
    EXPECT_EQ(m_starts[0].program, "/opt/browser");
    EXPECT_EQ(m_starts[0].arguments, std::vector<std::string>{"http://mirror.example/"});
}

}  // namespace
}  // namespace orvane::ui
