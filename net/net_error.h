#pragma once

#include <string>
#include <system_error>

namespace orvane::net {

// Failures that the network code detects itself, beside the system's socket errors. They
// travel as asio::error_code (a std::error_code) inside net/ and become texts at the edge.
enum class NetError {
    TimedOut = 1,        // a wait passed the client's time-out
    LineTooLong,         // a reply or header line passed the line limit
    ReplyTooLong,        // a multi-line reply or header block passed its line limit
    MalformedReply,      // a reply line that does not start with a three-digit code
    NotConnected,        // an operation that needs the control connection without one
    NotIpv4,             // the control connection is not IPv4, so no PORT can name it
    FileNotCreated,      // the local file could not be created or emptied
    FileNotWritten,      // a block could not be written to the local file
    LineBreakInCommand,  // a command argument holds CR, LF or NUL and would split the command
    ListingTooLong,      // a name list passed its size limit
};

const std::error_category& NetErrorCategory();

std::error_code make_error_code(NetError error);

// The text a user sees for an error code: ours, or the system's socket error text.
std::string ErrorText(const std::error_code& error);

}  // namespace orvane::net

template <>
struct std::is_error_code_enum<orvane::net::NetError> : std::true_type {};
