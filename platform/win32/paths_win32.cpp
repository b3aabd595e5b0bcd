#include <windows.h>

#include <string>
#include <vector>

#include "platform/paths.h"

namespace orvane::platform {
namespace {

// Paths are ANSI byte strings, as the ...A file functions take them.
std::string ToAnsi(const wchar_t* text, int length) {
    const int size = ::WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) {
        return std::string();
    }
    std::string result(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text, length, result.data(), size, nullptr, nullptr);
    return result;
}

}  // namespace

std::string ExecutableDir() {
    // GetModuleFileNameW cuts the name silently when the buffer is too small: grow until the
    // whole name fits (long paths can exceed MAX_PATH).
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n =
            ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) {
            return ".\\";
        }
        if (n < buffer.size()) {
            // Cut in UTF-16: in a double-byte code page (Big5, GBK) a trail byte can be 0x5C,
            // the backslash, so the ANSI bytes cannot be searched for it.
            const std::wstring path(buffer.data(), n);
            const std::size_t cut = path.find_last_of(L"\\/");
            const int length = cut == std::wstring::npos ? 0 : static_cast<int>(cut + 1);
            return length > 0 ? ToAnsi(path.data(), length) : std::string(".\\");
        }
        buffer.resize(buffer.size() * 2);
    }
}

char NativeSeparator() {
    return '\\';
}

std::string NativePath(const std::string& path) {
    // The file system matches names without regard to case, so nothing is resolved here.
    std::string result = path;
    for (char& c : result) {
        if (c == '/') {
            c = '\\';
        }
    }
    return result;
}

}  // namespace orvane::platform
