#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvane::update {

// The Nth blank-separated field of a list line (fields numbered from 1), or "" when N is
// below 1 or the line has fewer fields. Only 0x20 separates; a tab belongs to its field.
std::string GetField(int n, std::string_view line);

// Splits text into lines: a line ends at CR, LF or CR LF; a last line without a terminator
// counts; a NUL byte ends the text.
std::vector<std::string> SplitLines(std::string_view text);

}  // namespace orvane::update
