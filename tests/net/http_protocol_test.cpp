// URL split, request bytes and the incremental reply-head parser of the HTTP client.

#include <gtest/gtest.h>

#include <string>

#include "net/http_error.h"
#include "net/http_protocol.h"

namespace orvane::net {
namespace {

// A missing port becomes 80 and a missing path becomes "/". The scheme is matched without regard
// to case, and a query stays part of the path, as in "/x?y=1".
TEST(HttpUrlTest, SplitsHostPortAndPath) {
    struct Case {
        const char* url;
        const char* host;
        int port;
        const char* path;
    };
    const Case cases[] = {
        {"http://example.test/update3.dat", "example.test", 80, "/update3.dat"},
        {"http://127.0.0.1:8080/update3.dat", "127.0.0.1", 8080, "/update3.dat"},
        {"http://host:8080/a/b/c.gz", "host", 8080, "/a/b/c.gz"},
        {"HTTP://host/", "host", 80, "/"},
        {"http://host", "host", 80, "/"},
        {"http://host:1/x?y=1", "host", 1, "/x?y=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        HttpUrl url;
        // The returned error code converts to false on success. The check is fatal because the
        // fields mean nothing after a failed split.
        ASSERT_FALSE(SplitHttpUrl(c.url, url));
        EXPECT_EQ(url.host, c.host);
        EXPECT_EQ(url.port, c.port);
        EXPECT_EQ(url.path, c.path);
    }
}

TEST(HttpUrlTest, RefusesWhatItCannotFetch) {
    struct Case {
        const char* url;
        HttpError error;
    };
    // Ports 0 and 65536 lie just outside the valid range of 1 to 65535, and the long row of nines
    // overflows an integer, yet all give InvalidPort. A line break is refused because the path is
    // copied into the request line, where it would end that line and turn the rest into a header
    // of its own.
    const Case cases[] = {
        {"", HttpError::EmptyUrl},
        {"https://host/update3.dat", HttpError::HttpsNotSupported},
        {"HTTPS://host/", HttpError::HttpsNotSupported},
        {"ftp://host/update3.dat", HttpError::MalformedUrl},
        {"host/update3.dat", HttpError::MalformedUrl},
        {"http:///update3.dat", HttpError::MalformedUrl},
        {"http://:80/update3.dat", HttpError::MalformedUrl},
        {"http://host:/x", HttpError::InvalidPort},
        {"http://host:0/x", HttpError::InvalidPort},
        {"http://host:65536/x", HttpError::InvalidPort},
        {"http://host:80a/x", HttpError::InvalidPort},
        {"http://host:99999999999999999999999/x", HttpError::InvalidPort},
        {"http://host/a.gz HTTP/1.0\r\nX-Injected: 1", HttpError::LineBreakInUrl},
        {"http://host/a\n.gz", HttpError::LineBreakInUrl},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        HttpUrl url;
        EXPECT_EQ(SplitHttpUrl(c.url, url), make_error_code(c.error));
    }
    HttpUrl url;
    EXPECT_EQ(SplitHttpUrl(std::string("http://host/a\0b", 15), url),
              make_error_code(HttpError::LineBreakInUrl));
}

TEST(HttpRequestTest, IsByteForByteTheOldRequest) {
    HttpUrl url;
    ASSERT_FALSE(SplitHttpUrl("http://patch.example.test:8080/data/x.gz", url));
    // The Host line leaves out the port although the URL has one, and Accept is sent as two
    // separate lines. The comparison is exact, so even a changed blank or header order fails.
    EXPECT_EQ(BuildHttpRequest(url),
              "GET /data/x.gz HTTP/1.0\r\n"
              "Host: patch.example.test\r\n"
              "Accept: www/source, text/html, video/mpeg, image/jpeg, image/x-tiff\r\n"
              "Accept: image/x-rgb, image/x-xbm, image/gif, */*, application/postscript\r\n"
              "Content-type: application/x-www-form-urlencoded\r\n"
              "\r\n");
}

// Parses a whole reply head fed in pieces of `step` bytes, as the client does with what
// the socket delivers; returns the last result and leaves the unconsumed rest in `rest`.
HttpReplyHeadParser::Result Feed(HttpReplyHeadParser& parser, const std::string& bytes,
                                 std::size_t step, std::string& rest) {
    rest.clear();
    // This is also the answer for empty input, where the loop does not run at all.
    auto result = HttpReplyHeadParser::Result::NeedMore;
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t n = std::min(step, bytes.size() - pos);
        // The new piece is added behind what earlier calls left over, so a line split between
        // pieces is whole again when the parser sees it.
        rest.append(bytes, pos, n);
        pos += n;
        std::size_t consumed = 0;
        result = parser.Parse(rest, consumed);
        // Consumed bytes are removed before the result is looked at. On Good, rest therefore holds
        // only bytes behind the head.
        rest.erase(0, consumed);
        // Parsing ends at the first Good or Bad, and the pieces after it are never fed.
        if (result != HttpReplyHeadParser::Result::NeedMore) {
            break;
        }
    }
    return result;
}

TEST(HttpReplyHeadParserTest, ReadsCodeAndContentLengthInAnyPieces) {
    const std::string head =
        "HTTP/1.1 200 OK\r\n"
        "Server: test\r\n"
        "content-length: 900\r\n"
        "\r\n";
    // The head is 54 bytes long. In steps of 7 the eighth piece completes it and brings "BO"
    // along, while steps of 1, 2 and 54 end exactly at its last byte and leave nothing. That is
    // why rest is checked below as a beginning of "BODY" and not as the whole word.
    for (const std::size_t step : {std::size_t{1}, std::size_t{2}, std::size_t{7}, head.size()}) {
        SCOPED_TRACE(step);
        HttpReplyHeadParser parser;
        std::string rest;
        ASSERT_EQ(Feed(parser, head + "BODY", step, rest), HttpReplyHeadParser::Result::Good);
        EXPECT_EQ(parser.Code(), 200);
        EXPECT_EQ(parser.ContentLength(), 900u);
        // Header() keeps the status line and the fields with their line ends, but not the empty
        // line that closes the head, hence the 2 bytes less.
        EXPECT_EQ(parser.Header(), head.substr(0, head.size() - 2));
        // Bytes after the empty line are the body's and stay with the caller.
        EXPECT_EQ(std::string("BODY").substr(0, rest.size()), rest);
    }
}

TEST(HttpReplyHeadParserTest, CodeAndLengthFollowTheOldRules) {
    struct Case {
        const char* head;
        int code;
        std::uint64_t length;
    };
    const Case cases[] = {
        {"HTTP/1.0 404 Not Found\r\n\r\n", 404, 0},
        {"HTTP/1.0\r\n\r\n", 0, 0},         // no second field
        {"HTTP/1.0 OK 200\r\n\r\n", 0, 0},  // not a number
        {"HTTP/1.0 20x\r\n\r\n", 0, 0},
        {"HTTP/1.0 -1\r\n\r\n", 0, 0},
        {"HTTP/1.0 99999999999\r\n\r\n", 0, 0},      // out of range
        {"HTTP/1.0   302   Found\r\n\r\n", 302, 0},  // runs of blanks
        {"\n\n", 0, 0},                              // bare LF line ends
        {"SSH-2.0-OpenSSH_9.2 200\r\n\r\n", 0, 0},   // not HTTP
        {"HTTP/1.1 42 Short\r\n\r\n", 0, 0},         // no three-digit code
        {"HTTP/1.0 200\nCONTENT-LENGTH: 5\n\n", 200, 5},
        {"HTTP/1.0 200\r\nContent-Length:5\r\n\r\n", 200, 0},  // word is "Content-Length:5"
        {"HTTP/1.0 200\r\nContent-Length: five\r\n\r\n", 200, 0},
        {"HTTP/1.0 200\r\nX-Content-Length: 7\r\n\r\n", 200, 0},
        {"HTTP/1.0 200\r\nContent-Length: 4294967296\r\n\r\n", 200, 4294967296u},  // 64-bit
        {"HTTP/1.0 200\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\n", 200, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.head);
        HttpReplyHeadParser parser;
        std::string rest;
        ASSERT_EQ(Feed(parser, c.head, 3, rest), HttpReplyHeadParser::Result::Good);
        EXPECT_EQ(parser.Code(), c.code);
        EXPECT_EQ(parser.ContentLength(), c.length);
    }
}

TEST(HttpReplyHeadParserTest, StopsAtTheBoundsWithoutHoldingMore) {
    {
        SCOPED_TRACE("one line of 1 MiB");
        HttpReplyHeadParser parser;
        std::string rest;
        const std::string head = "HTTP/1.0 200 OK\r\nX: " + std::string(1 << 20, 'a') + "\r\n\r\n";
        ASSERT_EQ(Feed(parser, head, 4096, rest), HttpReplyHeadParser::Result::Bad);
        EXPECT_EQ(parser.Error(), make_error_code(HttpError::HeaderLineTooLong));
        // The parser can refuse a line only after seeing the piece that takes it past the limit,
        // so up to one piece of 4096 may lie on top.
        EXPECT_LE(rest.size(), kMaxHeaderLine + 4096);
    }
    {
        SCOPED_TRACE("a line of exactly the limit is accepted");
        HttpReplyHeadParser parser;
        std::string rest;
        // "X: " and the line end take 5 bytes, so the line is exactly at the limit with its line
        // end counted.
        const std::string line = "X: " + std::string(kMaxHeaderLine - 5, 'a') + "\r\n";
        ASSERT_EQ(line.size(), kMaxHeaderLine);
        ASSERT_EQ(Feed(parser, "HTTP/1.0 200\r\n" + line + "\r\n", 1000, rest),
                  HttpReplyHeadParser::Result::Good);
    }
    {
        SCOPED_TRACE("a header block without end");
        HttpReplyHeadParser parser;
        std::string rest;
        std::string head = "HTTP/1.0 200 OK\r\n";
        // Each line is only 22 bytes long and no empty line follows, so it is the bound on the
        // whole block that has to stop the parser.
        while (head.size() < 2 * kMaxHeaderBlock) {
            head += "X-Filler: 0123456789\r\n";
        }
        ASSERT_EQ(Feed(parser, head, 1500, rest), HttpReplyHeadParser::Result::Bad);
        EXPECT_EQ(parser.Error(), make_error_code(HttpError::HeaderTooLong));
        EXPECT_LE(parser.Header().size(), kMaxHeaderBlock);
    }
}

TEST(HttpReplyHeadParserTest, GarbageNeverReadsOutOfBounds) {
    // Every byte value, in lines and without, in all piece sizes: the parser answers
    // and never holds more than its bounds (the sanitizers watch the reads).
    std::string garbage;
    for (int i = 0; i < 70000; ++i) {
        // The formula gives the same bytes on each run, so a failure can be repeated. Adding i /
        // 13 shifts the sequence every 13 bytes, which keeps it from simply repeating after 256.
        // The largest product, about 554 million, still fits an int.
        garbage += static_cast<char>((i * 7919 + i / 13) & 0xff);
    }
    for (const std::size_t step : {std::size_t{1}, std::size_t{333}, garbage.size()}) {
        SCOPED_TRACE(step);
        HttpReplyHeadParser parser;
        std::string rest;
        // The result is ignored on purpose: any answer will do for such input, and only the bounds
        // on what is held are checked.
        Feed(parser, garbage, step, rest);
        EXPECT_LE(parser.Header().size(), kMaxHeaderBlock);
        EXPECT_LE(rest.size(), kMaxHeaderLine + step);
    }
}

}  // namespace
}  // namespace orvane::net
