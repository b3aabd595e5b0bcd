#pragma once

#include <zlib.h>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace orvane::update {

// Decodes gzip data as it arrives, in pieces of any size, with the outcomes of GunzipBuffer
// for the same bytes: one or more members decoded and concatenated, CRC-32 and length checked
// per member, input that does not begin with a member copied, bytes after the last member
// that do not begin another copied, "error zip format" for a damaged first header and "data
// error" for every later failure. Memory stays a few tens of KiB whatever the size.
class GzipStreamDecoder {
public:
    // Receives decoded bytes in order; may throw to abandon the decoding (a failed write).
    using Sink = std::function<void(std::string_view bytes)>;

    explicit GzipStreamDecoder(Sink sink);
    ~GzipStreamDecoder();
    GzipStreamDecoder(const GzipStreamDecoder&) = delete;
    GzipStreamDecoder& operator=(const GzipStreamDecoder&) = delete;

    // Decodes the next piece of input. Throws orvane::Error with the text GunzipBuffer would
    // raise as soon as the data is known to be damaged; the decoder is spent afterwards.
    void Feed(std::string_view input);

    // The input is complete: throws orvane::Error when it ended inside a member (or inside
    // the first header), as GunzipBuffer does for the same bytes.
    void Finish();

    // Decoded bytes handed to the sink so far.
    std::uint64_t BytesOut() const { return m_bytesOut; }

private:
    enum class State {
        Start,        // before the first byte
        MaybeMember,  // a 0x1F was seen where a member may begin
        Header,       // inside a member header
        Deflate,      // inside a member's deflate data
        Trailer,      // inside a member's CRC-32 and length
        AfterMember,  // a member ended; what follows decides
        Plain,        // copying the rest as it is
        Failed,
    };
    enum class HeaderPart {
        Method,
        Flags,
        Fixed,
        ExtraLength,
        Extra,
        Name,
        Comment,
        HeaderCrc,
        Done
    };

    [[noreturn]] void Fail(bool inFirstHeader);
    void Emit(std::string_view bytes);
    std::size_t FeedHeader(std::string_view input);
    std::size_t FeedDeflate(std::string_view input);
    std::size_t FeedTrailer(std::string_view input);
    void BeginHeader();
    void AdvanceHeaderPart();

    Sink m_sink;
    z_stream m_stream{};
    bool m_inflateOpen = false;
    State m_state = State::Start;
    bool m_firstMember = true;
    HeaderPart m_part = HeaderPart::Method;
    int m_flags = 0;
    std::size_t m_remaining = 0;  // bytes left in the current fixed-size header part
    std::uint32_t m_extraLength = 0;
    int m_extraLengthBytes = 0;
    unsigned char m_trailer[8] = {};
    std::size_t m_trailerSize = 0;
    uLong m_crc = 0;
    std::uint64_t m_memberLength = 0;
    std::uint64_t m_bytesOut = 0;
    std::string m_out;  // inflate's output chunk
};

}  // namespace orvane::update
