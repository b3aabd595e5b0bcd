#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "update/digest.h"

namespace orvane::update {

// SHA-256 over a stream of bytes, written as hex. The publisher records it for every served
// file, so that a later publication can tell an unchanged file from a changed one of the same
// size.
class HexSha256 {
public:
    // Adds bytes to the message.
    void Update(const void* data, std::size_t size) {
        m_digest.Update(std::string_view(static_cast<const char*>(data), size));
    }
    void Update(std::string_view bytes) { m_digest.Update(bytes); }
    // Ends the message and returns the digest as 64 lower-case hex digits. The object is
    // spent afterwards.
    std::string HexDigest() { return ToHex(m_digest.Final()); }

private:
    Sha256 m_digest;
};

// Whether `text` has the form HexDigest returns.
bool IsHexDigest(std::string_view text);

}  // namespace orvane::update
