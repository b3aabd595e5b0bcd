#include "platform/permissions.h"

namespace orvane::platform {

// Windows decides whether a file may run by its name and its access lists, not by mode
// bits: there are none to carry over.

std::optional<std::uint32_t> FilePermissions(const std::string&) {
    return std::nullopt;
}

bool SetFilePermissions(const std::string&, std::uint32_t) {
    return true;
}

std::uint32_t NewProgramPermissions() {
    return 0;
}

}  // namespace orvane::platform
