// Big5ToGB on arbitrary bytes: the simplified form has exactly as many bytes as the text,
// and bytes that are not part of a Big5 character pass through unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ui/text/big5.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string converted = orvane::text::Big5ToGB(text);
    if (converted.size() != text.size())
        std::abort();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) < 0x80 && converted[i] != text[i]) {
            // An ASCII byte changes only as the second byte of a double-byte character.
            if (i == 0 || static_cast<unsigned char>(text[i - 1]) < 0xA1)
                std::abort();
        }
    }
    return 0;
}
