#include "platform/codepage.h"

namespace orvane::platform {

bool IsSupportedCodePage(int codePage) {
    return codePage == kCodePageBig5 || codePage == kCodePageGbk || codePage == kCodePageWestern;
}

bool IsLeadByte(unsigned char byte) {
    return IsLeadByte(byte, NameCodePage());
}

std::size_t NextCharPos(std::string_view name, std::size_t pos, int codePage) {
    if (pos >= name.size()) {
        return name.size();
    }
    if (IsLeadByte(static_cast<unsigned char>(name[pos]), codePage) && pos + 1 < name.size() &&
        name[pos + 1] != '\0') {
        return pos + 2;
    }
    return pos + 1;
}

std::size_t NextCharPos(std::string_view name, std::size_t pos) {
    return NextCharPos(name, pos, NameCodePage());
}

std::size_t FindBackslash(std::string_view name, std::size_t from, int codePage) {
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

std::optional<std::string> AnsiToUtf8(std::string_view bytes) {
    return AnsiToUtf8(bytes, NameCodePage());
}

std::optional<std::string> Utf8ToAnsi(std::string_view text) {
    return Utf8ToAnsi(text, NameCodePage());
}

}  // namespace orvane::platform
