// The readers of a signed list on arbitrary bytes: the public key setting, update3.sig, the
// header line, the digest fields of list lines (a package's member fields too), and the whole
// check of a list under a key.
// None may accept what is not exactly its form: a signature check passes only for a list
// that the test key really signed.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "update/entry_digests.h"
#include "update/signature.h"
#include "update/signed_list.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

// A fixed key pair (RFC 8032's first test key): fuzzing finds no signatures by it.
const orvane::update::Ed25519PublicKey& TestKey() {
    static const orvane::update::Ed25519PublicKey key = *orvane::update::ParseEd25519PublicKey(
        "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
    return key;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvane::update;
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    if (const auto key = ParseEd25519PublicKey(input)) {
        Check(ParseEd25519PublicKey(FormatEd25519PublicKey(*key)) == key);
    }
    if (const auto signature = ParseSignatureFile(input)) {
        Check(ParseSignatureFile(FormatSignatureFile(*signature)) == signature);
    }
    if (const auto header = ParseSignedListHeader(input)) {
        Check(FormatSignedListHeader(*header) ==
                  input.substr(0, FormatSignedListHeader(*header).size()) ||
              ParseSignedListHeader(FormatSignedListHeader(*header)).has_value());
    }
    if (const auto time = ParseUtcTime(input)) {
        Check(FormatUtcTime(*time) == input);
    }
    const LineDigests digests = TodoEntryDigests(input);
    (void)digests;
    // A package line's member fields: whatever is read writes back to fields that read the
    // same.
    if (const auto members = PackageMemberDigests(input)) {
        std::string line = "C r p 1 1";
        for (const MemberDigest& member : *members) {
            line += " " + FormatMemberDigestField(member.localName, member.digest);
        }
        const auto again = PackageMemberDigests(line);
        Check(again && again->size() == members->size());
        for (std::size_t i = 0; i < members->size(); ++i) {
            Check((*again)[i].localName == (*members)[i].localName &&
                  (*again)[i].digest == (*members)[i].digest);
        }
    }
    (void)ParseEd25519SecretKey(input.substr(0, 512));
    // A setting is one line; a value read as keys holds one or two, never a secret one's tag.
    const TrustKeySetting setting = ParseTrustKeys(input.substr(0, 512));
    Check(setting.problem != TrustKeySetting::Problem::None ||
          (!setting.keys.empty() && setting.keys.size() <= kMaxTrustKeys &&
           !HoldsSecretKeyTag(input.substr(0, 512))));

    // The input as a list with the first 130 bytes as its signature file: never accepted.
    const std::size_t cut = std::min<std::size_t>(130, input.size());
    const ListCheck check =
        CheckSignedList(input.substr(cut), input.substr(0, cut), TestKey(), 0, 0);
    Check(check.verdict != ListVerdict::Accepted);
    return 0;
}
