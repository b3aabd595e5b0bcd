#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvane::update {

// Input is consumed through a window of this size and decoded in chunks of this size.
inline constexpr std::size_t kGunzipWindowSize = 16384;
inline constexpr std::size_t kGunzipChunkSize = 16384;

// The texts GunzipBuffer raises, exactly as the player sees them.
inline constexpr std::string_view kGunzipFormatError = "error zip format";
inline constexpr std::string_view kGunzipDataError = "data error";

// Decodes gzip data held in memory: one or more members, their decoded bytes concatenated.
// Input that does not begin with 0x1F 0x8B is copied unchanged, and so are bytes after the
// last member that do not begin a further one. Raises orvane::Error with "error zip format"
// when the first header is invalid (method other than deflate, a reserved flag bit, or the
// input ending inside it) and "data error" for every later failure (corrupt deflate data, a
// CRC-32 or length mismatch, a bad header of a further member, input ending inside a member).
std::string GunzipBuffer(std::string_view input);

}  // namespace orvane::update
