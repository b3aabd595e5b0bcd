#pragma once

#include <string>
#include <vector>

namespace orvane::tools {

// One subcommand of orvane-tool. `run` gets the arguments after the subcommand's name and
// returns the exit status; it reports problems on stderr itself. The tool's frame answers
// -h, --help and --version for every command from `usage`, `summary` and `details`, so a
// command never sees them.
struct Command {
    const char* name;
    const char* usage;    // arguments, e.g. "IN OUT"
    const char* summary;  // one line for the help text
    int (*run)(const std::vector<std::string>& args);
    // Further lines of the command's own help (options, exit status), each ending in '\n';
    // nullptr for none.
    const char* details = nullptr;
};

// Registers a command at static-initialisation time; see ORVANE_TOOL_COMMAND.
bool RegisterCommand(const Command& command);

// Prints "orvane-tool NAME: MESSAGE" to stderr and returns 1, for `return Fail(...)`.
int Fail(const char* name, const std::string& message);

// Prints "orvane-tool NAME: warning: MESSAGE" to stderr; the command goes on.
void Warn(const char* name, const std::string& message);

// Prints "orvane-tool NAME: note: MESSAGE" to stderr: how a case was taken, no fault.
void Note(const char* name, const std::string& message);

// Prints the command's usage line, and where to find more, to stderr and returns 2.
int Usage(const Command& command);

// Prints a usage error ("orvane-tool NAME: MESSAGE") and where to find more; returns 2.
int UsageError(const Command& command, const std::string& message);

}  // namespace orvane::tools

#define ORVANE_TOOL_CONCAT2(a, b) a##b
#define ORVANE_TOOL_CONCAT(a, b) ORVANE_TOOL_CONCAT2(a, b)
// ORVANE_TOOL_COMMAND(command): registers a `Command` defined in a cmd_*.cpp file.
#define ORVANE_TOOL_COMMAND(command)                                                 \
    [[maybe_unused]] static const bool ORVANE_TOOL_CONCAT(g_registered_, __LINE__) = \
        ::orvane::tools::RegisterCommand(command)
