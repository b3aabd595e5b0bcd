#pragma once

// What a transfer's failure says to the player, in the player's language: the cause a
// network error code stands for, and the box of a failure that escaped.

#include <string>
#include <system_error>
#include <vector>

#include "net/net_error.h"
#include "ui/text/language.h"
#include "ui/text/messages.h"

namespace orvane::app {

// The cause of `error` without a full stop, for a "server: cause" line. `details` are the
// error's own (ServerError::Details). An error without a text of ours keeps the system's
// English reason inside "no connection: ...".
text::LocalText ConnectionCause(const std::error_code& error,
                                const std::vector<std::string>& details, char langCode);

// The box of a transfer that failed: the server, the cause and what to do. A failure the
// server said itself (no cause, what() is its reply line) keeps that line's bytes after the
// server's name; a cause without a text of ours keeps what() in English.
text::LocalText ServerFailureText(const net::ServerError& error, char langCode);

}  // namespace orvane::app
