// orvane-tool keygen SECRET PUBLIC: makes the Ed25519 key pair that signs update lists. The
// secret key file is readable by its owner only and is never overwritten; the public key goes
// into the players' FtpConfig.ini as [TRUST] KEY.

#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/secret_file.h"
#include "tools/command.h"
#include "tools/tool_io.h"
#include "update/signature.h"

namespace orvane::tools {
namespace {

int RunKeygen(const std::vector<std::string>& args);

const Command kKeygen = {
    "keygen",
    "SECRET PUBLIC",
    "make a signing key pair: SECRET (owner-only, kept by the publisher) and PUBLIC ([TRUST] KEY)",
    RunKeygen,
};

int RunKeygen(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        return Usage(kKeygen);
    }
    const std::string& secretPath = args[0];
    const std::string& publicPath = args[1];
    if (platform::FileExists(secretPath) || platform::DirectoryExists(secretPath)) {
        return Fail(kKeygen.name, secretPath +
                                      ": already exists; a secret key is never "
                                      "overwritten (remove it first if you mean to)");
    }
    const update::Ed25519SecretKey key = update::GenerateEd25519Key();
    if (!platform::WriteOwnerOnlyFile(secretPath, update::FormatEd25519SecretKey(key))) {
        return Fail(kKeygen.name,
                    secretPath + ": cannot create the secret key file: " + WriteReason(secretPath));
    }
    const std::string publicText = update::FormatEd25519PublicKey(key.publicKey);
    if (!WriteWholeFile(publicPath, publicText)) {
        return Fail(kKeygen.name,
                    publicPath + ": cannot write the public key file: " + WriteReason(publicPath));
    }
    const std::string message = "public key (for FtpConfig.ini [TRUST] KEY): " + publicText;
    WriteStdout(message);
    return FlushStdout() ? 0 : Fail(kKeygen.name, "cannot write to standard output");
}

}  // namespace

ORVANE_TOOL_COMMAND(kKeygen);

}  // namespace orvane::tools
