// orvane-tool verify LIST SIG PUBLIC: checks a published update list the way the patcher does
// under [TRUST] KEY: the signature, the header's serial and expiry, a digest on every line.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tools/command.h"
#include "tools/tool_io.h"
#include "update/signature.h"
#include "update/signed_list.h"

namespace orvane::tools {
namespace {

int RunVerify(const std::vector<std::string>& args);

const Command kVerify = {
    "verify",
    "LIST SIG PUBLIC",
    "check update3.dat LIST against its signature SIG and the public key file PUBLIC",
    RunVerify,
};

// Key files and signatures are a line; anything much larger is not one.
constexpr std::int64_t kMaxKeyFileBytes = 4096;

int RunVerify(const std::vector<std::string>& args) {
    if (args.size() != 3) {
        return Usage(kVerify);
    }
    std::string list, signature, publicText;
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
    read = ReadWholeFile(args[2], publicText);
    if (!read || tooLarge(publicText)) {
        return Fail(kVerify.name, SmallFileRefusal(args[2], "public key file", read,
                                                   publicText.size(), kMaxKeyFileBytes));
    }
    const std::optional<update::Ed25519PublicKey> key = update::ParseEd25519PublicKey(publicText);
    if (!key) {
        return Fail(kVerify.name,
                    args[2] + ": not an Ed25519 public key (64 hex digits or base64)");
    }
    const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    const update::ListCheck check =
        update::CheckSignedList(list, signature, *key, std::nullopt, now);
    if (check.verdict != update::ListVerdict::Accepted) {
        return Fail(kVerify.name, args[0] + ": refused: " + check.reason);
    }
    WriteStdout(args[0] + ": good signature, serial " + std::to_string(check.header.serial) +
                ", expires " + update::FormatUtcTime(check.header.expires) + "\n");
    return FlushStdout() ? 0 : Fail(kVerify.name, "cannot write to standard output");
}

}  // namespace

ORVANE_TOOL_COMMAND(kVerify);

}  // namespace orvane::tools
