#pragma once

// Pictures of the Windows view: pixels in memory, 32 bits each (0xAARRGGBB, alpha
// premultiplied), top row first. Skin bitmaps are checked (ui/bitmap_file.h) and then decoded
// by GDI; the built-in pictures (PNG) by GDI+.

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::ui::win32 {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    bool IsNull() const { return width <= 0 || height <= 0; }
    std::uint32_t At(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
    bool operator==(const Picture&) const = default;
};

// The header of a 32-bit top-down DIB section of `width` by `height` pixels: the layout of a
// Picture's pixels, which GDI then draws into directly.
BITMAPINFO TopDownDibInfo(int width, int height);

// Decodes the bytes of a BMP file; throws orvane::Error ("Bitmap image is not valid: ...")
// for bytes that are no complete bitmap. `name` goes into the message.
Picture DecodeBitmap(std::string_view bytes, std::string_view name);

// Reads and decodes a BMP file; throws orvane::Error with the user's text ("Cannot open file
// ...", "Bitmap image is not valid: ...").
Picture LoadBitmapFile(const std::string& nativePath);

// LoadBitmapFile(SkinFilePath(appDir, relativeName)).
Picture LoadSkinBitmap(const std::string& appDir, std::string_view relativeName);

// A built-in picture of the stored resources (":/builtin/..."); null when absent or when it
// cannot be decoded.
Picture StoredPicture(std::string_view resourcePath);

// A copy in which every pixel of the colour of the bottom-left pixel is fully transparent:
// how every button bitmap is drawn.
Picture WithKeyColourTransparent(const Picture& picture);

// Draws `picture` onto `target` (width x height pixels, same layout) at x, y, blending by
// alpha and clipped to the target and to a clip box of clipWidth x clipHeight from x, y.
void DrawPicture(std::uint32_t* target, int width, int height, const Picture& picture, int x, int y,
                 int clipWidth, int clipHeight);

// Writes the picture as an 8-bit RGB PNG (alpha left out) to `nativePath`, beside it first
// and renamed over it when complete. False when it cannot be written.
bool SavePng(const Picture& picture, const std::string& nativePath);

}  // namespace orvane::ui::win32
