#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include <zlib.h>

#include "update/digest.h"

namespace orvane::update {

// Writes one gzip member to a stream: a fixed header without time stamp, name or comment
// (so the same bytes in always give the same member out), raw deflate at the best
// compression, then CRC-32 and length. Both patcher decoders read it.
class GzipMemberWriter {
public:
    // Writes the header to `out`; every byte written to `out` also goes to `written` when
    // given (the digest of the member as served). Raises orvane::Error when zlib cannot be
    // set up.
    explicit GzipMemberWriter(std::ostream& out, Sha256* written = nullptr);
    ~GzipMemberWriter();
    GzipMemberWriter(const GzipMemberWriter&) = delete;
    GzipMemberWriter& operator=(const GzipMemberWriter&) = delete;

    // Compresses more bytes. Raises orvane::Error when the stream fails.
    void Write(const void* data, std::size_t size);
    void Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }
    // Ends the deflate data and writes the trailer. Raises orvane::Error when the stream
    // fails. Nothing may be written afterwards.
    void Finish();
    // Bytes written to the stream so far, header included.
    std::uint64_t BytesOut() const { return m_bytesOut; }

private:
    void Deflate(int flush);
    void Put(const void* bytes, std::size_t size);

    std::ostream& m_out;
    Sha256* m_written;
    z_stream m_stream{};
    std::uint32_t m_crc = 0;
    std::uint64_t m_bytesIn = 0;
    std::uint64_t m_bytesOut = 0;
    bool m_finished = false;
};

// The header GzipMemberWriter writes: ID1 ID2, method 8, no flags, time stamp 0, XFL 2 (best
// compression), OS 255 (unknown, whatever system wrote it).
inline constexpr unsigned char kPublishedGzipHeader[10] = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 2, 0xFF};

// One whole member of `data`, as GzipMemberWriter writes it.
std::string GzipDeterministic(std::string_view data);

}  // namespace orvane::update
