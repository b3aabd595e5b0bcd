#include "ui/qt/skin.h"

#include <QFile>
#include <cstdint>
#include <limits>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/paths.h"

namespace orvane::ui {
namespace {

// Layout of the BMP file and info headers that the completeness check reads.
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
constexpr std::uint32_t kBiBitfields = 3;
// Larger than any skin bitmap; a file beyond this is refused before it is read.
constexpr std::int64_t kMaxBitmapFileSize = 64 * 1024 * 1024;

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

// Qt's decoder accepts some short files and fills the missing rows; a skin file cut short must
// be reported instead, so the headers are checked against the file's length first.
void CheckComplete(std::string_view bytes, std::string_view name) {
    if (bytes.size() < kFileHeaderSize + 4 || bytes[0] != 'B' || bytes[1] != 'M') {
        Invalid(name, "no BMP header");
    }
    const std::uint32_t infoSize = U32(bytes, kOffInfoSize);
    if (infoSize != kCoreHeaderSize && infoSize < kMinInfoHeaderSize) {
        Invalid(name, "unknown info header size " + std::to_string(infoSize));
    }
    if (bytes.size() < kFileHeaderSize + infoSize) {
        Invalid(name, "truncated header");
    }
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t bits = 0;
    std::uint32_t compression = kBiRgb;
    if (infoSize == kCoreHeaderSize) {
        width = U16(bytes, kOffCoreWidth);
        height = U16(bytes, kOffCoreHeight);
        bits = U16(bytes, kOffCoreBits);
    } else {
        width = static_cast<std::int32_t>(U32(bytes, kOffWidth));
        height = static_cast<std::int32_t>(U32(bytes, kOffHeight));
        bits = U16(bytes, kOffBits);
        compression = U32(bytes, kOffCompression);
    }
    if (height < 0)
        height = -height;  // top-down bitmap
    if (width <= 0 || height == 0) {
        Invalid(name, "empty size");
    }
    const std::uint32_t pixelOffset = U32(bytes, kOffPixelOffset);
    if (pixelOffset > bytes.size()) {
        Invalid(name, "pixel data past the end of the file");
    }
    if (compression == kBiRgb || compression == kBiBitfields) {
        if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
            Invalid(name, "unsupported depth " + std::to_string(bits));
        }
        const std::int64_t stride = ((width * bits + 31) / 32) * 4;
        if (stride > std::numeric_limits<std::int64_t>::max() / height ||
            static_cast<std::int64_t>(bytes.size() - pixelOffset) < stride * height) {
            Invalid(name, "truncated pixel data");
        }
    }
}

}  // namespace

QString PathToQString(const std::string& nativePath) {
    return QFile::decodeName(
        QByteArray(nativePath.data(), static_cast<qsizetype>(nativePath.size())));
}

QImage DecodeBitmap(std::string_view bytes, std::string_view name) {
    if (bytes.size() > static_cast<std::size_t>(kMaxBitmapFileSize))
        Invalid(name, "file too large");
    CheckComplete(bytes, name);
    QImage image;
    if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                            static_cast<int>(bytes.size()), "BMP") ||
        image.isNull()) {
        Invalid(name, "cannot be decoded");
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

QImage LoadBitmapFile(const std::string& nativePath) {
    platform::File file;
    if (!file.Open(nativePath, platform::OpenMode::Read, platform::ShareMode::Read)) {
        throw Error("Cannot open file \"" + nativePath + "\".");
    }
    const std::int64_t size = file.Size();
    if (size < 0) {
        throw Error("Cannot open file \"" + nativePath + "\".");
    }
    if (size > kMaxBitmapFileSize) {
        Invalid(nativePath, "file too large");
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::int64_t got = file.Read(bytes.data() + done, bytes.size() - done);
        if (got < 0) {
            throw Error("Read error on \"" + nativePath + "\".");
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return DecodeBitmap(bytes, nativePath);
}

QImage LoadSkinBitmap(const std::string& appDir, std::string_view relativeName) {
    return LoadBitmapFile(SkinFilePath(appDir, relativeName));
}

QImage WithKeyColourTransparent(const QImage& bitmap) {
    if (bitmap.isNull())
        return bitmap;
    QImage out = bitmap.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = out.pixel(0, out.height() - 1) | 0xFF000000u;
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            if ((line[x] | 0xFF000000u) == key)
                line[x] = 0;
        }
    }
    return out;
}

}  // namespace orvane::ui

#include <cstdlib>

#include "ui/skin_layout.h"

namespace orvane::ui {

QPoint CentredWindowPosition(QSize display) {
    return {(display.width() - layout::kWindowWidth) / 2,
            (display.height() - layout::kWindowHeight) / 3};
}

QImage BuiltinPicture(const char* resourcePath) {
    const auto bytes = StoredResource(resourcePath);
    if (!bytes)
        return QImage();
    return QImage::fromData(reinterpret_cast<const uchar*>(bytes->data()),
                            static_cast<int>(bytes->size()));
}

}  // namespace orvane::ui
