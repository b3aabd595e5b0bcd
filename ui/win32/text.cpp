#include "ui/win32/text.h"

#include <windows.h>

#include <limits>

namespace orvane::ui::win32 {

unsigned CodePageOf(platform::Charset charset) {
    switch (charset) {
        case platform::Charset::Big5:
            return 950;
        case platform::Charset::Gb2312:
            return 936;
        case platform::Charset::Ascii:
            break;
    }
    // ASCII texts may carry names of files and folders, or the system's own error texts:
    // those bytes are in the system's code page (1252 on a Western system).
    return GetACP();
}

std::wstring ToWide(std::string_view bytes, unsigned codePage) {
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return {};
    const int size = static_cast<int>(bytes.size());
    int needed = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
    if (needed <= 0) {
        // A code page the system lacks: bytes as Latin-1, so that nothing is lost silently.
        std::wstring out;
        for (char c : bytes)
            out += static_cast<wchar_t>(static_cast<unsigned char>(c));
        return out;
    }
    std::wstring out(static_cast<std::size_t>(needed), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), size, out.data(), needed);
    return out;
}

std::wstring ToWide(std::string_view bytes, platform::Charset charset) {
    return ToWide(bytes, CodePageOf(charset));
}

std::string ToUtf8(std::wstring_view text) {
    if (text.empty() || text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return {};
    const int size = static_cast<int>(text.size());
    const int needed =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (needed <= 0)
        return {};
    std::string out(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), needed, nullptr, nullptr);
    return out;
}

}  // namespace orvane::ui::win32
