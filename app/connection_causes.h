#pragma once

// What a transfer's failure says to the player, in the player's language: the cause a
// network error code stands for, what to do about it, and the box of a failure that escaped.

#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "net/net_error.h"
#include "ui/text/language.h"
#include "ui/text/messages.h"

namespace orvane::app {

// The text of the cause `error` stands for: one for every code of ours and for the system's
// errors a player meets when a server cannot be used; nothing for another system error.
std::optional<text::MessageId> CauseMessage(const std::error_code& error);

// The text of `advice`, a sentence with its full stop.
text::MessageId AdviceMessage(net::Advice advice);

// The cause of `error` without a full stop, for a "server: cause" line. `details` are the
// error's own (ServerError::Details). A system error without a text of ours keeps the
// system's own words inside "no connection: ...".
text::LocalText ConnectionCause(const std::error_code& error,
                                const std::vector<std::string>& details, char langCode);

// The cause of `error` and what to do about it, as sentences (CauseWithAdvice).
text::LocalText CauseAndAdviceText(const std::error_code& error, char langCode);

// The box of a transfer that failed: the server, the cause and what to do. A failure the
// server said itself (no cause, what() is its reply line) keeps that line's bytes after the
// server's name.
text::LocalText ServerFailureText(const net::ServerError& error, char langCode);

}  // namespace orvane::app
