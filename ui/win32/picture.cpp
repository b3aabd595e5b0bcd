/*
 * Turns BMP files and built-in images into arrays of 32-bit premultiplied pixels, blends such
 * pictures onto a pixel buffer and writes them out as PNG. A skin bitmap is read, checked and then
 * drawn by GDI into a DIB section whose bits are copied out; a built-in picture goes from its
 * stored bytes through a memory stream to GDI+. The two ways fail differently: a bad bitmap throws
 * an Error, while StoredPicture returns a null Picture, which DrawPicture skips and SavePng
 * refuses.
 */
#include "ui/win32/picture.h"

#include <windows.h>
// GDI+ after windows.h; its headers want min and max.
#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>
#include <shlwapi.h>

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/error.h"
#include "ui/bitmap_file.h"
#include "ui/skin_files.h"
#include "ui/stored_resources.h"

namespace orvane::ui::win32 {
namespace {

constexpr std::size_t kFileHeaderSize = 14;

[[noreturn]] void Invalid(std::string_view name, const char* why) {
    throw Error("Bitmap image is not valid: " + std::string(name) + " (" + why + ")");
}

}  // namespace

BITMAPINFO TopDownDibInfo(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height puts the top row first in memory; a positive one would turn the rows
    // upside down.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

namespace {

// A BITMAPINFO with room for any colour table, built from the file's header bytes so that
// GDI never reads past what the file holds.
struct InfoBuffer {
    // The table must follow the header without a gap, as in BITMAPINFO, because GDI is handed this
    // struct under that type.
    BITMAPINFOHEADER header;
    RGBQUAD colours[256 + 3];  // bit-field masks or up to 256 colours
};

}  // namespace

Picture DecodeBitmap(std::string_view bytes, std::string_view name) {
    const BitmapHeader h = CheckBitmapComplete(bytes, name);
    auto info = std::make_unique<InfoBuffer>();
    std::memset(info.get(), 0, sizeof(InfoBuffer));
    const std::size_t tableStart = kFileHeaderSize + h.infoSize;
    const std::size_t tableBytes = h.pixelOffset - tableStart;
    if (h.infoSize == 12) {
        // The old core header: 3-byte colour entries.
        info->header.biSize = sizeof(BITMAPINFOHEADER);
        info->header.biWidth = static_cast<LONG>(h.width);
        info->header.biHeight = static_cast<LONG>(h.height);
        info->header.biPlanes = 1;
        info->header.biBitCount = static_cast<WORD>(h.bits);
        info->header.biCompression = BI_RGB;
        // Capped at 256 so that colours cannot be overrun: 48 table bytes give 16 entries.
        const std::size_t count = std::min<std::size_t>(tableBytes / 3, 256);
        for (std::size_t i = 0; i < count; ++i) {
            const auto* p =
                reinterpret_cast<const unsigned char*>(bytes.data() + tableStart + i * 3);
            info->colours[i] = RGBQUAD{p[0], p[1], p[2], 0};
        }
    } else {
        std::memcpy(&info->header, bytes.data() + kFileHeaderSize, sizeof(BITMAPINFOHEADER));
        // Only the first 40 bytes of a larger header are kept, so the size says 40; with the
        // file's own size GDI would look for the table too far on.
        info->header.biSize = sizeof(BITMAPINFOHEADER);
        info->header.biHeight = static_cast<LONG>(h.topDown ? -h.height : h.height);
        // Masks of a V4/V5 header sit inside it, right after the 40 bytes; those of a plain
        // header after it. Either way they come first in the table copied here.
        const std::size_t from = kFileHeaderSize + sizeof(BITMAPINFOHEADER);
        const std::size_t available = h.pixelOffset > from ? h.pixelOffset - from : 0;
        std::memcpy(info->colours, bytes.data() + from, std::min(available, sizeof(info->colours)));
        // A count above what the depth can index becomes 0, which means the full table: 16 entries
        // at 4 bits.
        if (h.bits <= 8 && info->header.biClrUsed > (1u << h.bits))
            info->header.biClrUsed = 0;
        if (h.infoSize > sizeof(BITMAPINFOHEADER) && h.compression == BI_BITFIELDS) {
            // The masks are part of the larger header, not a table after it.
        } else if (h.infoSize > sizeof(BITMAPINFOHEADER)) {
            // A V4/V5 header: its colour table follows the whole header.
            std::memset(info->colours, 0, sizeof(info->colours));
            std::memcpy(info->colours, bytes.data() + tableStart,
                        std::min(tableBytes, sizeof(info->colours)));
        }
        // The length of run-length data does not follow from width and height, so GDI must be told
        // it.
        if (h.compression == BI_RLE8 || h.compression == BI_RLE4)
            info->header.biSizeImage = static_cast<DWORD>(bytes.size() - h.pixelOffset);
        else
            info->header.biSizeImage = 0;
    }

    Picture out;
    out.width = static_cast<int>(h.width);
    out.height = static_cast<int>(h.height);
    BITMAPINFO target = TopDownDibInfo(out.width, out.height);
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP dib = CreateDIBSection(dc, &target, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dc || !dib || !bits) {
        if (dib)
            DeleteObject(dib);
        if (dc)
            DeleteDC(dc);
        Invalid(name, "out of memory");
    }
    HGDIOBJ old = SelectObject(dc, dib);
    // Source and target have the same size, so this only converts the depth to 32 bits.
    const int lines = StretchDIBits(
        dc, 0, 0, out.width, out.height, 0, 0, out.width, out.height, bytes.data() + h.pixelOffset,
        reinterpret_cast<const BITMAPINFO*>(info.get()), DIB_RGB_COLORS, SRCCOPY);
    // GDI may queue drawing calls, so the queue is flushed before the bits are read directly.
    GdiFlush();
    if (lines > 0) {
        const auto* src = static_cast<const std::uint32_t*>(bits);
        // Copied out now, because deleting the section frees its bits. A BMP drawn this way brings
        // no usable alpha, so each pixel is then made opaque.
        out.pixels.assign(src, src + static_cast<std::size_t>(out.width) * out.height);
        for (std::uint32_t& p : out.pixels)
            p |= 0xFF000000u;
    }
    SelectObject(dc, old);
    DeleteObject(dib);
    DeleteDC(dc);
    // Thrown only after the GDI objects are released, as nothing else would free them.
    if (lines <= 0)
        Invalid(name, "cannot be decoded");
    return out;
}

Picture LoadBitmapFile(const std::string& nativePath) {
    return DecodeBitmap(ReadBitmapFile(nativePath), nativePath);
}

Picture LoadSkinBitmap(const std::string& appDir, std::string_view relativeName) {
    return LoadBitmapFile(SkinFilePath(appDir, relativeName));
}

Picture StoredPicture(std::string_view resourcePath) {
    const auto bytes = StoredResource(resourcePath);
    if (!bytes)
        return {};
    // GDI+ is started once, on the first call that finds its resource. A failed start is
    // remembered as 0, so later calls also return a null picture.
    static ULONG_PTR token = [] {
        ULONG_PTR t = 0;
        Gdiplus::GdiplusStartupInput input;
        if (Gdiplus::GdiplusStartup(&t, &input, nullptr) != Gdiplus::Ok)
            return ULONG_PTR{0};
        return t;
    }();
    if (!token)
        return {};
    IStream* stream = SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes->data()),
                                        static_cast<UINT>(bytes->size()));
    if (!stream)
        return {};
    Picture out;
    {
        Gdiplus::Bitmap bitmap(stream);
        if (bitmap.GetLastStatus() == Gdiplus::Ok && bitmap.GetWidth() > 0 &&
            bitmap.GetHeight() > 0) {
            Gdiplus::Rect rect(0, 0, static_cast<INT>(bitmap.GetWidth()),
                               static_cast<INT>(bitmap.GetHeight()));
            Gdiplus::BitmapData data{};
            // This format has GDI+ premultiply the colours, as DrawPicture expects.
            if (bitmap.LockBits(&rect, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &data) ==
                Gdiplus::Ok) {
                out.width = rect.Width;
                out.height = rect.Height;
                out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
                for (int y = 0; y < out.height; ++y) {
                    // Goes row by row, since Stride may be larger than width * 4.
                    std::memcpy(&out.pixels[static_cast<std::size_t>(y) * out.width],
                                static_cast<const unsigned char*>(data.Scan0) + y * data.Stride,
                                static_cast<std::size_t>(out.width) * 4);
                }
                bitmap.UnlockBits(&data);
            }
        }
    }
    stream->Release();
    return out;
}

Picture WithKeyColourTransparent(const Picture& picture) {
    if (picture.IsNull())
        return picture;
    Picture out = picture;
    // Alpha is forced on both sides, so only the colour counts: with a key of 0xFFFF00FF a pixel
    // 0x00FF00FF matches too. A match becomes 0 as a whole, since a premultiplied pixel without
    // alpha must have no colour left.
    const std::uint32_t key = picture.At(0, picture.height - 1) | 0xFF000000u;
    for (std::uint32_t& p : out.pixels) {
        if ((p | 0xFF000000u) == key)
            p = 0;
    }
    return out;
}

void DrawPicture(std::uint32_t* target, int width, int height, const Picture& picture, int x, int y,
                 int clipWidth, int clipHeight) {
    if (picture.IsNull())
        return;
    // Clips once, so the loops need no checks; no overlap leaves them empty. At x -10, a picture
    // and clip box 30 wide fill target columns 0 to 19 from picture columns 10 to 29.
    const int x0 = std::max(0, x);
    const int y0 = std::max(0, y);
    const int x1 = std::min({width, x + clipWidth, x + picture.width});
    const int y1 = std::min({height, y + clipHeight, y + picture.height});
    for (int ty = y0; ty < y1; ++ty) {
        std::uint32_t* row = target + static_cast<std::size_t>(ty) * width;
        for (int tx = x0; tx < x1; ++tx) {
            const std::uint32_t s = picture.At(tx - x, ty - y);
            const std::uint32_t a = s >> 24;
            if (a == 0xFF) {
                row[tx] = s;
            } else if (a != 0) {
                const std::uint32_t d = row[tx];
                const std::uint32_t inv = 255 - a;
                std::uint32_t o = 0xFF000000u;
                for (int shift = 0; shift < 24; shift += 8) {
                    // The source is already multiplied by its alpha, so only the target is scaled:
                    // alpha 128, source 100 and target 200 give 100 + 200 * 127 / 255 = 199. The
                    // cap keeps a colour above its alpha from spilling into the next channel.
                    const std::uint32_t c =
                        ((s >> shift) & 0xFF) + (((d >> shift) & 0xFF) * inv) / 255;
                    o |= std::min<std::uint32_t>(c, 255) << shift;
                }
                row[tx] = o;
            }
        }
    }
}

namespace {

// Appends one chunk: length, type, data and checksum, numbers with the high byte first. The length
// counts the data alone, while the checksum covers type and data, so start is taken after the
// length.
void PngChunk(std::string& out, const char* type, const std::string& data) {
    const auto be32 = [&out](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out += static_cast<char>((v >> shift) & 0xFF);
    };
    be32(static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.append(type, 4);
    out += data;
    be32(static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(out.data() + start),
                                          static_cast<uInt>(out.size() - start))));
}

}  // namespace

bool SavePng(const Picture& picture, const std::string& nativePath) {
    if (picture.IsNull())
        return false;
    std::string raw;
    raw.reserve(static_cast<std::size_t>(picture.height) * (picture.width * 3 + 1));
    for (int y = 0; y < picture.height; ++y) {
        raw += '\0';  // filter: none
        for (int x = 0; x < picture.width; ++x) {
            const std::uint32_t p = picture.At(x, y);
            raw += static_cast<char>((p >> 16) & 0xFF);
            raw += static_cast<char>((p >> 8) & 0xFF);
            raw += static_cast<char>(p & 0xFF);
        }
    }
    // The buffer starts at zlib's worst case; compress2 sets packedSize to the real length, to
    // which the string is then cut.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                  9) != Z_OK)
        return false;
    packed.resize(packedSize);
    // The last three bytes stay 0: deflate, standard filtering, no interlacing.
    std::string header(13, '\0');
    for (int i = 0; i < 4; ++i) {
        // High byte first: a width of 300 is stored as 0, 0, 1, 44.
        header[i] = static_cast<char>(picture.width >> (24 - 8 * i));
        header[4 + i] = static_cast<char>(picture.height >> (24 - 8 * i));
    }
    header[8] = 8;  // bits per channel
    header[9] = 2;  // RGB
    std::string png("\x89PNG\r\n\x1a\n", 8);
    PngChunk(png, "IHDR", header);
    PngChunk(png, "IDAT", packed);
    PngChunk(png, "IEND", {});
    // Written under another name in the same directory, so a failed write leaves an existing file
    // as it was.
    const std::string aside = nativePath + ".part";
    std::FILE* out = std::fopen(aside.c_str(), "wb");
    if (!out)
        return false;
    const bool written = std::fwrite(png.data(), 1, png.size(), out) == png.size();
    // The order matters: closing flushes what is buffered and can itself fail, and the file is
    // closed before it is moved. The move is tried only when everything was written.
    if (std::fclose(out) != 0 || !written ||
        !MoveFileExA(aside.c_str(), nativePath.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileA(aside.c_str());
        return false;
    }
    return true;
}

}  // namespace orvane::ui::win32
