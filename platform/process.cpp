#include "platform/process.h"

#include <utility>

#include "platform/codepage.h"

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
    // The arguments, as the C runtime of a Windows program reads its command line: blanks
    // separate unless inside quotes; a quoted "" is an empty argument; backslashes are
    // literal unless a quote follows them, where each pair stands for one backslash and an
    // odd one makes the quote a literal one. The second byte of a double-byte character
    // (許 is B3 5C in Big5) is never taken for a backslash.
    const int codePage = NameCodePage();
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
            if (line[i] == '\\') {
                std::size_t backslashes = 0;
                while (i < line.size() && line[i] == '\\') {
                    ++backslashes;
                    ++i;
                }
                if (i < line.size() && line[i] == '"') {
                    word.append(backslashes / 2, '\\');
                    if (backslashes % 2 == 1) {
                        word += '"';
                        ++i;
                    }
                } else {
                    word.append(backslashes, '\\');
                }
                continue;
            }
            if (line[i] == '"') {
                quoted = !quoted;
                ++i;
                continue;
            }
            const std::size_t next = NextCharPos(line, i, codePage);
            word.append(line.substr(i, next - i));
            i = next;
        }
        words.push_back(std::move(word));
    }
    return words;
}

}  // namespace orvane::platform
