// orvane-tool: the patcher's core for operators and scripts.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "platform/standard_streams.h"
#include "tools/command.h"

#ifndef ORVANE_VERSION
// PrintVersion passes this to a %s, so a build that defines it must supply a quoted string, not a
// bare number.
#define ORVANE_VERSION "unknown"
#endif

namespace orvane::tools {
namespace {

// The list is constructed on the first call, so RegisterCommand may run from a static initializer
// in another source file, whatever order those files are initialized in.
std::vector<Command>& Commands() {
    static std::vector<Command> commands;
    return commands;
}

// The match is exact and case-sensitive, and among equal names the first registered wins. The
// pointer refers into the vector, so a later RegisterCommand can invalidate it.
const Command* FindCommand(const char* name) {
    for (const Command& c : Commands()) {
        if (std::strcmp(c.name, name) == 0) {
            return &c;
        }
    }
    return nullptr;
}

// `text` broken at blanks into lines of at most `width` characters, each line after
// `indent` and ended by '\n'.
std::string Wrapped(std::string_view text, std::size_t indent, std::size_t width) {
    std::string out;
    std::string line;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view word = text.substr(start, end - start);
        // The 1 is the blank that would join the word to the line. With indent 6 and width 88, a
        // 76-character line still takes a 5-character word (6 + 76 + 1 + 5 = 88), while a
        // 6-character word starts a new line. A word too long for any line is not split: it stands
        // alone and runs past the width.
        if (!line.empty() && indent + line.size() + 1 + word.size() > width) {
            out.append(indent, ' ').append(line).append("\n");
            line.clear();
        }
        if (!line.empty()) {
            line += ' ';
        }
        line += word;
        // After the last word this lies one past the end of the text, which ends the loop.
        start = end + 1;
    }
    if (!line.empty()) {
        out.append(indent, ' ').append(line).append("\n");
    }
    return out;
}

constexpr std::size_t kHelpWidth = 88;

// What follows a usage error without a command: where the commands are listed.
constexpr const char* kListPointer = "(orvane-tool --help lists the commands)\n";

void PrintHelp(std::FILE* out) {
    std::fprintf(out,
                 "usage: orvane-tool COMMAND [ARGS...]\n"
                 "       orvane-tool COMMAND --help    that command's own help\n"
                 "       orvane-tool --version\n\ncommands:\n");
    // Sorting a copy leaves the registry in registration order, which can vary with the
    // initialization order of the source files; the listing does not.
    std::vector<Command> sorted = Commands();
    std::sort(sorted.begin(), sorted.end(),
              [](const Command& a, const Command& b) { return std::strcmp(a.name, b.name) < 0; });
    for (const Command& c : sorted) {
        std::fprintf(out, "  %s %s\n%s", c.name, c.usage,
                     Wrapped(c.summary, 6, kHelpWidth).c_str());
    }
    std::fprintf(out,
                 "\nEvery command exits 0 on success, 1 when it failed (the reason on stderr) "
                 "and 2 on a usage error.\n");
}

void PrintCommandHelp(const Command& c) {
    // The full stop is added only here, so a registered summary should not end with one; PrintHelp
    // prints it bare.
    const std::string summary = std::string(c.summary) + ".";
    std::printf("usage: orvane-tool %s %s\n\n%s", c.name, c.usage,
                Wrapped(summary, 0, kHelpWidth).c_str());
    // The details may be null. They are printed unwrapped, so they must carry their own line
    // breaks, the final one included.
    if (c.details) {
        std::printf("\n%s", c.details);
    }
}

void PrintVersion() {
    std::printf("orvane-tool %s\n", ORVANE_VERSION);
}

bool IsHelp(const std::string& arg) {
    return arg == "-h" || arg == "--help";
}

}  // namespace

// The constant result lets a namespace-scope variable be initialized with this call, which
// registers the command before main looks anything up.
bool RegisterCommand(const Command& command) {
    Commands().push_back(command);
    return true;
}

// Returns the exit status for a failure, so a command can end with "return Fail(...)"; main does
// the same for an exception.
int Fail(const char* name, const std::string& message) {
    std::fprintf(stderr, "orvane-tool %s: %s\n", name, message.c_str());
    return 1;
}

// Goes to stderr, so piped output stays unmixed, and returns nothing: a warning does not alter the
// exit status.
void Warn(const char* name, const std::string& message) {
    std::fprintf(stderr, "orvane-tool %s: warning: %s\n", name, message.c_str());
}

void Note(const char* name, const std::string& message) {
    std::fprintf(stderr, "orvane-tool %s: note: %s\n", name, message.c_str());
}

int Usage(const Command& command) {
    std::fprintf(stderr, "usage: orvane-tool %s %s\n(orvane-tool %s --help tells more)\n",
                 command.name, command.usage, command.name);
    return 2;
}

int UsageError(const Command& command, const std::string& message) {
    // The one line that is wrong and where to read more: a whole usage text would bury it.
    std::fprintf(stderr, "orvane-tool %s: %s\n(orvane-tool %s --help tells more)\n", command.name,
                 message.c_str(), command.name);
    return 2;
}

}  // namespace orvane::tools

int main(int argc, char** argv) {
    using namespace orvane::tools;
    // Output is compared and piped byte for byte, on Windows too.
    orvane::platform::UseBinaryStandardStreams();
    if (argc < 2) {
        std::fprintf(stderr, "usage: orvane-tool COMMAND [ARGS...]\n%s", kListPointer);
        return 2;
    }
    const std::string first = argv[1];
    // Handled before the command lookup, so a command registered as "help" could not be reached.
    // Words after -h or --help are ignored; only "help" takes a command name.
    if (IsHelp(first) || first == "help") {
        // "help COMMAND" is that command's help.
        if (first == "help" && argc >= 3) {
            if (const Command* c = FindCommand(argv[2])) {
                PrintCommandHelp(*c);
                return 0;
            }
            std::fprintf(stderr, "orvane-tool: unknown command '%s'\n%s", argv[2], kListPointer);
            return 2;
        }
        PrintHelp(stdout);
        return 0;
    }
    if (first == "--version") {
        PrintVersion();
        return 0;
    }
    const Command* c = FindCommand(argv[1]);
    if (!c) {
        std::fprintf(stderr, "orvane-tool: unknown command '%s'\n%s", argv[1], kListPointer);
        return 2;
    }
    // With no further arguments both pointers are equal and the list is empty.
    const std::vector<std::string> args(argv + 2, argv + argc);
    // Asked anywhere among the arguments, so that "gunzip in.gz --help" shows the help
    // instead of writing a file named "--help".
    if (std::any_of(args.begin(), args.end(), IsHelp)) {
        PrintCommandHelp(*c);
        return 0;
    }
    // Tested after help, so help wins when both are given. A command therefore never receives
    // either option as an argument.
    if (std::find(args.begin(), args.end(), "--version") != args.end()) {
        PrintVersion();
        return 0;
    }
    try {
        // The command's result becomes the exit status of the process.
        return c->run(args);
    } catch (const std::exception& e) {
        return Fail(c->name, e.what());
    }
}
