#include <windows.h>

#include <string>
#include <vector>

#include "platform/paths.h"

namespace orvane::platform {
namespace {

// Paths are ANSI byte strings, as the ...A file functions take them. False when some
// character has no form in the ANSI code page (a Korean folder name on a Chinese system).
bool ToAnsi(const std::wstring& text, std::string& result) {
    const int length = static_cast<int>(text.size());
    BOOL lossy = FALSE;
    const int size =
        ::WideCharToMultiByte(CP_ACP, 0, text.data(), length, nullptr, 0, nullptr, &lossy);
    if (size <= 0 || lossy) {
        return false;
    }
    result.assign(static_cast<std::size_t>(size), '\0');
    return ::WideCharToMultiByte(CP_ACP, 0, text.data(), length, result.data(), size, nullptr,
                                 nullptr) == size;
}

// A folder in ANSI form. A name the code page cannot spell is replaced by its short (8.3)
// form, which is plain ASCII and names the same folder, where the volume keeps short names.
std::string AnsiFolder(const std::wstring& folder) {
    std::string ansi;
    if (ToAnsi(folder, ansi)) {
        return ansi;
    }
    const DWORD size = ::GetShortPathNameW(folder.c_str(), nullptr, 0);
    if (size > 0) {
        std::wstring shortFolder(size, L'\0');
        const DWORD n = ::GetShortPathNameW(folder.c_str(), shortFolder.data(), size);
        if (n > 0 && n < size) {
            shortFolder.resize(n);
            if (ToAnsi(shortFolder, ansi)) {
                return ansi;
            }
        }
    }
    // Nothing better exists: the lossy form, with '?' for what cannot be spelled.
    const int length = static_cast<int>(folder.size());
    const int needed =
        ::WideCharToMultiByte(CP_ACP, 0, folder.data(), length, nullptr, 0, nullptr, nullptr);
    ansi.assign(static_cast<std::size_t>(needed > 0 ? needed : 0), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, folder.data(), length, ansi.data(), needed, nullptr, nullptr);
    return ansi;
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
            return cut == std::wstring::npos ? std::string(".\\")
                                             : AnsiFolder(path.substr(0, cut + 1));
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

// Nothing to cache: the file system matches names without regard to case itself.
PathLookupCache::PathLookupCache() = default;
PathLookupCache::~PathLookupCache() = default;
void ForgetPathLookups() {}

}  // namespace orvane::platform
