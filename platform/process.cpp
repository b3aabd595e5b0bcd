#include "platform/process.h"

#include <utility>

namespace orvane::platform {
namespace {

StartRecorder& Recorder() {
    static StartRecorder recorder;
    return recorder;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

StartRecorder SetStartRecorder(StartRecorder recorder) {
    return std::exchange(Recorder(), std::move(recorder));
}

const StartRecorder* detail::InstalledStartRecorder() {
    return Recorder() ? &Recorder() : nullptr;
}

std::vector<std::string> SplitCommandLine(std::string_view line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size() && IsBlank(line[i])) {
        ++i;
    }
    if (i == line.size()) {
        return words;
    }
    // The program: a quoted path (an unclosed quote runs to the end), or up to the first blank.
    if (line[i] == '"') {
        const std::size_t close = line.find('"', i + 1);
        const std::size_t end = close == std::string_view::npos ? line.size() : close;
        words.emplace_back(line.substr(i + 1, end - i - 1));
        i = close == std::string_view::npos ? line.size() : close + 1;
    } else {
        const std::size_t start = i;
        while (i < line.size() && !IsBlank(line[i])) {
            ++i;
        }
        words.emplace_back(line.substr(start, i - start));
    }
    // The arguments: blanks separate unless inside quotes; a quoted "" is an empty argument.
    for (;;) {
        while (i < line.size() && IsBlank(line[i])) {
            ++i;
        }
        if (i == line.size()) {
            break;
        }
        std::string word;
        bool quoted = false;
        while (i < line.size() && (quoted || !IsBlank(line[i]))) {
            if (line[i] == '"') {
                quoted = !quoted;
            } else {
                word += line[i];
            }
            ++i;
        }
        words.push_back(std::move(word));
    }
    return words;
}

}  // namespace orvane::platform
