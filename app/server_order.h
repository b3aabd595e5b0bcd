#pragma once

// The server lines of isp0.dat as the connection check uses them: the order they are tried
// in, and the connection data of one line.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/ftp_session.h"
#include "ui/text/language.h"
#include "ui/text/messages.h"

namespace orvane::app {

// The line that closes the server list; the attempt loops stop where the next line is
// exactly this (whole line, same case).
inline constexpr std::string_view kEndLine = "end";

// The connection data of one server line (fields 2 to 5); the password is not in the line.
using net::thostinfo;

// Reads fields 2 to 5 of a server line. Nothing when the port or the time-out is no decimal
// integer (an optional sign and digits that fit in 32 bits): such a line cannot be tried.
std::optional<thostinfo> ParseServerLine(std::string_view line);

// Draws a number from 0 to `upperInclusive`, uniformly.
using RandomPick = std::function<int(int upperInclusive)>;
// std::rand() based, as the program seeds it from the clock at every check.
int RandomPickFromRand(int upperInclusive);

// ServerOrder: with `chosen` (a line index) that line first, then every other line of
// `lines` drawn at random, where the last line remaining in the pool is never drawn while
// others remain, so the last line of the file (the end line) comes last. Without `chosen`
// (the any-server entry) every line is drawn.
std::vector<std::string> BuildServerOrder(const std::vector<std::string>& lines,
                                          std::optional<int> chosen, const RandomPick& pick);

// Why a server order cannot be tried, or nothing when it can: there must be at least one
// server line before the first end line (a damaged one is judged when it is reached). The
// text names isp0.dat and what to do, in the language of `langCode`.
std::optional<text::LocalText> ServerOrderProblem(const std::vector<std::string>& order,
                                                  char langCode = text::kEnglish);

}  // namespace orvane::app
