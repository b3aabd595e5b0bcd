/*
 * Cuts update list text into lines and blank-separated fields, and defines how versions are
 * ordered and how local names are compared. A field can be taken as a view into the line or as a
 * copy, both through the same scan. Name matching and name hashing fold each byte with
 * FoldNameByte, so the two must change together: otherwise names that match could hash differently
 * and a lookup would miss them.
 */
#include "update/list_line.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace orvane::update {

std::string_view FieldView(int n, std::string_view line) {
    if (n < 1) {
        return {};
    }
    int count = 0;
    std::size_t i = 0;
    const std::size_t size = line.size();
    while (i < size) {
        // Runs of blanks are skipped as one, so leading or doubled blanks never produce an empty
        // field: in "E  a.gz" field 2 is "a.gz".
        while (i < size && line[i] == ' ') {
            ++i;
        }
        if (i == size) {
            break;
        }
        const std::size_t start = i;
        while (i < size && line[i] != ' ') {
            ++i;
        }
        if (++count == n) {
            return line.substr(start, i - start);
        }
    }
    return {};
}

std::string GetField(int n, std::string_view line) {
    return std::string(FieldView(n, line));
}

std::vector<std::string> SplitLines(std::string_view text) {
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos) {
        text = text.substr(0, nul);
    }
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        // Two terminators in a row give an empty line, so an index in the result stays the line
        // number of the text: "a\n\nb" gives "a", "" and "b".
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') {
            ++start;
        }
    }
    return lines;
}

int CompareVersions(std::string_view a, std::string_view b) {
    // Only the common length goes to memcmp; the sizes decide when that part is equal, so "1.2"
    // against "1.2.1" gives -1. An empty common part skips memcmp, as a default view has a null
    // data pointer.
    const std::size_t common = std::min(a.size(), b.size());
    // memcmp compares as unsigned char, which is the order versions have.
    const int order = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
    if (order != 0) {
        return order < 0 ? -1 : 1;
    }
    if (a.size() == b.size()) {
        return 0;
    }
    return a.size() < b.size() ? -1 : 1;
}

bool IsNewerVersion(std::string_view candidate, std::string_view installed) {
    return CompareVersions(candidate, installed) > 0;
}

bool NamesMatch(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldNameByte(a[i]) != FoldNameByte(b[i])) {
            return false;
        }
    }
    return true;
}

std::size_t HashFoldedName(std::string_view name) {
    // FNV-1a over the folded bytes, then a final avalanche so that names differing only
    // in their last bytes spread over the buckets too.
    std::uint64_t h = 14695981039346656037ull;
    for (char c : name) {
        h ^= static_cast<unsigned char>(FoldNameByte(c));
        h *= 1099511628211ull;
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return static_cast<std::size_t>(h);
}

}  // namespace orvane::update
