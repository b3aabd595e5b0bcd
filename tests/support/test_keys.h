#pragma once

// Fixed Ed25519 key pairs for tests that sign lists: the first two keys of RFC 8032's test
// vectors (section 7.1). Making a key draws on the system's entropy, which under Wine can
// bring the wineserver down while other programs start; only the test of key generation
// itself needs a new one.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "update/signature.h"

namespace orvane::test {

inline update::Ed25519SecretKey FixedEd25519Key(int which) {
    constexpr std::string_view kPairs[2][2] = {
        {"9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
         "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a"},
        {"4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
         "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c"},
    };
    const auto nibble = [](char c) {
        return static_cast<std::uint8_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    };
    const auto fill = [&nibble](std::string_view hex, auto& bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<std::uint8_t>(nibble(hex[2 * i]) << 4 | nibble(hex[2 * i + 1]));
        }
    };
    update::Ed25519SecretKey key;
    fill(kPairs[which % 2][0], key.seed);
    fill(kPairs[which % 2][1], key.publicKey);
    return key;
}

}  // namespace orvane::test
