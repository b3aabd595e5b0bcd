// orvane-tool scramble / unscramble: writes and reads the agreement file data\agree.dat.
// Every byte is XORed with the agreement key, so both commands do the same; two names keep
// scripts readable. The key is the one the patcher uses: --key N, or the [AGREEMENT] KEY of
// the settings file given with --config, or the built-in default.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/paths.h"
#include "tools/command.h"
#include "tools/tool_io.h"
#include "update/agreement_file.h"
#include "update/ftp_config.h"

namespace orvane::tools {
namespace {

// A key written as the settings file takes it (decimal 0-255 or 0x and hex digits), or none.
std::optional<std::uint8_t> ParseKeyArgument(const std::string& text) {
    // ParseAgreementKey falls back on anything it cannot read; two different fallbacks that
    // both come back tell a number from a rejected text.
    const std::uint8_t a = update::ParseAgreementKey(text, 0x00);
    const std::uint8_t b = update::ParseAgreementKey(text, 0xFF);
    if (a != b) {
        return std::nullopt;
    }
    return a;
}

int RunScramble(const Command& self, const std::vector<std::string>& args) {
    std::optional<std::uint8_t> key;
    std::string configPath;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if ((arg == "--key" || arg == "--config") && i + 1 == args.size()) {
            return UsageError(self, arg + " needs a value");
        }
        if (arg == "--key") {
            if (key) {
                return UsageError(self, "--key is given twice");
            }
            key = ParseKeyArgument(args[++i]);
            if (!key) {
                return Fail(self.name, "not a key: \"" + args[i] + "\" (give 0-255, or 0x00-0xFF)");
            }
        } else if (arg == "--config") {
            if (!configPath.empty()) {
                return UsageError(self, "--config is given twice");
            }
            configPath = args[++i];
            if (configPath.empty()) {
                return UsageError(self, "--config needs a file name");
            }
        } else if (arg.size() > 1 && arg.front() == '-') {
            return UsageError(self, "unknown option \"" + arg + "\"");
        } else {
            files.push_back(arg);
        }
    }
    // Two sources of one key: which one was meant cannot be told.
    if (key && !configPath.empty()) {
        return UsageError(self, "--key and --config cannot be used together");
    }
    if (files.size() != 2) {
        return Usage(self);
    }
    if (!configPath.empty()) {
        const std::string native = platform::NativePath(configPath);
        std::string text;
        if (!ReadWholeFile(native, text)) {
            return Fail(self.name, "cannot read \"" + configPath + "\": " + ReadReason(native));
        }
        key = update::ReadFtpConfig(configPath).AgreementKey;
    }
    const std::uint8_t useKey = key.value_or(update::kDefaultAgreementKey);

    const std::string in = platform::NativePath(files[0]);
    const std::string out = platform::NativePath(files[1]);
    std::string bytes;
    if (!ReadWholeFile(in, bytes)) {
        return Fail(self.name, "cannot read \"" + files[0] + "\": " + ReadReason(in));
    }
    update::ScrambleBytes(bytes, useKey);
    if (!WriteWholeFile(out, bytes)) {
        return Fail(self.name, "cannot write \"" + files[1] + "\": " + WriteReason(out));
    }
    if (bytes.size() > update::kMaxAgreementBytes) {
        Warn(self.name, "the agreement dialog shows only the first " +
                            std::to_string(update::kMaxAgreementBytes) + " bytes of " +
                            std::to_string(bytes.size()));
    }
    return 0;
}

int Scramble(const std::vector<std::string>& args);
int Unscramble(const std::vector<std::string>& args);

constexpr const char* kKeyHelp =
    "  --key N                 the key: decimal 0-255, or 0x00-0xFF\n"
    "  --config FtpConfig.ini  the [AGREEMENT] KEY of that settings file, as the patcher\n"
    "                          reads it (the default where the file sets no valid key)\n"
    "Without either, the default key 0x5A. --key and --config together are refused.\n"
    "OUT is written to a temporary file beside it and replaces OUT only when complete.\n";

const Command kScramble{
    "scramble", "[--key N | --config FtpConfig.ini] IN OUT",
    "scramble the agreement text IN into OUT (data\\agree.dat) with the agreement key", Scramble,
    kKeyHelp};
const Command kUnscramble{"unscramble", "[--key N | --config FtpConfig.ini] IN OUT",
                          "unscramble the agreement file IN (data\\agree.dat) into the text OUT",
                          Unscramble, kKeyHelp};

int Scramble(const std::vector<std::string>& args) {
    return RunScramble(kScramble, args);
}
int Unscramble(const std::vector<std::string>& args) {
    return RunScramble(kUnscramble, args);
}

}  // namespace

ORVANE_TOOL_COMMAND(kScramble);
ORVANE_TOOL_COMMAND(kUnscramble);

}  // namespace orvane::tools
