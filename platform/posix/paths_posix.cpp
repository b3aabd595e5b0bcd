#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/ascii.h"
#include "platform/paths.h"

namespace orvane::platform {
namespace {

bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The entry of `dir` that matches `name` without regard to ASCII case, or `name` itself
// when nothing does. The first match in directory order wins when several do.
std::string MatchComponent(const std::string& dir, const std::string& name) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr) {
        return name;
    }
    std::string found = name;
    while (const dirent* entry = ::readdir(d)) {
        if (EqualsIgnoringAsciiCase(name, entry->d_name)) {
            found = entry->d_name;
            break;
        }
    }
    ::closedir(d);
    return found;
}

}  // namespace

std::string ExecutableDir() {
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    std::string path = n > 0 ? std::string(buffer.data(), static_cast<std::size_t>(n)) : "./x";
    return path.substr(0, path.rfind('/') + 1);
}

char NativeSeparator() {
    return '/';
}

std::string NativePath(const std::string& path) {
    std::string result;
    result.reserve(path.size());
    std::size_t i = 0;
    if (!path.empty() && (path[0] == '/' || path[0] == '\\')) {
        result.assign(1, '/');
        i = 1;
    }
    // Once a component is missing, nothing below it can exist either: stop looking.
    bool probing = true;
    while (i <= path.size()) {
        std::size_t end = path.find_first_of("/\\", i);
        if (end == std::string::npos) {
            end = path.size();
        }
        std::string component = path.substr(i, end - i);
        if (!component.empty()) {
            if (probing && component != "." && component != "..") {
                if (!Exists(result + component)) {
                    component = MatchComponent(result, component);
                    probing = Exists(result + component);
                }
            }
            result += component;
        }
        if (end < path.size()) {
            if (!result.empty() && result.back() != '/') {
                result += '/';
            }
        }
        i = end + 1;
    }
    return result;
}

}  // namespace orvane::platform
