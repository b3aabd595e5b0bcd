#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "net/http_error.h"

namespace orvane::net {

// The longest header line the client accepts, terminator included (the same limit as an
// FTP reply line).
inline constexpr std::size_t kMaxHeaderLine = 64 * 1024;
// The most header bytes one reply may send before its empty line: room for a few lines of
// the maximum length, while a server that never ends its header is stopped early.
inline constexpr std::size_t kMaxHeaderBlock = 256 * 1024;
// The port of a URL whose host names none.
inline constexpr std::uint16_t kDefaultHttpPort = 80;

// A URL taken apart for one get.
struct HttpUrl {
    std::string host;  // without the port
    std::uint16_t port = kDefaultHttpPort;
    std::string path;  // from the third '/' on, that '/' included
};

// Splits "http://host[:port]/path". The host is the text between "//" and the next '/'; a
// ':' in it introduces the port. A URL without a path gets "/". Fails with HttpError for an
// empty URL, an "https" URL, any other scheme, an empty host, a port outside 1..65535, and
// a URL that holds CR, LF or NUL.
std::error_code SplitHttpUrl(std::string_view url, HttpUrl& out);

// The request bytes of a get: the request line, the Host line (host only, no port), the two
// Accept lines and the Content-type line the servers have always seen, each ended by CR LF,
// then the empty line. With `rangeFrom` above 0 a "Range: bytes=N-" line comes last before
// the empty line, asking for the file from that byte on; nothing else changes.
std::string BuildHttpRequest(const HttpUrl& url, std::uint64_t rangeFrom = 0);

// The request bytes of a get on a connection kept open for more: as BuildHttpRequest, with
// "HTTP/1.1" on the request line, the port in the Host line when it is not 80, and a
// "Connection: keep-alive" line after it.
std::string BuildPersistentHttpRequest(const HttpUrl& url, std::uint64_t rangeFrom = 0);

// A Content-Range value of a partial reply, "bytes FIRST-LAST/TOTAL".
struct HttpContentRange {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    std::uint64_t total = 0;
};
// Reads "bytes FIRST-LAST/TOTAL" (the unit in any case, blanks around the numbers allowed);
// false for anything else: another unit, "*" for a number, LAST below FIRST or not below
// TOTAL.
bool ParseContentRange(std::string_view value, HttpContentRange& out);

// Reads the decimal number a text spells, digits only; false when the text is empty, holds
// anything else or does not fit in 64 bits.
bool ParseDecimal(std::string_view text, std::uint64_t& value);

// Incremental parser of a reply's status line and header lines. Feed it the bytes that have
// arrived and not been consumed yet; it takes whole lines only, so the caller keeps the
// unconsumed rest (a partial line, or the first body bytes once the header is complete).
class HttpReplyHeadParser {
public:
    enum class Result {
        Good,      // the empty line that ends the header was consumed
        Bad,       // the header breaks a bound; Error() says which
        NeedMore,  // every complete line was consumed; more bytes are needed
    };

    // Consumes complete lines from the front of `data`; `consumed` is how many bytes.
    Result Parse(std::string_view data, std::size_t& consumed);

    // The reply code: the status line's second blank-separated field as a decimal number,
    // 0 when it is missing, not a number of three digits, or the line does not open "HTTP/".
    int Code() const { return m_code; }
    // The last Content-Length value seen, 0 when there was none or it was not a number.
    std::uint64_t ContentLength() const { return m_contentLength; }
    // True when the last Content-Length line held a decimal number: the reply announced
    // its size (which may be 0).
    bool HasContentLength() const { return m_hasContentLength; }
    // The status line and header lines with their line ends, without the empty line.
    const std::string& Header() const { return m_header; }
    std::error_code Error() const { return m_error; }
    // True once the status line has been consumed.
    bool StatusSeen() const { return m_statusSeen; }
    // True when the status line opens "HTTP/1.1" (or a later 1.x): the server may keep the
    // connection open after the reply.
    bool Http11() const { return m_http11; }
    // True when a Connection line lists "close": the server ends the connection after it.
    bool ConnectionClose() const { return m_connectionClose; }
    // True when the reply has a Transfer-Encoding line: its body is not sent as it stands.
    bool HasTransferEncoding() const { return m_hasTransferEncoding; }
    // The last Content-Range line's value without the blanks around it ("" when none).
    const std::string& ContentRange() const { return m_contentRange; }

    // Starts over for a new reply.
    void Reset();

private:
    Result Fail(HttpError error);
    void TakeLine(std::string_view line);

    std::string m_header;
    int m_code = 0;
    std::uint64_t m_contentLength = 0;
    bool m_hasContentLength = false;
    bool m_statusSeen = false;
    bool m_http11 = false;
    bool m_connectionClose = false;
    bool m_hasTransferEncoding = false;
    std::string m_contentRange;
    std::error_code m_error;
};

}  // namespace orvane::net
