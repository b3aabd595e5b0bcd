#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::ui {

// One rectangle of a window outline, in window pixels; right and bottom are exclusive.
struct RegionRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    bool operator==(const RegionRect&) const = default;
};

// The bytes of the stored "Mask2" property: a little-endian 32-bit count N followed by N bytes
// of region data in the layout of the Windows GDI region block (32-byte header: header size,
// type 1 = rectangles, rectangle count, size of the rectangle list, bounding rectangle; then
// 16 bytes per rectangle). A count of 0 means no region and nothing follows.
namespace mask2 {
inline constexpr std::size_t kCountSize = 4;
inline constexpr std::uint32_t kHeaderSize = 32;
inline constexpr std::uint32_t kTypeRectangles = 1;
inline constexpr std::size_t kRectSize = 16;
inline constexpr std::size_t kOffHeaderSize = 0;  // offsets inside the region block
inline constexpr std::size_t kOffType = 4;
inline constexpr std::size_t kOffCount = 8;
inline constexpr std::size_t kOffListSize = 12;
inline constexpr std::size_t kOffBounds = 16;
// More rectangles than any window outline needs; a block claiming more is refused.
inline constexpr std::uint32_t kMaxRects = 65536;
}  // namespace mask2

// A parsed "Mask2" property.
struct RegionData {
    bool present = false;           // false: the stored count was 0
    std::string raw;                // the region block (the N bytes after the count)
    std::vector<RegionRect> rects;  // in stored order
    RegionRect bounds;              // the block's bounding rectangle
};

// Reads a "Mask2" property from the start of `bytes`. Every bound is checked: on bytes that do
// not hold a well-formed block, returns false and puts a precise reason into `error`. On
// success `consumed` is the property's length (4 + N).
bool ReadMask2(std::string_view bytes, RegionData& out, std::string& error,
               std::size_t* consumed = nullptr);

// The region block for a list of rectangles (header with the rectangles' bounding box).
std::string MakeRegionBlock(const std::vector<RegionRect>& rects);

// The property for a region block: its length as 32 bits, then the block; four zero bytes
// for an empty block.
std::string WriteMask2(std::string_view regionBlock);

}  // namespace orvane::ui
