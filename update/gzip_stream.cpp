/*
 * Runs a state machine over incoming bytes: Feed gives the rest of a piece to the step for the
 * current state, drops the bytes that step reports as used, and repeats until nothing is left. A
 * member passes through header, deflate data and trailer, after which another member may start or
 * the rest is copied unchanged. All progress lives in fields, so a piece may end at any byte.
 * Output reaches the sink through Emit before the trailer is checked, so a failure can follow data
 * already delivered. Finish belongs after the last Feed, because only it can tell that the input
 * stopped too early.
 */
#include "update/gzip_stream.h"

#include <new>

#include "platform/error.h"
#include "update/gzip_buffer.h"

namespace orvane::update {
namespace {

// Gzip member framing, as GunzipBuffer reads it.
constexpr unsigned char kId1 = 0x1F;
constexpr unsigned char kId2 = 0x8B;
constexpr int kMethodDeflate = 8;
constexpr int kFlagHeaderCrc = 0x02;
constexpr int kFlagExtra = 0x04;
constexpr int kFlagName = 0x08;
constexpr int kFlagComment = 0x10;
constexpr int kFlagsReserved = 0xE0;
constexpr std::size_t kTimeXflOsSize = 6;
constexpr std::size_t kHeaderCrcSize = 2;
constexpr std::size_t kTrailerSize = 8;
// A negative value tells zlib to expect bare deflate data with no wrapper; the header and trailer
// are parsed here instead.
constexpr int kRawDeflateWindowBits = -15;

// Bytes 78 56 34 12 (hex) give 0x12345678. Each byte is widened to unsigned first, so a high top
// byte is not shifted into the sign bit of an int.
std::uint32_t LittleEndian32(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

}  // namespace

GzipStreamDecoder::GzipStreamDecoder(Sink sink)
    : m_sink(std::move(sink)), m_out(kGunzipChunkSize, '\0') {
    const int status = inflateInit2(&m_stream, kRawDeflateWindowBits);
    if (status == Z_MEM_ERROR)
        throw std::bad_alloc();
    // Any other zlib failure is remembered rather than thrown: plain input can still be copied,
    // and FeedDeflate reports the error if a member turns up.
    m_inflateOpen = status == Z_OK;
    m_crc = crc32(0L, Z_NULL, 0);
}

GzipStreamDecoder::~GzipStreamDecoder() {
    if (m_inflateOpen)
        inflateEnd(&m_stream);
}

// The state is set before the throw, so a later Feed with input, or Finish, throws again instead
// of resuming halfway.
void GzipStreamDecoder::Fail(bool inFirstHeader) {
    m_state = State::Failed;
    throw Error(std::string(inFirstHeader ? kGunzipFormatError : kGunzipDataError));
}

void GzipStreamDecoder::Emit(std::string_view bytes) {
    if (bytes.empty())
        return;
    m_bytesOut += bytes.size();
    m_sink(bytes);
}

void GzipStreamDecoder::BeginHeader() {
    m_state = State::Header;
    m_part = HeaderPart::Method;
}

// Steps at least once, then on to the next part that has bytes to read. With flags 0x08 the path
// is Method, Flags, Fixed, Name, Done. The enumerators must stay in the order the parts have in
// the data, since the step is a plain increment.
void GzipStreamDecoder::AdvanceHeaderPart() {
    // The parts in their order; an optional part is passed over unless its flag is set.
    for (;;) {
        m_part = static_cast<HeaderPart>(static_cast<int>(m_part) + 1);
        switch (m_part) {
            case HeaderPart::Method:
            case HeaderPart::Flags:
            case HeaderPart::Done:
                return;
            case HeaderPart::Fixed:
                m_remaining = kTimeXflOsSize;
                return;
            case HeaderPart::ExtraLength:
                if (m_flags & kFlagExtra) {
                    m_extraLength = 0;
                    m_extraLengthBytes = 0;
                    return;
                }
                break;
            case HeaderPart::Extra:
                // An empty extra field is passed over here, so the header completes on its own
                // last byte rather than waiting for another one.
                if ((m_flags & kFlagExtra) && m_extraLength > 0) {
                    m_remaining = m_extraLength;
                    return;
                }
                break;
            case HeaderPart::Name:
                if (m_flags & kFlagName)
                    return;
                break;
            case HeaderPart::Comment:
                if (m_flags & kFlagComment)
                    return;
                break;
            case HeaderPart::HeaderCrc:
                if (m_flags & kFlagHeaderCrc) {
                    m_remaining = kHeaderCrcSize;
                    return;
                }
                break;
        }
    }
}

// Returns the bytes consumed, stopping at the end of the header or of the input; m_part and the
// counters carry a split header over to the next call.
std::size_t GzipStreamDecoder::FeedHeader(std::string_view input) {
    std::size_t used = 0;
    while (m_part != HeaderPart::Done && used < input.size()) {
        const unsigned char c = static_cast<unsigned char>(input[used]);
        switch (m_part) {
            case HeaderPart::Method:
                ++used;
                if (c != kMethodDeflate)
                    Fail(m_firstMember);
                AdvanceHeaderPart();
                break;
            case HeaderPart::Flags:
                ++used;
                m_flags = c;
                if (m_flags & kFlagsReserved)
                    Fail(m_firstMember);
                AdvanceHeaderPart();
                break;
            case HeaderPart::Fixed:
            case HeaderPart::Extra:
            case HeaderPart::HeaderCrc: {
                const std::size_t take = std::min(m_remaining, input.size() - used);
                used += take;
                m_remaining -= take;
                if (m_remaining == 0)
                    AdvanceHeaderPart();
                break;
            }
            case HeaderPart::ExtraLength:
                ++used;
                // The low byte comes first: 0x34 then 0x12 gives 0x1234, or 4660 bytes to skip.
                // The OR relies on AdvanceHeaderPart having zeroed the value.
                m_extraLength |= static_cast<std::uint32_t>(c) << (8 * m_extraLengthBytes);
                if (++m_extraLengthBytes == 2)
                    AdvanceHeaderPart();
                break;
            case HeaderPart::Name:
            case HeaderPart::Comment:
                ++used;
                if (c == 0)
                    AdvanceHeaderPart();
                break;
            case HeaderPart::Done:
                break;
        }
    }
    if (m_part == HeaderPart::Done) {
        m_state = State::Deflate;
        // From here on a failure, even in a later member's header, is reported as a data error.
        m_firstMember = false;
    }
    return used;
}

std::size_t GzipStreamDecoder::FeedDeflate(std::string_view input) {
    if (!m_inflateOpen)
        Fail(false);
    m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    m_stream.avail_in = static_cast<uInt>(input.size());
    for (;;) {
        m_stream.next_out = reinterpret_cast<Bytef*>(m_out.data());
        m_stream.avail_out = static_cast<uInt>(m_out.size());
        const int status = inflate(&m_stream, Z_NO_FLUSH);
        const std::size_t produced = m_out.size() - m_stream.avail_out;
        m_crc =
            crc32(m_crc, reinterpret_cast<const Bytef*>(m_out.data()), static_cast<uInt>(produced));
        m_memberLength += produced;
        // Output is passed on before the status is examined, so bytes decoded ahead of a corrupt
        // spot still reach the sink.
        Emit(std::string_view(m_out.data(), produced));
        if (status == Z_STREAM_END) {
            m_state = State::Trailer;
            m_trailerSize = 0;
            break;
        }
        if (status == Z_BUF_ERROR)
            break;  // needs more input
        if (status != Z_OK)
            Fail(false);  // corrupt deflate data
        // A full output chunk may mean inflate holds more, so the loop runs again even with no
        // input left; if nothing was pending, that call ends in Z_BUF_ERROR above.
        if (m_stream.avail_in == 0 && m_stream.avail_out != 0)
            break;
    }
    // Input beyond the end of the deflate data is left for Feed: if it ends 60 bytes into a piece
    // of 100, 60 is returned and the other 40 go to the trailer step.
    return input.size() - m_stream.avail_in;
}

std::size_t GzipStreamDecoder::FeedTrailer(std::string_view input) {
    // The trailer may arrive split, say 3 bytes and then 5, so it is gathered in m_trailer before
    // being checked.
    const std::size_t take = std::min(kTrailerSize - m_trailerSize, input.size());
    std::copy(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(take),
              m_trailer + m_trailerSize);
    m_trailerSize += take;
    if (m_trailerSize == kTrailerSize) {
        // The stored length is the size modulo 2^32, hence the cast: a 5 GiB member is recorded as
        // 1073741824.
        if (LittleEndian32(m_trailer) != static_cast<std::uint32_t>(m_crc) ||
            LittleEndian32(m_trailer + 4) != static_cast<std::uint32_t>(m_memberLength)) {
            Fail(false);
        }
        // Inflate, checksum and length all start afresh, since each member is checked on its own.
        inflateReset(&m_stream);
        m_crc = crc32(0L, Z_NULL, 0);
        m_memberLength = 0;
        m_state = State::AfterMember;
    }
    return take;
}

void GzipStreamDecoder::Feed(std::string_view input) {
    while (!input.empty()) {
        std::size_t used = 0;
        switch (m_state) {
            case State::Failed:
                Fail(false);
            case State::Start:
            case State::AfterMember:
                if (static_cast<unsigned char>(input[0]) == kId1) {
                    m_state = State::MaybeMember;
                    used = 1;
                } else {
                    // Nothing is consumed here, so the next turn of the loop copies this same byte
                    // as plain data.
                    m_state = State::Plain;
                }
                break;
            case State::MaybeMember:
                if (static_cast<unsigned char>(input[0]) == kId2) {
                    used = 1;
                    BeginHeader();
                } else {
                    // Not a member after all: the 0x1F is data, and so is everything after it.
                    m_state = State::Plain;
                    Emit(std::string_view("\x1F", 1));
                }
                break;
            case State::Header:
                used = FeedHeader(input);
                break;
            case State::Deflate:
                used = FeedDeflate(input);
                break;
            case State::Trailer:
                used = FeedTrailer(input);
                break;
            case State::Plain:
                Emit(input);
                used = input.size();
                break;
        }
        input.remove_prefix(used);
    }
}

void GzipStreamDecoder::Finish() {
    switch (m_state) {
        case State::Start:
        case State::AfterMember:
        case State::Plain:
            return;
        case State::MaybeMember:
            // A lone 0x1F at the end is handed to inflate, which rejects it.
            Fail(false);
        case State::Header:
            Fail(m_firstMember);
        case State::Deflate:
        case State::Trailer:
        case State::Failed:
            Fail(false);
    }
}

}  // namespace orvane::update
