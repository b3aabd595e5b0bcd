/*
 * Gzip members are put together by hand around zlib's raw deflate output, so that header and
 * trailer fields can be given values that don't match the data. GzipMember joins the header, the
 * deflate data and an eight-byte trailer. ZlibGzip lets zlib write the framing instead; both
 * routes share one compression helper. The functions keep no state between calls.
 */
#include "tests/support/gzip_writer.h"

#include <zlib.h>

#include <random>
#include <stdexcept>

namespace orvane::test {
namespace {

// Appends the low `bytes` bytes, lowest first: 0x5F5E1000 in 4 bytes becomes 00 10 5E 5F. `bytes`
// must not exceed 4, as shifting a 32-bit value further is undefined.
void PutLittle(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// `windowBits` chooses the framing as well as the window size: negative for raw deflate, 16 added
// for gzip.
std::string Deflate(std::string_view data, int level, int windowBits) {
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    // The single Z_FINISH call below needs room for the whole output. deflateBound depends on the
    // stream's settings, so it comes after deflateInit2.
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    // Released before the status check, so the throw doesn't leak zlib's state.
    deflateEnd(&stream);
    if (status != Z_STREAM_END) {
        throw std::runtime_error("deflate did not finish");
    }
    return out;
}

}  // namespace

std::string RawDeflate(std::string_view data, int level) {
    return Deflate(data, level, -15);
}

std::string ZlibGzip(std::string_view data, int level) {
    return Deflate(data, level, 15 + 16);
}

std::string GzipHeader(const GzipMemberOptions& options) {
    std::string header;
    header += '\x1F';
    header += '\x8B';
    header += static_cast<char>(options.method);
    header += static_cast<char>(options.flags);
    PutLittle(header, 0x5F5E1000, 4);  // MTIME
    header += '\0';                    // XFL
    header += '\x0B';                  // OS: NTFS
    // The optional fields must follow in this order, because readers find each one only by parsing
    // those before it.
    if (options.flags & kGzipExtra) {
        // An `xlen` override changes only the stated length; all of `extra` is still written.
        PutLittle(header, options.xlen.value_or(static_cast<std::uint16_t>(options.extra.size())),
                  2);
        header += options.extra;
    }
    if (options.flags & kGzipName) {
        header += options.name;
        header += '\0';
    }
    if (options.flags & kGzipComment) {
        header += options.comment;
        header += '\0';
    }
    if (options.flags & kGzipHeaderCrc) {
        // The header checksum is the low 16 bits of the CRC-32 of every header byte before it, so
        // this field has to come last.
        const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(header.data()),
                                static_cast<uInt>(header.size()));
        PutLittle(header, static_cast<std::uint32_t>(crc), 2);
    }
    return header;
}

std::string GzipMember(std::string_view data, const GzipMemberOptions& options) {
    std::string member = GzipHeader(options);
    member += RawDeflate(data, options.level);
    const uLong crc =
        crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
    // The trailer describes the uncompressed data: its CRC-32, then its size modulo 2^32.
    PutLittle(member, options.crc.value_or(static_cast<std::uint32_t>(crc)), 4);
    PutLittle(member, options.isize.value_or(static_cast<std::uint32_t>(data.size())), 4);
    return member;
}

// The same size and seed give the same bytes everywhere, since the standard fixes mt19937's output
// and plain remainders are used instead of library distributions. With one seed, a shorter result
// is a prefix of a longer one.
std::string GameLikeBytes(std::size_t size, std::uint32_t seed) {
    static constexpr std::string_view kWords[] = {
        "sword ", "shield ", "potion ", "dragon ", "\r\n", "level=", "0x00ff ", "quest ", "npc_",
    };
    std::mt19937 random(seed);
    std::string out;
    out.reserve(size);
    while (out.size() < size) {
        // Runs are 256 to 4351 bytes long; a text run may go over by part of a word.
        const std::size_t run = 256 + random() % 4096;
        switch (random() % 3) {
            case 0: {  // text-like: compresses well
                const std::size_t end = out.size() + run;
                while (out.size() < end) {
                    out += kWords[random() % std::size(kWords)];
                }
                break;
            }
            case 1:  // zero-filled tables
                out.append(run, '\0');
                break;
            default:  // already compressed pictures and sounds: incompressible
                for (std::size_t i = 0; i < run; ++i) {
                    out += static_cast<char>(random() & 0xFF);
                }
                break;
        }
    }
    // Cuts the last run to the exact size asked for.
    out.resize(size);
    return out;
}

}  // namespace orvane::test
