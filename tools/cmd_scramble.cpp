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
#include "update/agreement_file.h"
#include "update/file_routines.h"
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

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    platform::File file;
    if (!file.Open(platform::NativePath(path), platform::OpenMode::Read,
                   platform::ShareMode::Read)) {
        return false;
    }
    bytes.clear();
    char buffer[64 * 1024];
    for (;;) {
        const std::int64_t n = file.Read(buffer, sizeof buffer);
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            return true;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

int RunScramble(const Command& self, const std::vector<std::string>& args) {
    std::optional<std::uint8_t> key;
    std::string configPath;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if ((arg == "--key" || arg == "--config") && i + 1 == args.size()) {
            return Usage(self);
        }
        if (arg == "--key") {
            key = ParseKeyArgument(args[++i]);
            if (!key) {
                return Fail(self.name, "not a key (0-255, or 0x00-0xFF): " + args[i]);
            }
        } else if (arg == "--config") {
            configPath = args[++i];
        } else if (arg.size() > 1 && arg.front() == '-') {
            return Usage(self);
        } else {
            files.push_back(arg);
        }
    }
    if (files.size() != 2) {
        return Usage(self);
    }
    if (!key && !configPath.empty()) {
        if (!platform::FileExists(platform::NativePath(configPath))) {
            return Fail(self.name, "cannot read " + configPath);
        }
        key = update::ReadFtpConfig(configPath).AgreementKey;
    }
    const std::uint8_t useKey = key.value_or(update::kDefaultAgreementKey);

    std::string bytes;
    if (!ReadWholeFile(files[0], bytes)) {
        return Fail(self.name, "cannot read " + files[0]);
    }
    update::ScrambleBytes(bytes, useKey);
    if (!update::WriteNewFile(files[1], bytes)) {
        platform::RemoveFile(platform::NativePath(files[1]));
        return Fail(self.name, "cannot write " + files[1]);
    }
    if (bytes.size() > update::kMaxAgreementBytes) {
        std::fprintf(stderr,
                     "orvane-tool %s: warning: the agreement dialog shows only the first %zu "
                     "bytes of %zu\n",
                     self.name, update::kMaxAgreementBytes, bytes.size());
    }
    return 0;
}

int Scramble(const std::vector<std::string>& args);
int Unscramble(const std::vector<std::string>& args);

const Command kScramble{
    "scramble", "[--key N | --config FtpConfig.ini] IN OUT",
    "scrambles the agreement text IN into OUT (data\\agree.dat) with the agreement key", Scramble};
const Command kUnscramble{"unscramble", "[--key N | --config FtpConfig.ini] IN OUT",
                          "unscrambles the agreement file IN (data\\agree.dat) into the text OUT",
                          Unscramble};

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
