#include <windows.h>

#include <string>

#include "platform/browser.h"

namespace orvane::platform {
namespace {

// The key is written as an absolute path, "\htmlfile\shell\open\command". Below
// HKEY_CLASSES_ROOT Windows NT accepts the leading backslash, older systems do not; the key
// is opened without it, which names the same key everywhere.
constexpr const char* kHtmlCommandKey = "htmlfile\\shell\\open\\command";

// A registry string without the terminating NULs it may or may not be stored with.
std::string TrimNuls(std::string text) {
    const std::size_t end = text.find('\0');
    if (end != std::string::npos) {
        text.resize(end);
    }
    return text;
}

std::string ExpandEnvironment(const std::string& text) {
    const DWORD size = ::ExpandEnvironmentStringsA(text.c_str(), nullptr, 0);
    if (size == 0) {
        return text;
    }
    std::string expanded(size, '\0');
    if (::ExpandEnvironmentStringsA(text.c_str(), expanded.data(), size) == 0) {
        return text;
    }
    return TrimNuls(std::move(expanded));
}

}  // namespace

std::string RegisteredHtmlCommand() {
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_CLASSES_ROOT, kHtmlCommandKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return std::string();
    }
    std::string value;
    DWORD type = 0;
    DWORD size = 0;
    LSTATUS status = ::RegQueryValueExA(key, nullptr, nullptr, &type, nullptr, &size);
    // The value may grow between the two calls: ask again until it fits.
    while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
        value.assign(size + 1, '\0');
        DWORD got = static_cast<DWORD>(value.size());
        status = ::RegQueryValueExA(key, nullptr, nullptr, &type,
                                    reinterpret_cast<BYTE*>(value.data()), &got);
        if (status == ERROR_SUCCESS) {
            value.resize(got);
            break;
        }
        size = got;
    }
    ::RegCloseKey(key);
    if (status != ERROR_SUCCESS) {
        return std::string();
    }
    // Only strings count; an expandable one names its folders through the environment.
    if (type == REG_SZ) {
        return TrimNuls(std::move(value));
    }
    if (type == REG_EXPAND_SZ) {
        return ExpandEnvironment(TrimNuls(std::move(value)));
    }
    return std::string();
}

}  // namespace orvane::platform
