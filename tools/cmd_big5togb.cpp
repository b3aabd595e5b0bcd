// orvane-tool big5togb: the simplified-Chinese form of a traditional (Big5) text, as the
// patcher shows it to players whose system is set to simplified Chinese.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"
#include "tools/command.h"
#include "tools/tool_io.h"
#include "ui/text/big5.h"

namespace orvane::tools {
namespace {

int Run(const std::vector<std::string>& args);

const Command kBig5ToGb{
    "big5togb", "[FILE...]",
    "convert Big5 text to GB2312 on stdout, byte for byte as the patcher does: each FILE in "
    "turn, or stdin without one",
    &Run,
    "FILE \"-\" is standard input. The files are converted one after the other, each on its\n"
    "own: a character is never joined across two files. A file that cannot be read is\n"
    "reported and skipped, and the exit status is 1. Input of any size is converted in\n"
    "pieces of 64 KiB.\n"};

constexpr std::size_t kPieceSize = 64 * 1024;

// Converts a text piece by piece exactly as Big5ToGB converts it whole. Big5ToGB scans from
// the left and decides at each byte by the byte after it, so the last byte of a piece waits
// for the next piece; memory stays at one piece whatever the size of the text.
class Big5Stream {
public:
    // The converted form of everything up to the last byte that can be decided.
    std::string Convert(std::string_view piece) {
        m_pending.append(piece);
        std::size_t pos = 0;
        while (pos + 1 < m_pending.size()) {
            pos += IsConvertedPair(std::string_view(m_pending).substr(pos, 2)) ? 2 : 1;
        }
        // Up to `pos` each decision saw the byte it needed; the byte at `pos`, when there is
        // one, did not. Big5ToGB decides a last byte alone, as it will once the text ends.
        const std::string out = text::Big5ToGB(std::string_view(m_pending).substr(0, pos));
        m_pending.erase(0, pos);
        return out;
    }
    // The converted form of what is left at the end of the text.
    std::string Finish() {
        const std::string out = text::Big5ToGB(m_pending);
        m_pending.clear();
        return out;
    }

private:
    // Big5ToGB's own test for a pair it replaces.
    static bool IsConvertedPair(std::string_view pair) {
        if (!text::IsBig5Char(pair)) {
            return false;
        }
        const int index = text::Big5Index(pair);
        return index >= 0 && static_cast<std::size_t>(index) < text::kBig5TableSize;
    }

    std::string m_pending;
};

// Converts one input to standard output; false when reading it failed (what was read is
// converted and written).
template <typename ReadPiece>
bool ConvertInput(ReadPiece readPiece, bool& outputFailed) {
    Big5Stream stream;
    std::string piece(kPieceSize, '\0');
    for (;;) {
        const std::int64_t n = readPiece(piece.data(), piece.size());
        if (n <= 0) {
            outputFailed = outputFailed || !WriteStdout(stream.Finish());
            return n == 0;
        }
        outputFailed = outputFailed || !WriteStdout(stream.Convert(std::string_view(piece).substr(
                                           0, static_cast<std::size_t>(n))));
    }
}

int Run(const std::vector<std::string>& args) {
    std::vector<std::string> files = args;
    if (files.empty()) {
        files.push_back("-");
    }
    int status = 0;
    bool outputFailed = false;
    for (const std::string& file : files) {
        if (outputFailed) {
            break;
        }
        if (file == "-") {
            const bool read = ConvertInput(
                [](char* buffer, std::size_t size) -> std::int64_t {
                    const std::size_t n = std::fread(buffer, 1, size, stdin);
                    return n == 0 && std::ferror(stdin) ? -1 : static_cast<std::int64_t>(n);
                },
                outputFailed);
            if (!read) {
                status = Fail(kBig5ToGb.name, "cannot read standard input");
            }
            continue;
        }
        platform::File input;
        if (!input.Open(file, platform::OpenMode::Read, platform::ShareMode::Read)) {
            status = Fail(kBig5ToGb.name, CannotRead(file));
            continue;
        }
        const bool read = ConvertInput(
            [&input](char* buffer, std::size_t size) { return input.Read(buffer, size); },
            outputFailed);
        if (!read) {
            status = Fail(kBig5ToGb.name, CannotRead(file));
        }
    }
    if (!FlushStdout() || outputFailed) {
        return Fail(kBig5ToGb.name, "cannot write standard output");
    }
    return status;
}

}  // namespace

ORVANE_TOOL_COMMAND(kBig5ToGb);

}  // namespace orvane::tools
