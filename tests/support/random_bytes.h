#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orvane::test {

// Bytes that look random but are the same for a seed on every build and system (SplitMix64),
// so a test can pin what is made of them.
inline std::string RandomBytes(std::size_t count, std::uint64_t seed) {
    std::string bytes(count, '\0');
    std::uint64_t state = seed;
    for (std::size_t i = 0; i < count; i += 8) {
        state += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        for (std::size_t b = 0; b < 8 && i + b < count; ++b) {
            bytes[i + b] = static_cast<char>(z >> (8 * b));
        }
    }
    return bytes;
}

}  // namespace orvane::test
