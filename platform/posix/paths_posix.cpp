#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/ascii.h"
#include "platform/codepage.h"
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

// The name on disk for one component of a program path below `dir`. Names in lists and
// packages are bytes of the names' code page, while the file system (and Wine, for a game
// folder shared with it) keeps UTF-8: a component that exists byte for byte is taken as it
// is, which keeps the native folder in front of the relative name as it stands; otherwise
// its UTF-8 form, matched without regard to ASCII case against what exists. Bytes the code
// page cannot read stay as they are. `probing` turns false once a component does not exist.
std::string ResolveComponent(const std::string& dir, const std::string& component, bool& probing) {
    if (probing && Exists(dir + component)) {
        return component;
    }
    const std::string name = AnsiToUtf8(component).value_or(component);
    if (!probing) {
        return name;
    }
    if (Exists(dir + name)) {
        return name;
    }
    std::string found = MatchComponent(dir, name);
    if (found == name && name != component) {
        found = MatchComponent(dir, component);  // a name written as raw bytes before
        if (found == component) {
            found = name;
        }
    }
    probing = Exists(dir + found);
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
        // A backslash that is the second byte of a double-byte character ends no component.
        // The native folder in front is UTF-8, whose bytes may look like lead bytes, but a
        // '/' is never taken for a second byte, so each component is walked afresh.
        std::size_t end = FindFirstOf(path, "/\\", i);
        if (end == std::string::npos) {
            end = path.size();
        }
        std::string component = path.substr(i, end - i);
        if (!component.empty() && component != "." && component != "..") {
            component = ResolveComponent(result, component, probing);
        }
        result += component;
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
