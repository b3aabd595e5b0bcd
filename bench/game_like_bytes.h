#pragma once

// Bytes shaped like a game's archives for the benchmarks: runs of 256 bytes to 64 KiB of
// text-like words, of zeros and of incompressible bytes, the same for a seed every time.

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>

namespace orvane::bench {

inline std::string GameLikeBytes(std::size_t size, unsigned seed = 2026) {
    static const char* const kWords[] = {"sword ", "shield ", "potion ", "dragon ", "\r\n",
                                         "level=", "0x00ff ", "quest ",  "npc_"};
    std::mt19937 random(seed);
    std::string out;
    out.reserve(size);
    while (out.size() < size) {
        const std::size_t run = 256 + random() % 65536;
        const std::size_t end = std::min(size, out.size() + run);
        switch (random() % 3) {
            case 0:
                while (out.size() < end) {
                    out += kWords[random() % 9];
                }
                break;
            case 1:
                out.append(end - out.size(), '\0');
                break;
            default:
                while (out.size() < end) {
                    out += static_cast<char>(random() & 0xFF);
                }
                break;
        }
    }
    out.resize(size);
    return out;
}

}  // namespace orvane::bench
