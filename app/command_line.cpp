/*
 * Turns the program's arguments into a CommandLine that holds an action, the options or an error
 * text. ParseCommandLine reads them left to right, and help, version or a mistake ends the parse
 * on the spot; a --dir value passes through GameDirectory before it is stored. The rule that ties
 * several options together is checked only after the loop. HelpText and VersionText just build
 * strings and share no state with the parse.
 */
#include "app/options.h"

#include <filesystem>
#include <system_error>

#include "platform/paths.h"

namespace orvane::app {

namespace {

// The directory named by --dir, absolute, with the native trailing separator; empty when it
// is no existing directory.
std::string GameDirectory(const std::string& value) {
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(std::filesystem::path(value), error);
    // Both calls report through the error code instead of throwing, so a path that cannot be
    // resolved or looked up gives the empty result too.
    if (error || !std::filesystem::is_directory(path, error) || error) {
        return {};
    }
    std::string text = path.lexically_normal().string();
    const char separator = platform::NativeSeparator();
    // Separators at the end are stripped and one is put back, so "/srv/game//" and "/srv/game"
    // both give "/srv/game/". The size test keeps a bare "/" from becoming empty, and it then gets
    // no second separator.
    while (text.size() > 1 && (text.back() == '/' || text.back() == separator)) {
        text.pop_back();
    }
    if (text.empty() || (text.back() != '/' && text.back() != separator)) {
        text += separator;
    }
    return text;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments,
                             const std::string& executableDir) {
    CommandLine result;
    result.options.appDir = executableDir;
    bool dirGiven = false;
    auto fail = [&result](std::string text) {
        result.action = CommandLine::Action::Error;
        result.error = std::move(text);
        return result;
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Returning here skips the check after the loop: "--yes --help" shows the help, though
        // "--yes" alone is an error. An unknown option standing before it still fails first.
        if (argument == "--help" || argument == "-h") {
            result.action = CommandLine::Action::Help;
            return result;
        }
        if (argument == "--version") {
            result.action = CommandLine::Action::Version;
            return result;
        }
        if (argument == "--headless") {
            result.options.headless = true;
        } else if (argument == "--yes") {
            result.options.yes = true;
        } else if (argument == "--force") {
            result.options.force = true;
        } else if (argument == "--start") {
            result.options.start = true;
        } else if (argument == "--verify") {
            result.options.verify = true;
        } else if (argument == "--dir" || argument.rfind("--dir=", 0) == 0) {
            std::string value;
            if (argument == "--dir") {
                if (i + 1 >= arguments.size()) {
                    return fail("--dir needs the game directory after it");
                }
                // The next argument is taken whatever it looks like, so "--dir --yes" names a
                // directory "--yes". Advancing i keeps the loop from reading the value again as an
                // option.
                value = arguments[++i];
            } else {
                value = argument.substr(6);
            }
            // appDir already holds the default, so only this flag can tell a second --dir from the
            // first.
            if (dirGiven) {
                return fail("--dir is given twice");
            }
            dirGiven = true;
            // An empty value, as in "--dir=", is refused without being resolved as a path.
            const std::string dir = value.empty() ? std::string() : GameDirectory(value);
            if (dir.empty()) {
                return fail("--dir " + value + ": no such directory");
            }
            result.options.appDir = dir;
        } else {
            return fail("unknown option " + argument);
        }
    }
    // Tested once all arguments are read, so "--yes --headless" is as good as "--headless --yes".
    if (!result.options.headless && (result.options.yes || result.options.force ||
                                     result.options.start || result.options.verify)) {
        return fail("--yes, --force, --start and --verify belong to --headless");
    }
    return result;
}

std::string HelpText() {
    return "Usage: orvane [--dir DIR]\n"
           "       orvane --headless [--dir DIR] [--yes] [--force] [--start] [--verify]\n"
           "\n"
           "Brings the game files in the game directory up to the versions the update\n"
           "servers publish, then starts the game's launcher.\n"
           "\n"
           "  --dir DIR   the game directory (default: the folder of this program)\n"
           "  --headless  no window: messages and progress go to standard error\n"
           "  --yes       answer Yes to every question, the agreement included\n"
           "  --force     the forced complete update; files the update list gives a digest\n"
           "              for and that already match it are kept, not downloaded again\n"
           "  --verify    report the installed files that differ from the update list\n"
           "              (exit status 5 when any); with --force they are then repaired\n"
           "  --start     start the game at the end when the install is up to date\n"
           "  --help      show this text\n"
           "  --version   show the program's version\n";
}

std::string VersionText() {
#ifdef ORVANE_VERSION
    return std::string("orvane ") + ORVANE_VERSION + "\n";
#else
    return "orvane\n";
#endif
}

}  // namespace orvane::app
