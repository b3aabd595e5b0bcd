// GunzipBuffer on arbitrary bytes: it decodes or raises one of its two texts, and never
// reads outside the input (the sanitizers watch).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/error.h"
#include "update/gzip_buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    try {
        const std::string output = orvane::update::GunzipBuffer(input);
        // Input that does not start with the gzip magic is copied unchanged.
        if ((size < 2 || data[0] != 0x1F || data[1] != 0x8B) && !(size == 1 && data[0] == 0x1F) &&
            output != input) {
            std::abort();
        }
    } catch (const orvane::Error& e) {
        const std::string_view text = e.what();
        if (text != orvane::update::kGunzipDataError &&
            text != orvane::update::kGunzipFormatError) {
            std::abort();
        }
    }
    return 0;
}
