#include "update/local_names.h"

#include <algorithm>

#include "platform/ascii.h"
#include "platform/codepage.h"
#include "update/package.h"

namespace orvane::update {
namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

}  // namespace

bool IsDeviceName(std::string_view component) {
    // Only the part before the first dot or blank is compared, so "con.txt" is a device name and
    // "console" is not.
    const std::size_t stem = component.find_first_of(". ");
    const std::string_view base = component.substr(0, stem);
    const auto is = [base](std::string_view device) {
        return base.size() == device.size() &&
               std::equal(base.begin(), base.end(), device.begin(),
                          [](char a, char b) { return platform::FoldAscii(a) == b; });
    };
    if (is("CON") || is("PRN") || is("AUX") || is("NUL")) {
        return true;
    }
    // The base must be exactly four bytes ending in 1 to 9, so "COM0" and "COM10" are ordinary
    // names.
    if (base.size() != 4 || base[3] < '1' || base[3] > '9') {
        return false;
    }
    const std::string_view prefix = base.substr(0, 3);
    const auto prefixIs = [prefix](std::string_view device) {
        return std::equal(prefix.begin(), prefix.end(), device.begin(),
                          [](char a, char b) { return platform::FoldAscii(a) == b; });
    };
    return prefixIs("COM") || prefixIs("LPT");
}

bool ClimbsOut(std::string_view name) {
    if (name.find(':') != std::string_view::npos || name.find('\0') != std::string_view::npos) {
        return true;
    }
    std::size_t start = 0;
    // The bound includes size(), so a name ending in a separator gets one last, empty component,
    // which passes both tests below.
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !IsSeparator(name[end])) {
            ++end;
        }
        const std::string_view component = name.substr(start, end - start);
        const bool dotsAndBlanks = component.find_first_not_of(". ") == std::string_view::npos;
        // The dots need not be adjacent: ". ." is refused too, while a lone "." passes.
        if (dotsAndBlanks && std::count(component.begin(), component.end(), '.') >= 2) {
            return true;
        }
        if (IsDeviceName(component)) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

bool IsUsableLocalName(std::string_view name) {
    // The last character, not the last byte: a double-byte character may end in 0x5C.
    const std::size_t lastSeparator = platform::FindLastOf(name, "\\/");
    const bool endsInSeparator =
        lastSeparator != std::string_view::npos && lastSeparator + 1 == name.size();
    // AppDir goes in front of every local name, so a leading separator stays inside the
    // game folder (C:\Game\\data\a.dat is C:\Game\data\a.dat to Windows). A
    // colon (a drive, or a stream of another file) and a trailing dot or blank (which Windows
    // strips, landing on another file) stay refused.
    const std::size_t first = name.find_first_not_of("\\/");
    if (first == std::string_view::npos) {
        return false;
    }
    return !endsInSeparator && IsSafeMemberName(name.substr(first));
}

bool IsCheckableLocalName(std::string_view name) {
    if (!IsUsableLocalName(name)) {
        return false;
    }
    std::size_t start = 0;
    while (start <= name.size()) {
        // The minimum caps the end at the name's size, so the last component runs up to there.
        const std::size_t end = std::min(platform::FindFirstOf(name, "\\/", start), name.size());
        if (IsDeviceName(name.substr(start, end - start))) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

}  // namespace orvane::update
