/*
 * Parses and builds the stored outline property, a length prefix around a region block of
 * little-endian integers. ReadMask2 checks sizes before it calls the byte helpers, because those
 * index without checks of their own. In the other direction MakeRegionBlock produces the block and
 * WriteMask2 adds the prefix, so WriteMask2 applied to the raw member of a successful read gives
 * back the property's bytes.
 */
#include "ui/region_data.h"

#include <algorithm>
#include <limits>

namespace orvane::ui {
namespace {

// The caller guarantees four bytes from offset on. Going through unsigned char stops a byte such
// as 0xF0 from being sign-extended over the higher bits; the hex bytes 20 00 00 00 give 32.
std::uint32_t ReadU32(std::string_view bytes, std::size_t offset) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + 3])) << 24;
}

// Keeps the bit pattern, so FF FF FF FF reads as -1 and negative coordinates survive.
std::int32_t ReadI32(std::string_view bytes, std::size_t offset) {
    return static_cast<std::int32_t>(ReadU32(bytes, offset));
}

void AppendU32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

RegionRect ReadRect(std::string_view bytes, std::size_t offset) {
    return {ReadI32(bytes, offset), ReadI32(bytes, offset + 4), ReadI32(bytes, offset + 8),
            ReadI32(bytes, offset + 12)};
}

void AppendRect(std::string& out, const RegionRect& r) {
    AppendU32(out, static_cast<std::uint32_t>(r.left));
    AppendU32(out, static_cast<std::uint32_t>(r.top));
    AppendU32(out, static_cast<std::uint32_t>(r.right));
    AppendU32(out, static_cast<std::uint32_t>(r.bottom));
}

}  // namespace

// Returns true both for a region and for a stored count of 0; out.present tells them apart. On
// failure out is empty and consumed is left untouched. A block with one rectangle has N = 32 + 16
// = 48 and consumes 52 bytes.
bool ReadMask2(std::string_view bytes, RegionData& out, std::string& error, std::size_t* consumed) {
    using namespace mask2;
    out = RegionData{};
    if (bytes.size() < kCountSize) {
        error = "Mask2: truncated before the byte count";
        return false;
    }
    const std::int32_t count = ReadI32(bytes, 0);
    if (count == 0) {
        if (consumed)
            *consumed = kCountSize;
        return true;
    }
    if (count < 0) {
        error = "Mask2: negative byte count " + std::to_string(count);
        return false;
    }
    const auto n = static_cast<std::size_t>(count);
    // The subtraction cannot wrap, since at least four bytes are known to be present, and it
    // avoids an overflow in 4 + n.
    if (n > bytes.size() - kCountSize) {
        error = "Mask2: byte count " + std::to_string(n) + " exceeds the " +
                std::to_string(bytes.size() - kCountSize) + " bytes present";
        return false;
    }
    const std::string_view block = bytes.substr(kCountSize, n);
    if (block.size() < kHeaderSize) {
        error = "Mask2: region block of " + std::to_string(n) + " bytes is shorter than its header";
        return false;
    }
    const std::uint32_t headerSize = ReadU32(block, kOffHeaderSize);
    if (headerSize != kHeaderSize) {
        error = "Mask2: header size " + std::to_string(headerSize) + ", expected 32";
        return false;
    }
    const std::uint32_t type = ReadU32(block, kOffType);
    if (type != kTypeRectangles) {
        error = "Mask2: region type " + std::to_string(type) + ", expected 1 (rectangles)";
        return false;
    }
    const std::uint32_t rectCount = ReadU32(block, kOffCount);
    // The count is bounded before the product is used: 65536 * 16 is 1048576, which fits easily.
    // Bytes after the last rectangle are accepted and stay in raw.
    if (rectCount > kMaxRects || rectCount * kRectSize > block.size() - kHeaderSize) {
        error = "Mask2: " + std::to_string(rectCount) + " rectangles do not fit in " +
                std::to_string(block.size() - kHeaderSize) + " bytes";
        return false;
    }
    out.bounds = ReadRect(block, kOffBounds);
    out.rects.reserve(rectCount);
    for (std::uint32_t i = 0; i < rectCount; ++i) {
        const RegionRect r = ReadRect(block, kHeaderSize + i * kRectSize);
        // Equal edges pass: an empty rectangle is accepted, an inverted one is not.
        if (r.right < r.left || r.bottom < r.top) {
            error = "Mask2: rectangle " + std::to_string(i + 1) + " has a negative size";
            // Bounds and earlier rectangles are already filled in, so they are dropped to keep a
            // failed read from leaving half a region.
            out = RegionData{};
            return false;
        }
        out.rects.push_back(r);
    }
    out.present = true;
    out.raw.assign(block);
    if (consumed)
        *consumed = kCountSize + n;
    return true;
}

std::string MakeRegionBlock(const std::vector<RegionRect>& rects) {
    using namespace mask2;
    RegionRect bounds;
    bool first = true;
    for (const RegionRect& r : rects) {
        // Empty rectangles do not widen the bounds but are still counted and written below. With
        // 10, 10, 20, 20 and 0, 0, 0, 50 the bounds stay 10, 10, 20, 20.
        if (r.left >= r.right || r.top >= r.bottom)
            continue;
        // The bounds start from the first rectangle that has an area, because a minimum taken with
        // the zero defaults would pull left and top to 0.
        if (first) {
            bounds = r;
            first = false;
        } else {
            bounds.left = std::min(bounds.left, r.left);
            bounds.top = std::min(bounds.top, r.top);
            bounds.right = std::max(bounds.right, r.right);
            bounds.bottom = std::max(bounds.bottom, r.bottom);
        }
    }
    std::string block;
    block.reserve(kHeaderSize + rects.size() * kRectSize);
    AppendU32(block, kHeaderSize);
    AppendU32(block, kTypeRectangles);
    // Two rectangles give a count of 2, a list size of 32 and a block of 64 bytes.
    AppendU32(block, static_cast<std::uint32_t>(rects.size()));
    AppendU32(block, static_cast<std::uint32_t>(rects.size() * kRectSize));
    AppendRect(block, bounds);
    for (const RegionRect& r : rects)
        AppendRect(block, r);
    return block;
}

std::string WriteMask2(std::string_view regionBlock) {
    std::string out;
    AppendU32(out, static_cast<std::uint32_t>(regionBlock.size()));
    out.append(regionBlock);
    return out;
}

}  // namespace orvane::ui
