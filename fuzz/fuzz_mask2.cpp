// The stored window outline ("Mask2") on arbitrary bytes: a block read as well formed says how
// much it took, keeps the block's bytes, and writes back to exactly those bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ui/region_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvane::ui;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    RegionData region;
    std::string error;
    std::size_t consumed = 0;
    if (!ReadMask2(bytes, region, error, &consumed)) {
        if (error.empty())
            std::abort();  // a refusal always says why
        return 0;
    }
    if (consumed > size)
        std::abort();
    if (WriteMask2(region.raw) != bytes.substr(0, consumed))
        std::abort();
    return 0;
}
