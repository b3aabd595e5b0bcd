#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvane::update {

// SHA-256 over a stream of bytes. The publisher records it for every served file, so that a
// later publication can tell an unchanged file from a changed one of the same size.
class Sha256 {
public:
    Sha256();
    // Adds bytes to the message.
    void Update(const void* data, std::size_t size);
    void Update(std::string_view bytes) { Update(bytes.data(), bytes.size()); }
    // Ends the message and returns the digest as 64 lower-case hex digits. The object is
    // spent afterwards.
    std::string HexDigest();

private:
    void Compress(const std::uint8_t* block);

    std::array<std::uint32_t, 8> m_state;
    std::array<std::uint8_t, 64> m_block{};
    std::size_t m_blockFill = 0;
    std::uint64_t m_length = 0;  // bytes so far
};

// Whether `text` has the form HexDigest returns.
bool IsHexDigest(std::string_view text);

}  // namespace orvane::update
