// orvane-tool publish SRC OUT: turns a game build into what an update server serves (the
// served files, update3.dat and the news page). The work is update::Publish; this file reads
// the command line.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/console.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "tools/command.h"
#include "tools/tool_io.h"
#include "update/ftp_config.h"
#include "update/publish.h"
#include "update/signed_list.h"

namespace orvane::tools {
namespace {

// Turns the argument list into one update::PublishOptions, hands it to update::Publish and prints
// the result. A single pass collects options in whatever order they come; rules that join two
// options are checked only after it, and files are read only after those checks. The signing key
// comes first, then the settings file, whose code page yields to one given on the command line.
// The callbacks in the options borrow locals of RunPublish, so they must not outlive the call. An
// Error raised by Publish is not caught here and goes on to the caller of RunPublish.
int RunPublish(const std::vector<std::string>& args);

// A secret key file is one line of a hundred-odd bytes.
constexpr std::size_t kMaxKeyFileBytes = 4096;

// The figures in this help are plain text, not read from the code: without --expires or --serial,
// RunPublish leaves those fields as PublishOptions sets them, so a changed default has to be
// changed here too.
const Command kPublish = {
    "publish",
    "SRC OUT [--previous LIST] [--plain PATTERN]... [--package DIR]... [--bulletin FILE] "
    "[--codepage 950|936|1252] [--config FtpConfig.ini] [--version-base BASE] [--sign SECRET "
    "[--expires DAYS] [--serial N [--force]] | --unsigned]",
    "write into OUT what a server serves for the game build SRC: the files (gzip-compressed, "
    "plain or in packages), update3.dat and bulletin.htm; --sign also writes update3.sig, "
    "signed with the secret key file SECRET, valid for DAYS days (30 by default), serial N "
    "(one above the last by default; below it only with --force); --unsigned publishes "
    "without a signature over a signed list",
    RunPublish,
};

struct CodePage {
    int number;
    const char* name;
};
// Serves twice: as the list of numbers --codepage accepts, and as the source of
// options.codePageName. A new entry also needs the help text and the refusal message below, which
// spell the numbers out.
constexpr CodePage kCodePages[] = {
    {950, "950 (Big5)"}, {936, "936 (GBK)"}, {1252, "1252 (Western)"}};

// Going through std::u8string makes the path constructor read the bytes as UTF-8. From a plain
// std::string, Windows would read them in the system's code page, and a name such as "é" (bytes C3
// A9) could become two wrong characters.
std::filesystem::path PathArgument(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// A mistake on the command line: the message and where to read more; status 2.
int UsageError(const std::string& message) {
    return tools::UsageError(kPublish, message);
}

int RunPublish(const std::vector<std::string>& args) {
    update::PublishOptions options;
    std::optional<int> codePage;  // --codepage, else [FILES] CODEPAGE of --config, else 950
    std::string configPath;
    std::string secretPath;  // --sign
    bool expiresGiven = false;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Each option whose branch below reads args[++i] must be in this list: the check after it
        // is what keeps that index inside args when the option comes last.
        const bool takesValue = arg == "--previous" || arg == "--plain" || arg == "--package" ||
                                arg == "--bulletin" || arg == "--codepage" || arg == "--config" ||
                                arg == "--version-base" || arg == "--sign" || arg == "--expires" ||
                                arg == "--serial";
        if (takesValue && i + 1 == args.size()) {
            return UsageError(arg + " needs a value");
        }
        if (arg == "--previous") {
            options.previous = PathArgument(args[++i]);
        } else if (arg == "--plain") {
            // --plain and --package add up when repeated; for the options stored in a single
            // field, the last one given wins.
            options.plainPatterns.push_back(args[++i]);
        } else if (arg == "--package") {
            options.packageDirs.push_back(args[++i]);
        } else if (arg == "--bulletin") {
            options.bulletin = PathArgument(args[++i]);
        } else if (arg == "--version-base") {
            options.versionBase = args[++i];
        } else if (arg == "--config") {
            configPath = args[++i];
        } else if (arg == "--sign") {
            secretPath = args[++i];
        } else if (arg == "--expires") {
            const std::string& value = args[++i];
            // Six digits at most keep std::stoll from overflowing and throwing. Text that is not a
            // number becomes 0 and falls to the range check: "1e3" gives 0 and is refused, "0030"
            // gives 30.
            const bool digits = !value.empty() && value.size() <= 6 &&
                                value.find_first_not_of("0123456789") == std::string::npos;
            const std::int64_t days = digits ? std::stoll(value) : 0;
            if (days < 1 || days > update::kMaxExpiresDays) {
                return UsageError("--expires takes a number of days from 1 to " +
                                  std::to_string(update::kMaxExpiresDays) + ", not " + value);
            }
            options.expiresDays = days;
            expiresGiven = true;
        } else if (arg == "--serial") {
            const std::string& value = args[++i];
            // Nineteen digits always fit: 9999999999999999999 is below the 64-bit limit of about
            // 1.8e19, so std::stoull cannot throw. The digit test also stops "-5", which
            // std::stoull would wrap to a huge number.
            const bool digits = !value.empty() && value.size() <= 19 &&
                                value.find_first_not_of("0123456789") == std::string::npos;
            const std::uint64_t serial = digits ? std::stoull(value) : 0;
            if (serial < 1 || serial > update::kMaxSerial) {
                return UsageError("--serial takes a number from 1 to " +
                                  std::to_string(update::kMaxSerial) + ", not " + value);
            }
            options.serial = serial;
        } else if (arg == "--force") {
            options.force = true;
        } else if (arg == "--unsigned") {
            options.allowUnsigned = true;
        } else if (arg == "--codepage") {
            const std::string& value = args[++i];
            for (const CodePage& known : kCodePages) {
                // Compared as text, so nothing has to be parsed: "950" matches, "0950" does not.
                if (value == std::to_string(known.number)) {
                    codePage = known.number;
                }
            }
            if (!codePage || !platform::IsSupportedCodePage(*codePage)) {
                return UsageError("code page " + value +
                                  " is not one the patcher knows (950, 936, 1252)");
            }
        } else if (arg.size() > 1 && arg.front() == '-') {
            return UsageError("unknown option " + arg);
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 2) {
        return UsageError("give the game build SRC and the output folder OUT");
    }
    if (expiresGiven && secretPath.empty()) {
        return UsageError("--expires needs --sign: only a signed list carries an expiry");
    }
    if (options.serial && secretPath.empty()) {
        return UsageError("--serial needs --sign: only a signed list carries a serial");
    }
    // With the check before it, this means --force is accepted only together with both --serial
    // and --sign.
    if (options.force && !options.serial) {
        return UsageError("--force only lets --serial go below the published serial");
    }
    if (options.allowUnsigned && !secretPath.empty()) {
        return UsageError("--unsigned and --sign contradict each other");
    }
    if (!secretPath.empty()) {
        // The key's bytes are never shown, not even in part, whatever is wrong with them.
        std::string secretText;
        const bool read = ReadWholeFile(secretPath, secretText);
        if (!read || secretText.size() > kMaxKeyFileBytes) {
            // Overwriting changes the bytes but not the length, so the refusal can still quote the
            // size.
            std::fill(secretText.begin(), secretText.end(), '\0');
            return Fail(kPublish.name, SmallFileRefusal(secretPath, "secret key file", read,
                                                        secretText.size(), kMaxKeyFileBytes));
        }
        options.signingKey = update::ParseEd25519SecretKey(secretText);
        std::fill(secretText.begin(), secretText.end(), '\0');
        if (!options.signingKey) {
            return Fail(kPublish.name, secretPath +
                                           " is not a secret key file written by orvane-tool "
                                           "keygen (or its public half does not match)");
        }
    }
    options.source = PathArgument(positional[0]);
    options.output = PathArgument(positional[1]);
    if (!configPath.empty()) {
        // The players' settings file: the code page and memory limit of their patcher.
        if (!platform::FileExists(platform::NativePath(configPath))) {
            return Fail(kPublish.name, "cannot read the settings file " + configPath);
        }
        const update::RFtpConfigType config = update::ReadFtpConfig(configPath);
        // With --codepage 936 and a file that says 950, 936 stays, wherever the two options stood.
        codePage = codePage.value_or(config.CodePage);
        options.memoryLimit = config.MaxFileBytes();
    }
    const int chosen = codePage.value_or(platform::kDefaultNameCodePage);
    // Name checks step over double-byte characters of this code page (on Windows the
    // system's ANSI code page governs them).
    platform::SetNameCodePage(chosen);
    for (const CodePage& known : kCodePages) {
        // If no entry matches, codePageName keeps the value PublishOptions gave it.
        if (known.number == chosen) {
            options.codePageName = known.name;
        }
    }
    // Names on disk are UTF-8 (on Windows the file system's UTF-16, read as UTF-8).
    options.toCodePage = [chosen](std::string_view utf8) {
        return platform::Utf8ToAnsi(utf8, chosen);
    };
    // Ctrl-C stops between two pieces of a file, so the work folder is removed and OUT stays.
    platform::WatchInterrupts();
    options.checkpoint = [] {
        if (platform::InterruptRequested()) {
            throw Error("stopped by an interrupt; the output folder is as it was");
        }
    };
    // On a terminal, one progress line redrawn in place; nothing in logs and pipes.
    const bool live = platform::StandardErrorIsTerminal();
    bool shown = false;
    if (live) {
        options.progress = [&shown](std::size_t index, std::size_t count, const std::string& name) {
            // The index counts from 0, so the first of 12 files shows as [1/12]. "\r" goes back to
            // the line's start and "\x1b[K" erases the rest, so a short name leaves no tail of a
            // longer one.
            std::fprintf(stderr, "\r\x1b[K[%zu/%zu] %s", index + 1, count, name.c_str());
            std::fflush(stderr);
            shown = true;
        };
    }
    // Also when Publish raises: the error message then starts on a clean line.
    struct ClearProgress {
        // A reference, because shown is still false when this object is built; the destructor
        // needs its value at the end.
        bool& shown;
        ~ClearProgress() {
            if (shown) {
                std::fprintf(stderr, "\r\x1b[K");
            }
        }
    } clear{shown};
    const update::PublishSummary summary = update::Publish(options);
    if (shown) {
        std::fprintf(stderr, "\r\x1b[K");
        // Resetting the flag keeps the destructor from erasing again after the notes are printed.
        shown = false;
    }
    // Notes go to standard error, so a script that captures standard output gets the summary line
    // alone.
    for (const std::string& note : summary.notes) {
        std::fprintf(stderr, "orvane-tool %s: note: %s\n", kPublish.name, note.c_str());
    }
    const std::string line = update::SummaryLine(summary) + "\n";
    // Output may sit in a buffer until flushed, so both calls are tested. Publish has already
    // returned by now: a failure here changes the exit status but undoes nothing in OUT.
    if (!WriteStdout(line) || !FlushStdout()) {
        return Fail(kPublish.name, "cannot write to standard output");
    }
    return 0;
}

}  // namespace

ORVANE_TOOL_COMMAND(kPublish);

}  // namespace orvane::tools
