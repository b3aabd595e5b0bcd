#pragma once

// The home-page and account buttons: the configured addresses, opened in the program
// registered for HTML files (or the one the settings name), started with the address as its
// only argument. No message is ever shown; a browser that cannot be found or started does
// nothing.

#include <functional>
#include <string>
#include <string_view>

#include "update/ftp_config.h"

namespace orvane::ui {

// The program path in a registered command line such as "\"C:\\Browser\\b.exe\" -nohome":
// everything up to and including the first double quote is dropped, and what stands before
// the next one is kept. Empty when the line has fewer than two double quotes.
std::string ProgramFromCommandLine(std::string_view commandLine);

// Opens `url` in the browser. `browserProgram`, when not empty, names the program to use;
// otherwise it is the one the system has registered for HTML files. True when a browser
// was found (whether or not it then started), false when none is registered. An address
// that starts with '-' is no address but would read as an option of the browser: it is not
// handed over (the result is still true).
bool OpenInBrowser(const std::string& url, const std::string& browserProgram = {});

// The home-page button: HOME, or the built-in home page when HOME is empty.
void OpenHomePage(const update::RFtpConfigType& config);

// The account button: ACCOUNT, but only when HOME is set too (then also when ACCOUNT is
// empty); otherwise the built-in home page.
void OpenAccountPage(const update::RFtpConfigType& config);

// The address each button opens, as the two functions above choose it.
const std::string& HomePageAddress(const update::RFtpConfigType& config);
const std::string& AccountPageAddress(const update::RFtpConfigType& config);

// Test seam: where OpenInBrowser reads the registered command line
// (platform::RegisteredHtmlCommand unless replaced). An empty function restores that.
using HtmlCommandSource = std::function<std::string()>;
HtmlCommandSource SetHtmlCommandSource(HtmlCommandSource source);

}  // namespace orvane::ui
