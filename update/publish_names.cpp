/*
 * Decides whether names can be published and derives served names, pattern matches and version
 * strings from them. The two problem checks return a reason in words, or nothing when the name
 * passes, while NextVersion raises an Error for a base it cannot use. Nothing here keeps state, so
 * equal arguments give equal results: a local name keeps its served name from one publication to
 * the next.
 */
#include "update/publish_names.h"

#include <array>

#include "platform/ascii.h"
#include "platform/error.h"
#include "update/digest.h"
#include "update/list_line.h"
#include "update/package.h"

namespace orvane::update {
namespace {

constexpr std::string_view kWindowsForbidden = "<>:\"|?*";
constexpr std::array<std::string_view, 4> kDeviceNames = {"CON", "PRN", "AUX", "NUL"};
constexpr std::size_t kHashDigitsInRemoteName = 16;
constexpr std::size_t kVersionBaseMaxLength = 32;

bool IsKeptInRemoteName(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
}

// CON, PRN, AUX, NUL, COM1-9 and LPT1-9, alone or before a dot: Windows opens a device
// for them in any folder.
bool IsWindowsDeviceName(std::string_view component) {
    const std::string_view stem = component.substr(0, component.find('.'));
    for (const std::string_view device : kDeviceNames) {
        if (platform::EqualsIgnoringAsciiCase(stem, device)) {
            return true;
        }
    }
    // COM1 and com9.txt are refused here, while COM10 has a stem of five characters and passes.
    if (stem.size() == 4 && stem[3] >= '1' && stem[3] <= '9') {
        const std::string_view prefix = stem.substr(0, 3);
        return platform::EqualsIgnoringAsciiCase(prefix, "COM") ||
               platform::EqualsIgnoringAsciiCase(prefix, "LPT");
    }
    return false;
}

bool IsUtf8Continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// Glob matching with backtracking over '*' (within a name) and "**" (across names).
bool Match(std::string_view pattern, std::string_view text) {
    if (pattern.empty()) {
        return text.empty();
    }
    if (pattern.substr(0, 2) == "**") {
        std::string_view rest = pattern.substr(2);
        // "**/" also matches no folder at all.
        if (!rest.empty() && IsSeparator(rest.front()) && Match(rest.substr(1), text)) {
            return true;
        }
        for (std::size_t skip = 0; skip <= text.size(); ++skip) {
            if (Match(rest, text.substr(skip))) {
                return true;
            }
        }
        return false;
    }
    if (pattern.front() == '*') {
        for (std::size_t skip = 0; skip <= text.size(); ++skip) {
            if (Match(pattern.substr(1), text.substr(skip))) {
                return true;
            }
            // The test comes after the attempt, so '*' may end right before a '/' but never takes
            // it in: "*.txt" fails on a/b.txt.
            if (skip < text.size() && text[skip] == '/') {
                break;
            }
        }
        return false;
    }
    if (text.empty()) {
        return false;
    }
    if (pattern.front() == '?') {
        if (text.front() == '/') {
            return false;
        }
        std::size_t length = 1;
        while (length < text.size() &&
               IsUtf8Continuation(static_cast<unsigned char>(text[length]))) {
            ++length;
        }
        return Match(pattern.substr(1), text.substr(length));
    }
    // Source paths separate folders with '/', so a '\' in the pattern has to meet a '/' in the
    // text.
    const bool same = IsSeparator(pattern.front()) ? text.front() == '/'
                                                   : platform::FoldAscii(pattern.front()) ==
                                                         platform::FoldAscii(text.front());
    return same && Match(pattern.substr(1), text.substr(1));
}

bool IsAllDigits(std::string_view text) {
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return !text.empty();
}

// A version above `version` in byte order: its trailing run of digits counted up in the
// same width, or, when that run is all nines or there is none, a digit appended (a string
// is below every longer string it begins).
std::string Successor(const std::string& version) {
    // Examples: "0000000009" gives "0000000010", "v1" gives "v2", "beta" gives "beta1" and "v1.9"
    // gives "v1.90".
    std::size_t start = version.size();
    while (start > 0 && version[start - 1] >= '0' && version[start - 1] <= '9') {
        --start;
    }
    std::string next = version;
    if (start == version.size()) {
        return next + "1";
    }
    for (std::size_t i = version.size(); i-- > start;) {
        if (next[i] != '9') {
            ++next[i];
            return next;
        }
        next[i] = '0';
    }
    // Counting 99 up to 100 would fall below 99 in byte order, so 99 becomes 990. This starts from
    // the given version again, as the digits of the run in next are all zeros by now.
    return version + "0";
}

}  // namespace

// The checks go byte by byte and look for ASCII values only; in UTF-8 the bytes of other
// characters are all 0x80 or above, so they cannot be mistaken for one. The first problem found is
// the one reported.
std::optional<std::string> ComponentProblem(std::string_view utf8, std::string_view /*codePage*/) {
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == ' ') {
            return "holds a blank, which separates the fields of the update list";
        }
        if (byte < 0x20 || byte == 0x7F) {
            return "holds a control character";
        }
        if (c == '\\') {
            return "holds a backslash, which the patcher takes for a folder separator";
        }
        if (kWindowsForbidden.find(c) != std::string_view::npos) {
            return "holds one of < > : \" | ? *, which Windows does not allow in names";
        }
    }
    if (IsWindowsDeviceName(utf8)) {
        return "is a name that Windows takes for a device (CON, PRN, AUX, NUL, COM1-9, "
               "LPT1-9)";
    }
    if (!utf8.empty() && (utf8.back() == '.' || utf8.back() == ' ')) {
        return "ends in a dot, which Windows drops, so the patcher skips it";
    }
    return std::nullopt;
}

std::optional<std::string> LocalNameProblem(std::string_view localName) {
    if (localName.empty()) {
        return "is empty";
    }
    if (localName.find(' ') != std::string_view::npos) {
        return "holds a blank, which separates the fields of the update list";
    }
    if (!IsSafeMemberName(localName)) {
        return "is one the patcher skips (a '..' component, a component ending in a dot or "
               "blank, a leading separator, a ':' or a NUL byte)";
    }
    return std::nullopt;
}

// Each byte is mapped on its own: "ui\a#.dat" becomes "ui+a~23.dat". A '+', '~' or '=' in the
// local name is itself escaped, so these signs in a served name come only from this function and
// two local names cannot meet through them.
std::string RemoteNameFor(std::string_view localName, std::string_view suffix) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string name;
    for (const char c : localName) {
        const auto byte = static_cast<unsigned char>(c);
        if (IsKeptInRemoteName(byte)) {
            name.push_back(c);
        } else if (c == '\\') {
            name.push_back('+');
        } else {
            name.push_back('~');
            name.push_back(kHex[byte >> 4]);
            name.push_back(kHex[byte & 0xF]);
        }
    }
    // A name of its own never ends in ".gz", so that a plain file's served name can never be
    // a compressed file's: the dot before a final "gz" is escaped.
    if (name.size() >= 3 && name[name.size() - 3] == '.' &&
        platform::EqualsIgnoringAsciiCase(std::string_view(name).substr(name.size() - 2), "gz")) {
        // This adds two characters, so it has to come before the length test: "a.gz" becomes
        // "a~2Egz", and "a~2Egz.gz" when served compressed.
        name.replace(name.size() - 3, 1, "~2E");
    }
    if (name.size() + suffix.size() > kMaxRemoteNameLength) {
        Sha256 hash;
        hash.Update(localName);
        const std::string digits = hash.HexDigest().substr(0, kHashDigitsInRemoteName);
        // With the suffix ".gz" 100 characters are kept: 120 less 3, less 1 for '=' and 16 for the
        // digits. The hash covers the whole unescaped local name, so names that share the kept
        // prefix still get different digits.
        name.resize(kMaxRemoteNameLength - suffix.size() - 1 - kHashDigitsInRemoteName);
        name += "=" + digits;
    }
    return name + std::string(suffix);
}

bool MatchesPattern(std::string_view pattern, std::string_view sourcePath) {
    // An empty pattern has no separator, so the front() below is reached only for patterns that
    // hold a character.
    const bool wholePath = pattern.find_first_of("/\\") != std::string_view::npos;
    if (wholePath) {
        // A leading separator stands for the root of the build: "/readme.txt".
        if (IsSeparator(pattern.front())) {
            pattern.remove_prefix(1);
        }
        return Match(pattern, sourcePath);
    }
    const std::size_t slash = sourcePath.rfind('/');
    return Match(pattern,
                 slash == std::string_view::npos ? sourcePath : sourcePath.substr(slash + 1));
}

bool IsLauncherPath(std::string_view sourcePath) {
    // The whole path is compared, so a PlayGate.exe inside a folder is not taken for the launcher.
    return platform::EqualsIgnoringAsciiCase(sourcePath, "PlayGate.exe");
}

std::string NextVersion(const std::optional<std::string>& highest,
                        const std::optional<std::string>& base) {
    if (!base) {
        return highest ? Successor(*highest) : std::string("0000000001");
    }
    if (base->empty() || base->size() > kVersionBaseMaxLength) {
        throw Error("the version base must be 1 to " + std::to_string(kVersionBaseMaxLength) +
                    " characters");
    }
    for (const char c : *base) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F) {
            throw Error("the version base '" + *base +
                        "' may hold only printable ASCII characters without blanks");
        }
    }
    for (int counter = 1; counter <= 99; ++counter) {
        // Two digits with a leading zero keep byte order equal to number order: 09 is below 10,
        // where 9 would be above it.
        const std::string candidate =
            *base + static_cast<char>('0' + counter / 10) + static_cast<char>('0' + counter % 10);
        if (!highest || CompareVersions(candidate, *highest) > 0) {
            return candidate;
        }
    }
    // This point is reached only with a highest version, since without one the first candidate is
    // returned at once; that makes *highest valid here. A base of 20261221 after a highest version
    // of 20270101 ends here.
    throw Error("the version base '" + *base + "' gives no version above " + *highest +
                ", the highest one published before; give a greater base" +
                (IsAllDigits(*base) ? " (for example a later date)" : ""));
}

}  // namespace orvane::update
