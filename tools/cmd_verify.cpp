// orvane-tool verify LIST SIG PUBLIC: checks a published update list the way the patcher does
// under [TRUST] KEY: the signature, the header's serial and expiry, a digest on every line.
// The keys come from a public key file or from the players' settings file, and the answer
// names which.

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/paths.h"
#include "tools/command.h"
#include "tools/tool_io.h"
#include "update/ftp_config.h"
#include "update/signature.h"
#include "update/signed_list.h"

namespace orvane::tools {
namespace {

int RunVerify(const std::vector<std::string>& args);

const Command kVerify = {
    "verify",
    "LIST SIG (PUBLIC | --config FtpConfig.ini)",
    "check update3.dat LIST against its signature SIG with the public key file PUBLIC, or with "
    "the [TRUST] KEY of a players' FtpConfig.ini (one key or two during a key change)",
    RunVerify,
};

// Key files and signatures are a line; anything much larger is not one.
constexpr std::int64_t kMaxKeyFileBytes = 4096;

// Where the keys came from, for the operator: "the key file F", "[TRUST] KEY in F".
struct KeySource {
    update::TrustKeys keys;
    std::string name;
};

// The keys of a public key file or of the setting; a message and status 1 when there are none.
int ReadKeys(const std::vector<std::string>& args, KeySource& source) {
    const bool fromConfig = args[2] == "--config";
    const std::string& path = fromConfig ? args[3] : args[2];
    std::string text;
    if (fromConfig) {
        if (!platform::FileExists(platform::NativePath(path))) {
            return Fail(kVerify.name,
                        path + ": cannot read the settings file: " + MissingReason(path));
        }
        text = update::ReadFtpConfig(path).TrustKey;
        source.name = "[TRUST] KEY in " + path;
        if (text.empty()) {
            return Fail(kVerify.name, path + ": has no [TRUST] KEY setting");
        }
    } else {
        const bool read = ReadWholeFile(path, text);
        if (!read || text.size() > static_cast<std::size_t>(kMaxKeyFileBytes)) {
            return Fail(kVerify.name, SmallFileRefusal(path, "public key file", read, text.size(),
                                                       kMaxKeyFileBytes));
        }
        source.name = "the key file " + path;
    }
    const update::TrustKeySetting setting = update::ParseTrustKeys(text);
    std::fill(text.begin(), text.end(), '\0');
    switch (setting.problem) {
        case update::TrustKeySetting::Problem::None:
            source.keys = setting.keys;
            return 0;
        case update::TrustKeySetting::Problem::SecretKey:
            // Never shown, not even in part: it may be on a shared screen or in a log.
            return Fail(kVerify.name, source.name +
                                          " holds a secret key, not the public key: give "
                                          "the .public file keygen wrote (and if players were "
                                          "given this, treat the secret key as leaked)");
        case update::TrustKeySetting::Problem::TooMany:
            return Fail(kVerify.name, source.name + " names more than two keys");
        case update::TrustKeySetting::Problem::Malformed:
            break;
    }
    return Fail(kVerify.name, source.name +
                                  " is not an Ed25519 public key (64 hex digits or base64; two "
                                  "apart by a blank or a comma during a key change)");
}

int RunVerify(const std::vector<std::string>& args) {
    if (args.size() != 3 && !(args.size() == 4 && args[2] == "--config")) {
        return Usage(kVerify);
    }
    std::string list, signature;
    if (!ReadWholeFile(args[0], list)) {
        return Fail(kVerify.name,
                    args[0] + ": cannot read the update list: " + ReadReason(args[0]));
    }
    const auto tooLarge = [](const std::string& bytes) {
        return bytes.size() > static_cast<std::size_t>(kMaxKeyFileBytes);
    };
    bool read = ReadWholeFile(args[1], signature);
    if (!read || tooLarge(signature)) {
        return Fail(kVerify.name, SmallFileRefusal(args[1], "signature file", read,
                                                   signature.size(), kMaxKeyFileBytes));
    }
    KeySource source;
    if (const int status = ReadKeys(args, source); status != 0) {
        return status;
    }
    const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    const update::ListCheck check =
        update::CheckSignedList(list, signature, source.keys, std::nullopt, now);
    if (check.verdict != update::ListVerdict::Accepted) {
        return Fail(kVerify.name,
                    args[0] + ": refused: " + check.reason + " (keys from " + source.name + ")");
    }
    const std::string signer = source.keys.size() == 1
                                   ? "the key"
                                   : (check.keyIndex == 0 ? "the first key" : "the second key");
    WriteStdout(args[0] + ": good signature by " + signer + " of " + source.name + ", serial " +
                std::to_string(check.header.serial) + ", expires " +
                update::FormatUtcTime(check.header.expires) + "\n");
    return FlushStdout() ? 0 : Fail(kVerify.name, "cannot write to standard output");
}

}  // namespace

ORVANE_TOOL_COMMAND(kVerify);

}  // namespace orvane::tools
