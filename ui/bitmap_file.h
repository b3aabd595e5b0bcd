#pragma once

// What every view checks before it decodes a skin bitmap: the file is read whole (within a
// bound) and its headers are checked against its length, so that a file cut short is reported
// instead of being drawn with rows made up.

#include <cstdint>
#include <string>
#include <string_view>

namespace orvane::ui {

// Larger than any skin bitmap; a file beyond this is refused before it is read.
inline constexpr std::int64_t kMaxBitmapFileSize = 64 * 1024 * 1024;
// Wider or higher than any skin bitmap; a header claiming more is refused before any pixel
// memory is taken.
inline constexpr std::int64_t kMaxBitmapSide = 16384;

// The facts of a checked BMP header.
struct BitmapHeader {
    std::uint32_t infoSize = 0;  // 12 (core header) or 40 and more
    std::int64_t width = 0;      // > 0
    std::int64_t height = 0;     // > 0 (a top-down bitmap has topDown set)
    bool topDown = false;
    std::uint32_t bits = 0;         // bits per pixel
    std::uint32_t compression = 0;  // 0 RGB, 1 RLE8, 2 RLE4, 3 bit fields
    std::uint32_t pixelOffset = 0;  // where the pixel data starts in the file
};

// Checks the bytes of a BMP file. Throws orvane::Error with the text the user sees ("Bitmap
// image is not valid: <name> (<why>)") when they hold no complete bitmap of a supported kind.
BitmapHeader CheckBitmapComplete(std::string_view bytes, std::string_view name);

// Reads a whole bitmap file. Throws orvane::Error "Cannot open file \"<path>\"." when it
// cannot be opened, "Read error on ..." when reading fails, and the not-valid text for a file
// larger than kMaxBitmapFileSize.
std::string ReadBitmapFile(const std::string& nativePath);

}  // namespace orvane::ui
