/*
 * Takes http URLs apart, builds the GET requests for them and reads the head of a reply as its
 * bytes arrive. SplitHttpUrl fills an HttpUrl, and either request builder turns that into the text
 * to send. HttpReplyHeadParser::Parse cuts incoming bytes into lines under two size bounds and
 * hands them to TakeLine, which keeps the status and the few header fields the class exposes.
 * Parser state lasts between calls, so the caller passes in only bytes not yet consumed, and a
 * failure sticks until Reset.
 */
#include "net/http_protocol.h"

#include <limits>
#include <string>

#include "net/http_error.h"
#include "platform/ascii.h"

namespace orvane::net {
namespace {

constexpr std::string_view kSchemeSeparator = "://";
constexpr std::string_view kContentLengthWord = "CONTENT-LENGTH:";
constexpr std::string_view kConnectionWord = "CONNECTION:";
constexpr std::string_view kTransferEncodingWord = "TRANSFER-ENCODING:";
constexpr std::string_view kContentRangeWord = "CONTENT-RANGE:";
constexpr std::string_view kAcceptLines =
    "Accept: www/source, text/html, video/mpeg, image/jpeg, image/x-tiff\r\n"
    "Accept: image/x-rgb, image/x-xbm, image/gif, */*, application/postscript\r\n"
    "Content-type: application/x-www-form-urlencoded\r\n";

// The result is a view into the caller's text, as with Field and WithoutLineEnd below, so it must
// not outlive that text. A text of blanks alone gives an empty view.
std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// The value of a header line whose name is `word` (colon included, upper case).
bool HeaderValue(std::string_view line, std::string_view word, std::string_view& value) {
    // The length is tested first, so the comparison sees as many characters as the word has. The
    // colon belongs to the word, so a longer header name that merely begins alike does not match.
    if (line.size() < word.size() ||
        !platform::EqualsIgnoringAsciiCase(line.substr(0, word.size()), word)) {
        return false;
    }
    value = TrimBlanks(line.substr(word.size()));
    return true;
}

// True when the comma-separated list holds `token` (in any case).
bool ListHolds(std::string_view list, std::string_view token) {
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        // Without a comma, `comma` is npos and substr takes the whole rest, which makes the last
        // element need no case of its own. For "keep-alive, close" the second round compares "
        // close" after its blank is trimmed.
        if (platform::EqualsIgnoringAsciiCase(TrimBlanks(list.substr(0, comma)), token)) {
            return true;
        }
        if (comma == std::string_view::npos) {
            break;
        }
        list.remove_prefix(comma + 1);
    }
    return false;
}

std::string RangeLine(std::uint64_t rangeFrom) {
    // A start of 0 adds no line at all, so a full get and a resumed one differ only here. For 500
    // the line is "Range: bytes=500-", open-ended up to the end of the file.
    return rangeFrom == 0 ? std::string() : "Range: bytes=" + std::to_string(rangeFrom) + "-\r\n";
}

// The nth (from 1) run of characters other than the blank, or "" when there are fewer.
std::string_view Field(std::string_view line, int n) {
    // For "HTTP/1.0 200 OK" and n = 2, the first run stops at 8, the blank moves `pos` to 9, and
    // the run from 9 to 12 gives "200". Several blanks in a row count as one gap; a tab does not
    // separate.
    std::size_t pos = 0;
    for (int i = 1;; ++i) {
        while (pos < line.size() && line[pos] == ' ') {
            ++pos;
        }
        if (pos == line.size()) {
            return {};
        }
        const std::size_t end = line.find(' ', pos);
        const std::size_t stop = end == std::string_view::npos ? line.size() : end;
        if (i == n) {
            return line.substr(pos, stop - pos);
        }
        pos = stop;
    }
}

std::string_view WithoutLineEnd(std::string_view line) {
    // A CR is dropped only together with the LF behind it; a text that ends in a CR alone keeps
    // it.
    if (!line.empty() && line.back() == '\n') {
        line.remove_suffix(1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
    }
    return line;
}

}  // namespace

// `value` is written only on success, so a caller's default survives a failed parse. Signs and
// blanks count as failures, which is why ParseContentRange trims first.
bool ParseDecimal(std::string_view text, std::uint64_t& value) {
    if (text.empty()) {
        return false;
    }
    std::uint64_t result = 0;
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests for overflow before multiplying, since unsigned arithmetic would wrap silently.
        // With 1844674407370955161 read so far, a next digit of 5 gives exactly the 64-bit maximum
        // and passes, while a 6 lowers the bound to 1844674407370955160 and is refused.
        if (result > (kMax - digit) / 10) {
            return false;
        }
        result = result * 10 + digit;
    }
    value = result;
    return true;
}

// `out` is filled only after the last check, so a failed split leaves the caller's HttpUrl as it
// was.
std::error_code SplitHttpUrl(std::string_view url, HttpUrl& out) {
    if (url.empty()) {
        return HttpError::EmptyUrl;
    }
    // A line break would end the request line early and let the rest of the name be read
    // as header lines of the server's choosing.
    if (url.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
        return HttpError::LineBreakInUrl;
    }
    const std::size_t schemeEnd = url.find(kSchemeSeparator);
    if (schemeEnd == std::string_view::npos) {
        return HttpError::MalformedUrl;
    }
    const std::string_view scheme = url.substr(0, schemeEnd);
    if (platform::EqualsIgnoringAsciiCase(scheme, "https")) {
        return HttpError::HttpsNotSupported;
    }
    if (!platform::EqualsIgnoringAsciiCase(scheme, "http")) {
        return HttpError::MalformedUrl;
    }
    const std::size_t hostStart = schemeEnd + kSchemeSeparator.size();
    // The search starts behind the separator; from the front of the URL it would find the slashes
    // of "://".
    const std::size_t pathStart = url.find('/', hostStart);
    std::string_view host =
        url.substr(hostStart, pathStart == std::string_view::npos ? std::string_view::npos
                                                                  : pathStart - hostStart);
    std::uint16_t port = kDefaultHttpPort;
    const std::size_t colon = host.find(':');
    if (colon != std::string_view::npos) {
        std::uint64_t value = 0;
        if (!ParseDecimal(host.substr(colon + 1), value) || value == 0 || value > 65535) {
            return HttpError::InvalidPort;
        }
        port = static_cast<std::uint16_t>(value);
        host = host.substr(0, colon);
    }
    if (host.empty()) {
        return HttpError::MalformedUrl;
    }
    out.host.assign(host);
    out.port = port;
    out.path =
        pathStart == std::string_view::npos ? std::string("/") : std::string(url.substr(pathStart));
    return {};
}

std::string BuildHttpRequest(const HttpUrl& url, std::uint64_t rangeFrom) {
    std::string request;
    request.reserve(256 + url.path.size() + url.host.size());
    request += "GET " + url.path + " HTTP/1.0\r\n";
    request += "Host: " + url.host + "\r\n";
    request += kAcceptLines;
    request += RangeLine(rangeFrom);
    request += "\r\n";
    return request;
}

std::string BuildPersistentHttpRequest(const HttpUrl& url, std::uint64_t rangeFrom) {
    std::string request;
    request.reserve(288 + url.path.size() + url.host.size());
    request += "GET " + url.path + " HTTP/1.1\r\n";
    // HTTP/1.1 names the port unless it is the default one.
    request += "Host: " + url.host;
    if (url.port != kDefaultHttpPort) {
        request += ":" + std::to_string(url.port);
    }
    request += "\r\nConnection: keep-alive\r\n";
    request += kAcceptLines;
    request += RangeLine(rangeFrom);
    request += "\r\n";
    return request;
}

bool ParseContentRange(std::string_view value, HttpContentRange& out) {
    constexpr std::string_view kUnit = "bytes";
    value = TrimBlanks(value);
    // The order of these tests matters: the size must exceed the unit's before the character
    // behind it is read. "bytes" alone and "bytes=0-1/2" both fail.
    if (value.size() <= kUnit.size() ||
        !platform::EqualsIgnoringAsciiCase(value.substr(0, kUnit.size()), kUnit) ||
        (value[kUnit.size()] != ' ' && value[kUnit.size()] != '\t')) {
        return false;
    }
    value.remove_prefix(kUnit.size());
    // In "bytes 500-999/1000" the text left after the unit has its dash at 4 and its slash at 8,
    // so the three pieces are " 500", "999" and "1000". A slash ahead of the dash would make the
    // middle length wrap, hence the order check.
    const std::size_t dash = value.find('-');
    const std::size_t slash = value.find('/');
    if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash) {
        return false;
    }
    // Read into a local first, so a value that fails halfway does not leave `out` partly changed.
    HttpContentRange range;
    if (!ParseDecimal(TrimBlanks(value.substr(0, dash)), range.first) ||
        !ParseDecimal(TrimBlanks(value.substr(dash + 1, slash - dash - 1)), range.last) ||
        !ParseDecimal(TrimBlanks(value.substr(slash + 1)), range.total) ||
        range.last < range.first || range.last >= range.total) {
        return false;
    }
    out = range;
    return true;
}

// The stored error makes later Parse calls return Bad at once, until Reset clears it.
HttpReplyHeadParser::Result HttpReplyHeadParser::Fail(HttpError error) {
    m_error = make_error_code(error);
    return Result::Bad;
}

HttpReplyHeadParser::Result HttpReplyHeadParser::Parse(std::string_view data,
                                                       std::size_t& consumed) {
    consumed = 0;
    if (m_error) {
        return Result::Bad;
    }
    for (;;) {
        const std::string_view rest = data.substr(consumed);
        const std::size_t lf = rest.find('\n');
        // A line is judged by its length before its end has arrived, so a server that
        // sends one endless line is stopped at the bound, not at the end of memory.
        const std::size_t length = lf == std::string_view::npos ? rest.size() : lf + 1;
        // The terminator counts. A line of 65536 bytes with its LF passes, but 65536 bytes without
        // one are refused, because the LF still to come would exceed the bound.
        if (length > kMaxHeaderLine || (lf == std::string_view::npos && length == kMaxHeaderLine)) {
            return Fail(HttpError::HeaderLineTooLong);
        }
        // m_header keeps the lines of earlier calls, so the bound covers the whole head however it
        // was split on arrival. The unfinished line counts too.
        if (m_header.size() + length > kMaxHeaderBlock) {
            return Fail(HttpError::HeaderTooLong);
        }
        if (lf == std::string_view::npos) {
            return Result::NeedMore;
        }
        const std::string_view line = rest.substr(0, length);
        consumed += length;
        // Only an empty line after the status line ends the head. One that comes first goes to
        // TakeLine as the status line and yields code 0.
        if (m_statusSeen && WithoutLineEnd(line).empty()) {
            return Result::Good;
        }
        TakeLine(line);
    }
}

void HttpReplyHeadParser::TakeLine(std::string_view line) {
    m_header.append(line);
    const std::string_view text = WithoutLineEnd(line);
    if (!m_statusSeen) {
        m_statusSeen = true;
        static constexpr std::string_view kVersionPrefix = "HTTP/";
        std::uint64_t code = 0;
        // ParseDecimal fills `code` before the range test reads it. "HTTP/1.0 200 OK" gives 200,
        // while "HTTP/1.0 42" gives 0.
        m_code = text.substr(0, kVersionPrefix.size()) == kVersionPrefix &&
                         ParseDecimal(Field(text, 2), code) && code >= 100 && code <= 999
                     ? static_cast<int>(code)
                     : 0;
        const std::string_view version = Field(text, 1);
        // "HTTP/1." is 7 characters long, so the size test makes index 7 valid. "HTTP/1.0" stays
        // false there.
        m_http11 = m_code != 0 && version.size() > 7 && version.substr(0, 7) == "HTTP/1." &&
                   version[7] >= '1' && version[7] <= '9';
        return;
    }
    std::string_view value;
    if (HeaderValue(text, kConnectionWord, value)) {
        // Once a line has listed "close", a later Connection line cannot take it back.
        m_connectionClose = m_connectionClose || ListHolds(value, "close");
        return;
    }
    if (HeaderValue(text, kTransferEncodingWord, value)) {
        m_hasTransferEncoding = true;
        return;
    }
    if (HeaderValue(text, kContentRangeWord, value)) {
        m_contentRange.assign(value);
        return;
    }
    if (platform::EqualsIgnoringAsciiCase(Field(text, 1), kContentLengthWord)) {
        std::uint64_t length = 0;
        // The last such line decides: a later one without a number clears the length an earlier
        // one announced.
        m_hasContentLength = ParseDecimal(Field(text, 2), length);
        m_contentLength = m_hasContentLength ? length : 0;
    }
}

// Needed before the parser reads another reply: m_statusSeen would make the new status line count
// as a header line, and a "close" seen earlier would carry over.
void HttpReplyHeadParser::Reset() {
    m_header.clear();
    m_code = 0;
    m_contentLength = 0;
    m_hasContentLength = false;
    m_statusSeen = false;
    m_http11 = false;
    m_connectionClose = false;
    m_hasTransferEncoding = false;
    m_contentRange.clear();
    m_error = {};
}

}  // namespace orvane::net
