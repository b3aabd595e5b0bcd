/*
 * Searches and splits names one character at a time, so the second half of a double-byte character
 * is never taken for a separator. The searches all advance through NextCharPos, which asks
 * IsLeadByte how wide the character is. Overloads without a code page fetch it from NameCodePage()
 * on each call, so positions found before that choice changes need not be character starts after
 * it.
 */
#include "platform/codepage.h"

namespace orvane::platform {
namespace {

// No second byte of a double-byte character in 950 or 936 lies below this: NUL, blanks,
// quotes, digits, '.', '/' and ':' are characters of their own wherever they stand.
constexpr unsigned char kLowestTrailByte = 0x40;

}  // namespace

bool IsSupportedCodePage(int codePage) {
    return codePage == kCodePageBig5 || codePage == kCodePageGbk || codePage == kCodePageWestern;
}

bool IsLeadByte(unsigned char byte) {
    return IsLeadByte(byte, NameCodePage());
}

std::size_t NextCharPos(std::string_view name, std::size_t pos, int codePage) {
    // A position at or past the end gives the size, so a walk always stops there.
    if (pos >= name.size()) {
        return name.size();
    }
    // In 950, B3 5C moves on by two, but B3 2F by one, so the slash is still seen as a character.
    if (IsLeadByte(static_cast<unsigned char>(name[pos]), codePage) && pos + 1 < name.size() &&
        static_cast<unsigned char>(name[pos + 1]) >= kLowestTrailByte) {
        return pos + 2;
    }
    return pos + 1;
}

std::size_t NextCharPos(std::string_view name, std::size_t pos) {
    return NextCharPos(name, pos, NameCodePage());
}

std::size_t FindBackslash(std::string_view name, std::size_t from, int codePage) {
    // With B3 5C 5C in 950 the walk goes from 0 to 2 and returns 2, not 1.
    for (std::size_t i = from; i < name.size(); i = NextCharPos(name, i, codePage)) {
        if (name[i] == '\\') {
            return i;
        }
    }
    return std::string_view::npos;
}

std::size_t FindBackslash(std::string_view name, std::size_t from) {
    return FindBackslash(name, from, NameCodePage());
}

std::size_t FindLastBackslash(std::string_view name, int codePage) {
    // Only a walk from the start knows where characters begin.
    std::size_t last = std::string_view::npos;
    for (std::size_t i = 0; i < name.size(); i = NextCharPos(name, i, codePage)) {
        if (name[i] == '\\') {
            last = i;
        }
    }
    return last;
}

std::size_t FindLastBackslash(std::string_view name) {
    return FindLastBackslash(name, NameCodePage());
}

std::size_t FindFirstOf(std::string_view name, std::string_view set, std::size_t from) {
    // Fetched once, so that the whole walk measures characters by the same code page.
    const int codePage = NameCodePage();
    for (std::size_t i = from; i < name.size(); i = NextCharPos(name, i, codePage)) {
        if (set.find(name[i]) != std::string_view::npos) {
            return i;
        }
    }
    return std::string_view::npos;
}

std::size_t FindLastOf(std::string_view name, std::string_view set) {
    const int codePage = NameCodePage();
    // Stays npos for an empty name or when nothing in the set occurs.
    std::size_t last = std::string_view::npos;
    for (std::size_t i = 0; i < name.size(); i = NextCharPos(name, i, codePage)) {
        if (set.find(name[i]) != std::string_view::npos) {
            last = i;
        }
    }
    return last;
}

std::optional<std::string> AnsiToUtf8(std::string_view bytes) {
    return AnsiToUtf8(bytes, NameCodePage());
}

std::optional<std::string> Utf8ToAnsi(std::string_view text) {
    return Utf8ToAnsi(text, NameCodePage());
}

}  // namespace orvane::platform
