#include "update/list_line.h"

namespace orvane::update {

std::string GetField(int n, std::string_view line) {
    if (n < 1) {
        return {};
    }
    int count = 0;
    std::size_t i = 0;
    const std::size_t size = line.size();
    while (i < size) {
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
            return std::string(line.substr(start, i - start));
        }
    }
    return {};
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
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') {
            ++start;
        }
    }
    return lines;
}

}  // namespace orvane::update
