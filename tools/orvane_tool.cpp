// orvane-tool: the patcher's core for operators and scripts.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "platform/standard_streams.h"
#include "tools/command.h"

namespace orvane::tools {
namespace {

std::vector<Command>& Commands() {
    static std::vector<Command> commands;
    return commands;
}

void PrintHelp(std::FILE* out) {
    std::fprintf(out, "usage: orvane-tool COMMAND [ARGS...]\n\ncommands:\n");
    std::vector<Command> sorted = Commands();
    std::sort(sorted.begin(), sorted.end(),
              [](const Command& a, const Command& b) { return std::strcmp(a.name, b.name) < 0; });
    for (const Command& c : sorted) {
        std::fprintf(out, "  %s %s\n      %s\n", c.name, c.usage, c.summary);
    }
}

}  // namespace

bool RegisterCommand(const Command& command) {
    Commands().push_back(command);
    return true;
}

int Fail(const char* name, const std::string& message) {
    std::fprintf(stderr, "orvane-tool %s: %s\n", name, message.c_str());
    return 1;
}

int Usage(const Command& command) {
    std::fprintf(stderr, "usage: orvane-tool %s %s\n", command.name, command.usage);
    return 2;
}

}  // namespace orvane::tools

int main(int argc, char** argv) {
    using namespace orvane::tools;
    // Output is compared and piped byte for byte, on Windows too.
    orvane::platform::UseBinaryStandardStreams();
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "help") == 0) {
        PrintHelp(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    const std::vector<std::string> args(argv + 2, argv + argc);
    for (const Command& c : Commands()) {
        if (std::strcmp(c.name, argv[1]) == 0) {
            try {
                return c.run(args);
            } catch (const std::exception& e) {
                return Fail(c.name, e.what());
            }
        }
    }
    std::fprintf(stderr, "orvane-tool: unknown command '%s'\n\n", argv[1]);
    PrintHelp(stderr);
    return 2;
}
