#include "ui/web_links.h"

#include <utility>

#include "platform/browser.h"
#include "platform/process.h"

namespace orvane::ui {
namespace {

HtmlCommandSource& CommandSource() {
    static HtmlCommandSource source;
    return source;
}

std::string RegisteredCommand() {
    const HtmlCommandSource source = CommandSource();
    return source ? source() : platform::RegisteredHtmlCommand();
}

}  // namespace

std::string ProgramFromCommandLine(std::string_view commandLine) {
    const std::size_t open = commandLine.find('"');
    if (open == std::string_view::npos) {
        return {};
    }
    const std::string_view rest = commandLine.substr(open + 1);
    const std::size_t close = rest.find('"');
    if (close == std::string_view::npos) {
        return {};
    }
    return std::string(rest.substr(0, close));
}

bool OpenInBrowser(const std::string& url, const std::string& browserProgram) {
    std::string program = browserProgram;
    if (program.empty()) {
        const std::string command = RegisteredCommand();
        if (command.empty()) {
            return false;
        }
        program = ProgramFromCommandLine(command);
    }
    // An empty program cannot start, and an "address" such as "--new-instance" or
    // "-remote-debugging-port=..." would be taken by the browser as an option.
    if (!program.empty() && (url.empty() || url.front() != '-')) {
        platform::StartProgram(program, {url});  // the outcome is not reported
    }
    return true;
}

const std::string& HomePageAddress(const update::RFtpConfigType& config) {
    return config.Home.empty() ? config.DefaultHomePage : config.Home;
}

const std::string& AccountPageAddress(const update::RFtpConfigType& config) {
    // HOME decides, not ACCOUNT: a file that names only an account page keeps the built-in
    // home page on both buttons.
    return config.Home.empty() ? config.DefaultHomePage : config.Account;
}

void OpenHomePage(const update::RFtpConfigType& config) {
    OpenInBrowser(HomePageAddress(config), config.Browser);
}

void OpenAccountPage(const update::RFtpConfigType& config) {
    OpenInBrowser(AccountPageAddress(config), config.Browser);
}

HtmlCommandSource SetHtmlCommandSource(HtmlCommandSource source) {
    return std::exchange(CommandSource(), std::move(source));
}

}  // namespace orvane::ui
