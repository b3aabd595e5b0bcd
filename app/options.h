#pragma once

// The command line of the program.

#include <string>
#include <vector>

namespace orvane::app {

// What the command line asks for.
struct Options {
    // The game directory (AppDir), native, with its trailing separator: the executable's
    // folder unless --dir names another.
    std::string appDir;
    bool headless = false;  // --headless: no window, the console face
    bool yes = false;       // --yes: confirmations (and the agreement) answered Yes
    bool force = false;     // --force: the forced complete update
    bool start = false;     // --start: start the game at the end
    bool verify = false;    // --verify: report installed files that differ from the list
};

// The outcome of reading the command line.
struct CommandLine {
    enum class Action {
        Run,      // run with `options`
        Help,     // print HelpText() to standard output and end with 0
        Version,  // print VersionText() to standard output and end with 0
        Error,    // print `error` and the usage to standard error and end with kExitUsage
    };
    Action action = Action::Run;
    Options options;
    std::string error;  // for Action::Error: what was wrong, naming the argument
};

// Reads the arguments after the program name. `executableDir` is the default AppDir.
// --dir's value is made absolute and given a trailing separator; it must name an existing
// directory.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments,
                             const std::string& executableDir);

// The text of --help and of a usage error.
std::string HelpText();
// The text of --version.
std::string VersionText();

}  // namespace orvane::app
