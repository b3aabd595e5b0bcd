/*
 * Reads a BMP file into memory and checks its headers against the byte count before anything is
 * decoded. ReadBitmapFile returns raw, unchecked bytes; CheckBitmapComplete turns such bytes into
 * a BitmapHeader or throws. The order of its checks matters, because the earlier ones make later
 * reads and arithmetic valid.
 */
#include "ui/bitmap_file.h"

#include <limits>

#include "platform/error.h"
#include "platform/file.h"

namespace orvane::ui {
namespace {

// Layout of the BMP file and info headers.
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kOffPixelOffset = 10;
constexpr std::size_t kOffInfoSize = 14;
constexpr std::size_t kOffCoreWidth = 18;  // BITMAPCOREHEADER (12 bytes): 16-bit fields
constexpr std::size_t kOffCoreHeight = 20;
constexpr std::size_t kOffCoreBits = 24;
constexpr std::size_t kOffWidth = 18;  // BITMAPINFOHEADER and later: 32-bit fields
constexpr std::size_t kOffHeight = 22;
constexpr std::size_t kOffBits = 28;
constexpr std::size_t kOffCompression = 30;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kMinInfoHeaderSize = 40;
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;
constexpr std::uint32_t kBiBitfields = 3;

// Little-endian read without a range check: the caller must know that the bytes exist. The cast to
// unsigned char stops a byte such as 0x80 from sign-extending into the upper bits. Bytes 34 12
// give 0x1234.
std::uint32_t U16(std::string_view b, std::size_t o) {
    return static_cast<unsigned char>(b[o]) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[o + 1])) << 8;
}
std::uint32_t U32(std::string_view b, std::size_t o) {
    return U16(b, o) | U16(b, o + 2) << 16;
}

[[noreturn]] void Invalid(std::string_view name, const std::string& why) {
    throw Error("Bitmap image is not valid: " + std::string(name) + " (" + why + ")");
}

}  // namespace

BitmapHeader CheckBitmapComplete(std::string_view bytes, std::string_view name) {
    if (bytes.size() > static_cast<std::size_t>(kMaxBitmapFileSize))
        Invalid(name, "file too large");
    // The extra 4 bytes cover the info header size at offsets 14 to 17, which is read next.
    if (bytes.size() < kFileHeaderSize + 4 || bytes[0] != 'B' || bytes[1] != 'M')
        Invalid(name, "no BMP header");
    BitmapHeader h;
    h.infoSize = U32(bytes, kOffInfoSize);
    if (h.infoSize != kCoreHeaderSize && h.infoSize < kMinInfoHeaderSize)
        Invalid(name, "unknown info header size " + std::to_string(h.infoSize));
    // A core header needs 14 + 12 = 26 bytes, which covers its depth field at 24; a 40-byte header
    // needs 54, which covers the compression at 30.
    if (bytes.size() < kFileHeaderSize + h.infoSize)
        Invalid(name, "truncated header");
    if (h.infoSize == kCoreHeaderSize) {
        h.width = U16(bytes, kOffCoreWidth);
        h.height = U16(bytes, kOffCoreHeight);
        h.bits = U16(bytes, kOffCoreBits);
    } else {
        h.width = static_cast<std::int32_t>(U32(bytes, kOffWidth));
        h.height = static_cast<std::int32_t>(U32(bytes, kOffHeight));
        h.bits = U16(bytes, kOffBits);
        h.compression = U32(bytes, kOffCompression);
    }
    // A negative height marks rows stored top to bottom. The field is 64 bits wide, so negating
    // even the lowest 32-bit value cannot overflow.
    if (h.height < 0) {
        h.height = -h.height;
        h.topDown = true;
    }
    if (h.width <= 0 || h.height == 0)
        Invalid(name, "empty size");
    if (h.width > kMaxBitmapSide || h.height > kMaxBitmapSide)
        Invalid(name, "too large");
    h.pixelOffset = U32(bytes, kOffPixelOffset);
    if (h.pixelOffset > bytes.size() || h.pixelOffset < kFileHeaderSize + h.infoSize)
        Invalid(name, "pixel data past the end of the file");
    if (h.compression == kBiRgb || h.compression == kBiBitfields) {
        if (h.bits != 1 && h.bits != 4 && h.bits != 8 && h.bits != 16 && h.bits != 24 &&
            h.bits != 32) {
            Invalid(name, "unsupported depth " + std::to_string(h.bits));
        }
        // Rows are padded to 4 bytes: width 5 at 24 bits is 120 bits, (120 + 31) / 32 = 4 words,
        // so 16 bytes.
        const std::int64_t stride = ((h.width * h.bits + 31) / 32) * 4;
        if (stride > std::numeric_limits<std::int64_t>::max() / h.height ||
            static_cast<std::int64_t>(bytes.size() - h.pixelOffset) < stride * h.height) {
            Invalid(name, "truncated pixel data");
        }
    } else if ((h.compression == kBiRle8 && h.bits == 8) ||
               (h.compression == kBiRle4 && h.bits == 4)) {
        // Run-length data varies in size with its content, so no expected length is computed for
        // it.
        if (h.topDown)
            Invalid(name, "a compressed bitmap cannot be top-down");
    } else {
        Invalid(name, "unsupported compression " + std::to_string(h.compression));
    }
    return h;
}

std::string ReadBitmapFile(const std::string& nativePath) {
    platform::File file;
    if (!file.Open(nativePath, platform::OpenMode::Read, platform::ShareMode::Read))
        throw Error("Cannot open file \"" + nativePath + "\".");
    const std::int64_t size = file.Size();
    if (size < 0)
        throw Error("Cannot open file \"" + nativePath + "\".");
    if (size > kMaxBitmapFileSize)
        Invalid(nativePath, "file too large");
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    // Read may return less than asked, so it is repeated until the buffer is full. An early end
    // leaves a string of the bytes really read, not one padded with zeros.
    while (done < bytes.size()) {
        const std::int64_t got = file.Read(bytes.data() + done, bytes.size() - done);
        if (got < 0)
            throw Error("Read error on \"" + nativePath + "\".");
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return bytes;
}

}  // namespace orvane::ui
