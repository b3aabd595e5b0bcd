// orvane-tool big5togb: the simplified-Chinese form of a traditional (Big5) text, as the
// patcher shows it to players whose system is set to simplified Chinese.

#include <cstdio>
#include <string>
#include <vector>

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
    "reported and skipped, and the exit status is 1.\n"};

// Reads all of standard input; false when reading failed.
bool ReadStdin(std::string& input) {
    input.clear();
    char chunk[1 << 16];
    for (;;) {
        const std::size_t n = std::fread(chunk, 1, sizeof chunk, stdin);
        input.append(chunk, n);
        if (n < sizeof chunk) {
            return !std::ferror(stdin);
        }
    }
}

int Run(const std::vector<std::string>& args) {
    std::vector<std::string> files = args;
    if (files.empty()) {
        files.push_back("-");
    }
    int status = 0;
    std::string input;
    for (const std::string& file : files) {
        if (file == "-") {
            if (!ReadStdin(input)) {
                status = Fail(kBig5ToGb.name, "cannot read standard input");
                continue;
            }
        } else if (!ReadWholeFile(file, input)) {
            status = Fail(kBig5ToGb.name, CannotRead(file));
            continue;
        }
        if (!WriteStdout(text::Big5ToGB(input))) {
            break;
        }
    }
    if (!FlushStdout()) {
        return Fail(kBig5ToGb.name, "cannot write standard output");
    }
    return status;
}

}  // namespace

ORVANE_TOOL_COMMAND(kBig5ToGb);

}  // namespace orvane::tools
