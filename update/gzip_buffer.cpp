#include "update/gzip_buffer.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "platform/error.h"
#include "update/entry_reason.h"

namespace orvane::update {
namespace {

// Gzip member header (all numbers little-endian).
constexpr unsigned char kId1 = 0x1F;
constexpr unsigned char kId2 = 0x8B;
constexpr int kMethodDeflate = 8;
constexpr int kFlagHeaderCrc = 0x02;  // two bytes of header CRC follow the comment
constexpr int kFlagExtra = 0x04;      // XLEN and XLEN bytes of extra field
constexpr int kFlagName = 0x08;       // zero-terminated original name
constexpr int kFlagComment = 0x10;    // zero-terminated comment
constexpr int kFlagsReserved = 0xE0;  // must be clear; 0x01 (text) is ignored
constexpr int kTimeXflOsSize = 6;     // MTIME (4), XFL (1), OS (1): skipped
constexpr int kHeaderCrcSize = 2;

// Raw deflate with a 32 KiB window: the gzip framing is read here, not by zlib.
constexpr int kRawDeflateWindowBits = -15;

// The answer of NextByte when the source is exhausted.
constexpr int kEndOfInput = -1;

// Room before the window for the at most two bytes the header step puts back, so a put-back
// never lands outside the buffer even when a refill came between the two bytes.
constexpr std::size_t kPutBackRoom = 2;

// Extra capacity when the output block grows.
constexpr std::size_t kGrowthSlack = 512;

enum class ReadResult {
    Running,
    StreamEnd,  // input ended right after a complete member
    DataError,
};

// A gzip stream reader over a memory buffer, on zlib's raw inflate and CRC-32.
class GzipMemoryReader {
public:
    explicit GzipMemoryReader(std::string_view source) : m_source(source) {
        m_stream.next_in = Window();
        m_stream.avail_in = 0;
        const int status = inflateInit2(&m_stream, kRawDeflateWindowBits);
        if (status == Z_MEM_ERROR) {
            throw std::bad_alloc();
        }
        if (status != Z_OK) {
            m_result = ReadResult::DataError;
            return;
        }
        m_inflateOpen = true;
        ReadHeader();
    }

    ~GzipMemoryReader() {
        if (m_inflateOpen) {
            inflateEnd(&m_stream);
        }
    }

    GzipMemoryReader(const GzipMemoryReader&) = delete;
    GzipMemoryReader& operator=(const GzipMemoryReader&) = delete;

    ReadResult Result() const { return m_result; }

    // Fills up to `count` bytes (at most a uInt's range) of `destination` with decoded
    // bytes. Answers -1 when the reader had already failed, 0 at the end, else the count
    // placed; a failure during this request leaves Result() at DataError.
    std::int64_t Read(unsigned char* destination, std::size_t count) {
        if (m_result == ReadResult::DataError) {
            return -1;
        }
        if (m_result == ReadResult::StreamEnd) {
            return 0;
        }
        m_stream.next_out = destination;
        m_stream.avail_out = static_cast<uInt>(count);
        unsigned char* crcStart = destination;

        while (m_stream.avail_out != 0) {
            if (m_plain) {
                return CopyPlain(count);
            }
            if (m_stream.avail_in == 0 && !m_endOfInput) {
                Refill();
            }
            const uInt inBefore = m_stream.avail_in;
            const uInt outBefore = m_stream.avail_out;
            const int status = inflate(&m_stream, Z_NO_FLUSH);
            m_totalIn += inBefore - m_stream.avail_in;
            m_totalOut += outBefore - m_stream.avail_out;
            m_memberLength += outBefore - m_stream.avail_out;

            if (status == Z_STREAM_END) {
                m_crc = crc32(m_crc, crcStart, static_cast<uInt>(m_stream.next_out - crcStart));
                crcStart = m_stream.next_out;
                FinishMember();
            } else if (status == Z_BUF_ERROR) {
                // No progress with room to write: the window is empty and the source is
                // exhausted before the deflate stream ended.
                m_result = ReadResult::DataError;
            } else if (status != Z_OK) {
                m_result = ReadResult::DataError;  // corrupt deflate data
            }
            // A byte put back at the end (a lone 0x1F after a member) still goes to inflate,
            // which rejects it, even when the member before it was empty.
            if (m_result != ReadResult::Running || (m_endOfInput && m_stream.avail_in == 0)) {
                break;
            }
        }
        m_crc = crc32(m_crc, crcStart, static_cast<uInt>(m_stream.next_out - crcStart));
        return static_cast<std::int64_t>(count - m_stream.avail_out);
    }

private:
    unsigned char* Window() { return m_window->data() + kPutBackRoom; }

    // Refills the empty window from the source; sets the end-of-input flag when none is left.
    bool Refill() {
        const std::size_t n = std::min(kGunzipWindowSize, m_source.size() - m_sourcePos);
        if (n == 0) {
            m_endOfInput = true;
            return false;
        }
        std::memcpy(Window(), m_source.data() + m_sourcePos, n);
        m_sourcePos += n;
        m_stream.next_in = Window();
        m_stream.avail_in = static_cast<uInt>(n);
        return true;
    }

    int NextByte() {
        if (m_endOfInput) {
            return kEndOfInput;
        }
        if (m_stream.avail_in == 0 && !Refill()) {
            return kEndOfInput;
        }
        --m_stream.avail_in;
        return *m_stream.next_in++;
    }

    // Puts a byte that NextByte handed out back in front of the window's read point.
    void PutBack(int byte) {
        --m_stream.next_in;
        *m_stream.next_in = static_cast<unsigned char>(byte);
        ++m_stream.avail_in;
    }

    // Four bytes, least significant first; false when the input ends first.
    bool ReadUInt32(std::uint32_t& value) {
        value = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const int c = NextByte();
            if (c == kEndOfInput) {
                return false;
            }
            value |= static_cast<std::uint32_t>(c) << shift;
        }
        return true;
    }

    void Skip(std::size_t count) {
        while (count-- != 0 && NextByte() != kEndOfInput) {
        }
    }

    void SkipZeroTerminated() {
        int c;
        do {
            c = NextByte();
        } while (c != 0 && c != kEndOfInput);
    }

    // Reads a member header at the read point, or finds plain data or the end there.
    void ReadHeader() {
        const int first = NextByte();
        if (first != kId1) {
            if (first != kEndOfInput) {
                PutBack(first);
                m_plain = true;
            }
            m_result = m_stream.avail_in == 0 ? ReadResult::StreamEnd : ReadResult::Running;
            return;
        }
        const int second = NextByte();
        if (second != kId2) {
            if (second != kEndOfInput) {
                PutBack(second);
            }
            PutBack(first);
            // A lone 0x1F at the end stays for inflate, which rejects it.
            m_plain = second != kEndOfInput;
            m_result = ReadResult::Running;
            return;
        }
        const int method = NextByte();
        const int flags = NextByte();
        if (method != kMethodDeflate || flags == kEndOfInput || (flags & kFlagsReserved) != 0) {
            m_result = ReadResult::DataError;
            return;
        }
        Skip(kTimeXflOsSize);
        if ((flags & kFlagExtra) != 0) {
            const int low = NextByte();
            const int high = NextByte();
            if (high != kEndOfInput) {
                Skip(static_cast<std::size_t>(low) | (static_cast<std::size_t>(high) << 8));
            }
        }
        if ((flags & kFlagName) != 0) {
            SkipZeroTerminated();
        }
        if ((flags & kFlagComment) != 0) {
            SkipZeroTerminated();
        }
        if ((flags & kFlagHeaderCrc) != 0) {
            Skip(kHeaderCrcSize);
        }
        m_result = m_endOfInput ? ReadResult::DataError : ReadResult::Running;
    }

    // After the end of a deflate stream: checks the trailer, then looks for what follows.
    void FinishMember() {
        std::uint32_t crc = 0;
        std::uint32_t isize = 0;
        if (!ReadUInt32(crc) || !ReadUInt32(isize) || crc != static_cast<std::uint32_t>(m_crc) ||
            isize != static_cast<std::uint32_t>(m_memberLength)) {
            m_result = ReadResult::DataError;
            return;
        }
        ReadHeader();
        if (m_result == ReadResult::Running) {
            // The running counts are ours, so the reset does not lose them.
            inflateReset(&m_stream);
            m_crc = crc32(0L, Z_NULL, 0);
            m_memberLength = 0;
        }
    }

    // Plain data: what the window still holds, then straight from the source.
    std::int64_t CopyPlain(std::size_t count) {
        const std::size_t fromWindow = std::min<std::size_t>(m_stream.avail_in, m_stream.avail_out);
        std::memcpy(m_stream.next_out, m_stream.next_in, fromWindow);
        m_stream.next_out += fromWindow;
        m_stream.next_in += fromWindow;
        m_stream.avail_out -= static_cast<uInt>(fromWindow);
        m_stream.avail_in -= static_cast<uInt>(fromWindow);
        const std::size_t fromSource =
            std::min<std::size_t>(m_stream.avail_out, m_source.size() - m_sourcePos);
        std::memcpy(m_stream.next_out, m_source.data() + m_sourcePos, fromSource);
        m_sourcePos += fromSource;
        m_stream.next_out += fromSource;
        m_stream.avail_out -= static_cast<uInt>(fromSource);
        const std::size_t placed = count - m_stream.avail_out;
        m_totalIn += fromWindow + fromSource;
        m_totalOut += fromWindow + fromSource;
        if (placed == 0) {
            m_endOfInput = true;
        }
        return static_cast<std::int64_t>(placed);
    }

    std::string_view m_source;
    std::size_t m_sourcePos = 0;
    std::unique_ptr<std::array<unsigned char, kPutBackRoom + kGunzipWindowSize>> m_window =
        std::make_unique<std::array<unsigned char, kPutBackRoom + kGunzipWindowSize>>();
    z_stream m_stream{};
    bool m_inflateOpen = false;
    ReadResult m_result = ReadResult::Running;
    bool m_endOfInput = false;
    bool m_plain = false;
    uLong m_crc = crc32(0L, Z_NULL, 0);
    std::uint64_t m_memberLength = 0;
    // Bytes consumed and produced over all members (zlib's own counts restart at each reset).
    std::uint64_t m_totalIn = 0;
    std::uint64_t m_totalOut = 0;
};

}  // namespace

std::string GunzipLimitText(std::uint64_t limitBytes, std::string_view name) {
    if (!name.empty()) {
        return EnglishReason(
            {Reason::PastMaxFile, {std::string(name), std::to_string(limitBytes >> 20)}});
    }
    return std::string("The file is larger than ") + std::to_string(limitBytes >> 20) +
           " MiB when decoded, the limit that [LIMITS] MAXFILEMB in FtpConfig.ini sets; raise "
           "it there to install the file";
}

std::string GunzipBuffer(std::string_view input, std::uint64_t limitBytes, std::string_view name) {
    return GunzipBufferBounded(input, limitBytes, GunzipLimitText(limitBytes, name));
}

std::string GunzipBufferBounded(std::string_view input, std::uint64_t limitBytes,
                                const std::string& overLimitText) {
    GzipMemoryReader reader(input);
    const std::size_t limit =
        static_cast<std::size_t>(std::min<std::uint64_t>(limitBytes, std::string().max_size()));
    std::string output;
    output.reserve(std::min(input.size(), limit));
    std::array<unsigned char, kGunzipChunkSize> chunk;
    for (;;) {
        const std::int64_t n = reader.Read(chunk.data(), chunk.size());
        if (n == -1) {
            throw Error(std::string(kGunzipFormatError));
        }
        if (reader.Result() == ReadResult::DataError) {
            throw Error(std::string(kGunzipDataError));
        }
        if (n == 0) {
            break;
        }
        if (static_cast<std::size_t>(n) > limit - output.size()) {
            throw Error(overLimitText);
        }
        const std::size_t needed = output.size() + static_cast<std::size_t>(n);
        if (needed > output.capacity()) {
            // Grow by at least half: growing by one chunk at a time would copy the whole
            // output again for every chunk, quadratic in the size of the file. Never past
            // the limit, though.
            output.reserve(std::min(
                limit, std::max(needed + kGrowthSlack, output.capacity() + output.capacity() / 2)));
        }
        output.append(reinterpret_cast<const char*>(chunk.data()), static_cast<std::size_t>(n));
    }
    // Trimming a std::string is a copy that briefly needs both blocks; it pays only when
    // most of the block is unused (the geometric growth leaves at most a third).
    if (output.capacity() - output.size() > output.size()) {
        output.shrink_to_fit();
    }
    return output;
}

}  // namespace orvane::update
