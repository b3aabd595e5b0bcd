#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ascii.h"

namespace orvane::update {

// The Nth blank-separated field of a list line (fields numbered from 1), or "" when N is
// below 1 or the line has fewer fields. Only 0x20 separates; a tab belongs to its field.
std::string GetField(int n, std::string_view line);

// GetField without the copy: a view into `line`.
std::string_view FieldView(int n, std::string_view line);

// Splits text into lines: a line ends at CR, LF or CR LF; a last line without a terminator
// counts; a NUL byte ends the text.
std::vector<std::string> SplitLines(std::string_view text);

// Version order: byte by byte as unsigned values; a prefix is below the longer string.
// There is no numeric reading ("2" > "10"). Negative, zero or positive like memcmp.
int CompareVersions(std::string_view a, std::string_view b);

// True when `candidate` is greater than `installed` in version order.
bool IsNewerVersion(std::string_view candidate, std::string_view installed);

// Maps the bytes 'a'..'z' to 'A'..'Z' and leaves every other byte alone. Applied to every
// byte, the second byte of a double-byte character included, as names have always matched.
constexpr char FoldNameByte(char c) {
    return platform::FoldAscii(c);
}

// Local names match when they have the same length and equal bytes after FoldNameByte.
bool NamesMatch(std::string_view a, std::string_view b);

// A hash that agrees with NamesMatch: names that match hash alike.
std::size_t HashFoldedName(std::string_view name);

}  // namespace orvane::update
