// orvane-tool big5togb: the simplified-Chinese form of a traditional (Big5) text, as the
// patcher shows it to players whose system is set to simplified Chinese.

#include <cstdio>
#include <string>
#include <vector>

#include "tools/command.h"
#include "ui/text/big5.h"

namespace orvane::tools {
namespace {

int Run(const std::vector<std::string>& args);

const Command kBig5ToGb{"big5togb", "< BIG5-TEXT > GB2312-TEXT",
                        "convert Big5 text on stdin to GB2312 on stdout, byte for byte as the "
                        "patcher does",
                        &Run};

int Run(const std::vector<std::string>& args) {
    if (!args.empty())
        return Usage(kBig5ToGb);
    std::string input;
    char chunk[1 << 16];
    for (;;) {
        const std::size_t n = std::fread(chunk, 1, sizeof chunk, stdin);
        input.append(chunk, n);
        if (n < sizeof chunk)
            break;
    }
    if (std::ferror(stdin))
        return Fail(kBig5ToGb.name, "cannot read standard input");
    const std::string output = text::Big5ToGB(input);
    if (std::fwrite(output.data(), 1, output.size(), stdout) != output.size() ||
        std::fflush(stdout) != 0) {
        return Fail(kBig5ToGb.name, "cannot write standard output");
    }
    return 0;
}

}  // namespace

ORVANE_TOOL_COMMAND(kBig5ToGb);

}  // namespace orvane::tools
