#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::test {

// Gzip header flag bits, for building members by hand.
inline constexpr std::uint8_t kGzipText = 0x01;
inline constexpr std::uint8_t kGzipHeaderCrc = 0x02;
inline constexpr std::uint8_t kGzipExtra = 0x04;
inline constexpr std::uint8_t kGzipName = 0x08;
inline constexpr std::uint8_t kGzipComment = 0x10;

// How GzipMember lays out one member. Method and flag bytes are written as given; the
// optional fields are written when their flag bit is set.
struct GzipMemberOptions {
    std::uint8_t method = 8;
    std::uint8_t flags = 0;
    std::string extra;                   // FEXTRA: XLEN is its size unless xlen is given
    std::optional<std::uint16_t> xlen;   // an XLEN that disagrees with the extra bytes
    std::string name;                    // FNAME, written with its terminating zero
    std::string comment;                 // FCOMMENT, written with its terminating zero
    std::optional<std::uint32_t> crc;    // trailer CRC-32 instead of the true one
    std::optional<std::uint32_t> isize;  // trailer ISIZE instead of the true one
    int level = 6;                       // deflate level, 0 for stored blocks
};

// Raw deflate data (no framing) of `data`.
std::string RawDeflate(std::string_view data, int level = 6);

// The header of a member alone, as GzipMember writes it.
std::string GzipHeader(const GzipMemberOptions& options = {});

// One complete gzip member of `data`.
std::string GzipMember(std::string_view data, const GzipMemberOptions& options = {});

// The same data gzipped by zlib's own gzip framing, to cross-check the hand-made members.
std::string ZlibGzip(std::string_view data, int level = 6);

// Reproducible bytes like game data: runs of text-like, zero and random bytes.
std::string GameLikeBytes(std::size_t size, std::uint32_t seed);

}  // namespace orvane::test
