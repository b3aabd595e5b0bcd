#pragma once

// SHA-256 digests of served and installed files, from libgcrypt.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::update {

inline constexpr std::size_t kSha256Size = 32;
using Sha256Digest = std::array<std::uint8_t, kSha256Size>;

// An incremental SHA-256: Update any number of times, then Final once.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void Update(std::string_view bytes);
    void Update(const void* data, std::size_t size) {
        Update(std::string_view(static_cast<const char*>(data), size));
    }
    // The digest of everything given to Update; the object is spent afterwards.
    Sha256Digest Final();
    // The same as 64 lower-case hex digits.
    std::string HexDigest();

private:
    void* m_handle = nullptr;  // gcry_md_hd_t
};

// The digest of a block of bytes.
Sha256Digest Sha256Of(std::string_view bytes);

// The digest of a whole file (a program path), read in blocks so memory stays bounded
// whatever its size; nothing when it cannot be opened or read.
std::optional<Sha256Digest> Sha256OfFile(const std::string& path);

// Lower-case hex, two digits a byte.
std::string ToHex(const std::uint8_t* bytes, std::size_t count);
std::string ToHex(const Sha256Digest& digest);

// Exactly `count` bytes written as 2 * count hex digits (either case); nothing otherwise.
std::optional<std::string> ParseHex(std::string_view text, std::size_t count);

// Whether `text` is a digest as HexDigest writes it: 64 lower-case hex digits.
bool IsHexDigest(std::string_view text);

// A digest written as 64 hex digits; nothing for any other text.
std::optional<Sha256Digest> ParseSha256Hex(std::string_view text);

}  // namespace orvane::update
