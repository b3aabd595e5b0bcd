#include <sys/stat.h>

#include "platform/permissions.h"

namespace orvane::platform {

namespace {
constexpr std::uint32_t kPermissionMask = 0777;
}  // namespace

std::optional<std::uint32_t> FilePermissions(const std::string& nativePath) {
    struct stat st;
    if (::stat(nativePath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(st.st_mode) & kPermissionMask;
}

bool SetFilePermissions(const std::string& nativePath, std::uint32_t bits) {
    return ::chmod(nativePath.c_str(), static_cast<mode_t>(bits & kPermissionMask)) == 0;
}

std::uint32_t NewProgramPermissions() {
    // The mask can only be read by setting it; the program runs on one thread, so putting it
    // straight back leaves no window in which a file is created under the wrong mask.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<std::uint32_t>(0777 & ~mask);
}

}  // namespace orvane::platform
