#pragma once

#include <string_view>

namespace orvane::platform {

// ASCII case folding: only 'a'..'z' become 'A'..'Z'; every other byte, the bytes of
// double-byte characters included, stays as it is, and no locale changes that.
constexpr char FoldAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}

// Whether two byte strings are equal after FoldAscii.
constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace orvane::platform
