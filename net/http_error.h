#pragma once

#include <system_error>

namespace orvane::net {

// Failures of an HTTP get that the client detects itself. Like NetError they travel as
// asio::error_code inside net/ and become texts (ErrorText) when the get raises its error.
enum class HttpError {
    EmptyUrl = 1,       // the get was asked for an empty URL
    HttpsNotSupported,  // an "https" URL: the client speaks plain HTTP only
    MalformedUrl,       // not "http://host[:port]/path", or an empty host
    InvalidPort,        // the text after the colon in the host is not a port number
    LineBreakInUrl,     // CR, LF or NUL in the URL, which would end the request line early
    HeaderLineTooLong,  // a header line longer than kMaxHeaderLine
    HeaderTooLong,      // the reply header passed kMaxHeaderBlock without its empty line
    HeaderCut,          // the server closed the connection inside the reply header
    BodyTooLarge,       // the reply body no longer fits in memory
    BodyOverAnnounced,  // the body ran past its Content-Length and the margin allowed
    BodyOverLimit,      // the body, or the size it announces, passes the caller's limit
    BodyOverSize,       // the body, or the size it announces, passes the size expected of the
                        // file (an update list entry's size, the bound of a list or signature)
    Busy,               // a get was started from an event of a get that is running
    NotHttpReply,       // the status line carries no HTTP status code: not an HTTP server
    RangeMismatch,      // asked for the rest of a file, the server sent another part (or 416)
    BodyCut,            // the connection ended before the body's announced size had arrived
};

const std::error_category& HttpErrorCategory();

std::error_code make_error_code(HttpError error);

}  // namespace orvane::net

template <>
struct std::is_error_code_enum<orvane::net::HttpError> : std::true_type {};
