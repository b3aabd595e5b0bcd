#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvane::update {

// Input is consumed through a window of this size and decoded in chunks of this size.
inline constexpr std::size_t kGunzipWindowSize = 16384;
inline constexpr std::size_t kGunzipChunkSize = 16384;

// The texts GunzipBuffer raises, exactly as the player sees them.
inline constexpr std::string_view kGunzipFormatError = "error zip format";
inline constexpr std::string_view kGunzipDataError = "data error";

// The most GunzipBuffer decodes unless told otherwise: 1 GiB, above every game file, below
// what a player's machine can hold twice. The program passes the setting [LIMITS] MAXFILEMB.
inline constexpr std::uint64_t kDefaultGunzipLimitBytes = std::uint64_t{1024} << 20;

// The text GunzipBuffer raises when the decoded bytes would pass `limitBytes`: "The file NAME
// is larger than N MiB when decoded, ..." with `name` the local name of the file being
// installed, or "The file is larger ..." when no name is given.
std::string GunzipLimitText(std::uint64_t limitBytes, std::string_view name = {});

// Decodes gzip data held in memory: one or more members, their decoded bytes concatenated.
// Input that does not begin with 0x1F 0x8B is copied unchanged, and so are bytes after the
// last member that do not begin a further one. Raises orvane::Error with "error zip format"
// when the first header is invalid (method other than deflate, a reserved flag bit, or the
// input ending inside it) and "data error" for every later failure (corrupt deflate data, a
// CRC-32 or length mismatch, a bad header of a further member, input ending inside a member).
// The result never grows past `limitBytes`: decoded data that would (a small member can
// decode to gigabytes) raises orvane::Error with GunzipLimitText(limitBytes, name) instead,
// and at most about 1.7 times the limit is held while it grows.
std::string GunzipBuffer(std::string_view input,
                         std::uint64_t limitBytes = kDefaultGunzipLimitBytes,
                         std::string_view name = {});

// As GunzipBuffer, raising `overLimitText` for data that decodes past `limitBytes`.
std::string GunzipBufferBounded(std::string_view input, std::uint64_t limitBytes,
                                const std::string& overLimitText);

}  // namespace orvane::update
