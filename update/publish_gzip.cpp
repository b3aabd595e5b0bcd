/*
 * Streams input through zlib and wraps the raw deflate data in a gzip header and trailer built
 * here. Write and Finish both go through Deflate, which hands its output to Put, the one place
 * where bytes are written, hashed and counted. The constructor writes the header and Finish the
 * trailer, so a member is complete only after Finish; the destructor just frees the zlib state.
 */
#include "update/publish_gzip.h"

#include <algorithm>
#include <sstream>

#include "platform/error.h"

namespace orvane::update {
namespace {

constexpr int kRawDeflateWindowBits = -15;  // raw deflate: the header and trailer are ours
constexpr int kMemLevel = 9;
constexpr std::size_t kOutChunk = 64 * 1024;

}  // namespace

GzipMemberWriter::GzipMemberWriter(std::ostream& out, Sha256* written)
    : m_out(out), m_written(written) {
    if (deflateInit2(&m_stream, Z_BEST_COMPRESSION, Z_DEFLATED, kRawDeflateWindowBits, kMemLevel,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        throw Error("cannot start the gzip compressor");
    }
    m_crc = static_cast<std::uint32_t>(crc32(0L, Z_NULL, 0));
    // The stream is not tested here: a failed header write leaves the stream bad, and the first
    // Deflate call raises the error.
    Put(kPublishedGzipHeader, sizeof kPublishedGzipHeader);
}

void GzipMemberWriter::Put(const void* bytes, std::size_t size) {
    m_out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    if (m_written != nullptr) {
        m_written->Update(bytes, size);
    }
    m_bytesOut += size;
}

GzipMemberWriter::~GzipMemberWriter() {
    deflateEnd(&m_stream);
}

void GzipMemberWriter::Deflate(int flush) {
    unsigned char buffer[kOutChunk];
    int result = Z_OK;
    // A full buffer may mean that more output is waiting, so the loop goes on until zlib leaves
    // room; with Z_FINISH it also needs Z_STREAM_END.
    do {
        m_stream.next_out = buffer;
        m_stream.avail_out = sizeof buffer;
        result = deflate(&m_stream, flush);
        // Z_BUF_ERROR is no failure: it comes when the last round filled the buffer exactly and
        // nothing is left to do.
        if (result == Z_STREAM_ERROR) {
            throw Error("the gzip compressor failed");
        }
        Put(buffer, sizeof buffer - m_stream.avail_out);
        if (!m_out) {
            throw Error("cannot write the compressed file");
        }
    } while (m_stream.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
}

void GzipMemberWriter::Write(const void* data, std::size_t size) {
    if (m_finished) {
        throw Error("the gzip member is already finished");
    }
    auto* bytes = static_cast<const unsigned char*>(data);
    // zlib counts in unsigned int: feed large blocks in parts.
    while (size > 0) {
        const std::size_t part = std::min<std::size_t>(size, 1u << 30);
        m_crc = static_cast<std::uint32_t>(crc32(m_crc, bytes, static_cast<uInt>(part)));
        m_stream.next_in = const_cast<unsigned char*>(bytes);
        m_stream.avail_in = static_cast<uInt>(part);
        Deflate(Z_NO_FLUSH);
        m_bytesIn += part;
        bytes += part;
        size -= part;
    }
}

void GzipMemberWriter::Finish() {
    if (m_finished) {
        throw Error("the gzip member is already finished");
    }
    m_stream.next_in = nullptr;
    m_stream.avail_in = 0;
    Deflate(Z_FINISH);
    // An input of 5 GiB is recorded as 1 GiB. Both trailer numbers go out low byte first, as gzip
    // demands, whatever the host's byte order.
    const auto length = static_cast<std::uint32_t>(m_bytesIn);  // ISIZE is modulo 2^32
    const unsigned char trailer[8] = {
        static_cast<unsigned char>(m_crc),        static_cast<unsigned char>(m_crc >> 8),
        static_cast<unsigned char>(m_crc >> 16),  static_cast<unsigned char>(m_crc >> 24),
        static_cast<unsigned char>(length),       static_cast<unsigned char>(length >> 8),
        static_cast<unsigned char>(length >> 16), static_cast<unsigned char>(length >> 24)};
    Put(trailer, sizeof trailer);
    m_finished = true;
    if (!m_out) {
        throw Error("cannot write the compressed file");
    }
}

std::string GzipDeterministic(std::string_view data) {
    std::ostringstream out;
    GzipMemberWriter writer(out);
    writer.Write(data);
    writer.Finish();
    return std::move(out).str();
}

}  // namespace orvane::update
