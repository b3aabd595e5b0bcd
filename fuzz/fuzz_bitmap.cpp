// The skin bitmap check on arbitrary bytes: what it accepts has its pixels inside the file and
// sides within the bound, so a view can decode it without reading past the end.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/error.h"
#include "ui/bitmap_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvane::ui;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const BitmapHeader header = CheckBitmapComplete(bytes, "fuzz.bmp");
        if (header.width <= 0 || header.height <= 0 || header.width > kMaxBitmapSide ||
            header.height > kMaxBitmapSide || header.pixelOffset > size) {
            std::abort();
        }
    } catch (const orvane::Error&) {
    }
    return 0;
}
