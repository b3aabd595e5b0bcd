// The HTTP reply head parser on arbitrary bytes, fed whole and in two pieces: the same
// outcome either way (code, length, version, Connection, Transfer-Encoding, Content-Range),
// consumption within what it was given, and the header it keeps made of the bytes it consumed.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "net/http_protocol.h"

namespace {

struct Outcome {
    orvane::net::HttpReplyHeadParser::Result result;
    int code;
    std::uint64_t length;
    std::string header;
    bool http11;
    bool close;
    bool transferEncoding;
    std::string contentRange;
    bool operator==(const Outcome&) const = default;
};

Outcome Run(std::string_view input, std::size_t firstPiece) {
    using orvane::net::HttpReplyHeadParser;
    HttpReplyHeadParser parser;
    std::string pending;
    HttpReplyHeadParser::Result result = HttpReplyHeadParser::Result::NeedMore;
    for (std::string_view piece : {input.substr(0, firstPiece), input.substr(firstPiece)}) {
        pending.append(piece);
        std::size_t consumed = 0;
        result = parser.Parse(pending, consumed);
        if (consumed > pending.size())
            std::abort();
        pending.erase(0, consumed);
        if (result != HttpReplyHeadParser::Result::NeedMore)
            break;
    }
    return {result,
            parser.Code(),
            parser.ContentLength(),
            parser.Header(),
            parser.Http11(),
            parser.ConnectionClose(),
            parser.HasTransferEncoding(),
            parser.ContentRange()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const Outcome whole = Run(input, input.size());
    const Outcome split = Run(input, input.size() / 2);
    if (!(whole == split)) {
        std::abort();
    }
    if (whole.header.size() > input.size() ||
        input.substr(0, whole.header.size()) != whole.header) {
        std::abort();
    }
    std::uint64_t value = 0;
    (void)orvane::net::ParseDecimal(input, value);
    orvane::net::HttpContentRange range;
    if (orvane::net::ParseContentRange(input, range) &&
        !(range.first <= range.last && range.last < range.total)) {
        std::abort();
    }
    orvane::net::HttpUrl url;
    (void)orvane::net::SplitHttpUrl(input, url);
    return 0;
}
