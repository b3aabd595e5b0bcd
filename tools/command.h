#pragma once

#include <string>
#include <vector>

namespace orvane::tools {

// One subcommand of orvane-tool. `run` gets the arguments after the subcommand's name and
// returns the exit status; it reports problems on stderr itself.
struct Command {
    const char* name;
    const char* usage;    // arguments, e.g. "IN OUT"
    const char* summary;  // one line for the help text
    int (*run)(const std::vector<std::string>& args);
};

// Registers a command at static-initialisation time; see ORVANE_TOOL_COMMAND.
bool RegisterCommand(const Command& command);

// Prints "orvane-tool NAME: MESSAGE" to stderr and returns 1, for `return Fail(...)`.
int Fail(const char* name, const std::string& message);

// Prints the command's usage line to stderr and returns 2.
int Usage(const Command& command);

}  // namespace orvane::tools

#define ORVANE_TOOL_CONCAT2(a, b) a##b
#define ORVANE_TOOL_CONCAT(a, b) ORVANE_TOOL_CONCAT2(a, b)
// ORVANE_TOOL_COMMAND(command): registers a `Command` defined in a cmd_*.cpp file.
#define ORVANE_TOOL_COMMAND(command)                                                 \
    [[maybe_unused]] static const bool ORVANE_TOOL_CONCAT(g_registered_, __LINE__) = \
        ::orvane::tools::RegisterCommand(command)
