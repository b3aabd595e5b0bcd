#pragma once

// The digests of update list lines at work: the served bytes checked before anything is
// written, and the installed files compared for a repair or a check of an installation.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "update/digest.h"
#include "update/line_list.h"
#include "update/signed_list.h"

namespace orvane::update {

// Whether the served bytes of a to-do entry are the ones its list line names: true when the
// line carries no served digest (field 6), false when it carries a malformed one or another
// digest. `bytes` are the file as downloaded (for "E" and "C" still compressed).
bool ServedBytesMatch(std::string_view entry, std::string_view bytes);
// The same for the SHA-256 of the served bytes, taken as they arrived.
bool ServedDigestMatches(std::string_view entry, const Sha256Digest& digest);
// The same for a downloaded file (a program path); false also when it cannot be read.
bool ServedFileMatches(std::string_view entry, const std::string& path);

// A package line's record of one member as installed: "member-sha256=", 64 hex digits, ":"
// and the member's local name, one such field per member after field 7. Older patchers read
// five fields and never see them. In the name the bytes a field cannot hold (blank, control
// bytes) and "~" itself are written as "~" and two upper-case hex digits.
inline constexpr std::string_view kMemberDigestPrefix = "member-sha256=";

struct MemberDigest {
    std::string localName;  // code page, backslashes, as the package's directory names it
    Sha256Digest digest{};
};

// The member field for one member, as the publisher writes it.
std::string FormatMemberDigestField(std::string_view localName, const Sha256Digest& digest);

// A field of `prefix`, a digest, ":" and an escaped local name, as member fields are written
// (other fields name files the same way).
std::string FormatNamedDigestField(std::string_view prefix, std::string_view localName,
                                   const Sha256Digest& digest);
// What follows the prefix of such a field: nothing unless it holds 64 hex digits, ":" and a
// non-empty name with sound escapes.
std::optional<MemberDigest> ParseNamedDigest(std::string_view text);

// The member fields of a server line or to-do entry, in their order; nothing when one of
// them is malformed (then no member of the line can be trusted to be checked).
std::optional<std::vector<MemberDigest>> PackageMemberDigests(std::string_view line);

// Whether what an entry installs is already in place. "E" and "O": the entry carries a valid
// installed digest (field 7) and AppDir + its local name hashes to it. "C": the entry records
// its members and every one of them is in place with its digest. False for any other entry,
// for a local name that IsCheckableLocalName refuses (never opened), and for a missing or
// unreadable file.
bool InstalledFileMatches(std::string_view entry, const std::string& appDir);

// The installed digest the server list gives a local name: field 7 of the "E" or "O" line that
// installs it, or the member field of a package that does. Absent when no line names it or the
// line carries none; Malformed when the line's field is malformed.
DigestField InstalledDigestFor(const LineList& serverList, std::string_view localName);

// A header field of the list: the SHA-256 of the news page bulletin.htm published with it.
// Older patchers never read line 1.
inline constexpr std::string_view kBulletinDigestPrefix = "bulletin-sha256=";

// What the list's header says of a news page fetched with it.
enum class NewsPageVerdict {
    Matches,     // the header's digest is the page's
    Unchecked,   // no digest and no key: shown as pages always were
    Differs,     // the digest is another, malformed, or the page cannot be read
    NotVouched,  // a key is set and the signed list gives no digest for the page
};
// `header` is line 1 of the list; `path` the fetched page (a program path).
NewsPageVerdict CheckNewsPage(std::string_view header, const std::string& path, bool keyed);

// One file of a list that is not installed as the list says.
struct InstallMismatch {
    enum class Kind {
        Missing,  // no file under its local name
        Differs,  // its SHA-256 is not the one of field 7
        Refused,  // the name leads outside the game folder (IsCheckableLocalName): not read
    };
    std::string localName;
    Kind kind = Kind::Differs;
    std::string package;  // a package member: the package line's local name; else empty
};

// Every file a server list installs (index 0, the header, is passed over) whose recorded
// digest names a file that is missing or differs below `appDir`, or whose local name is
// refused (then nothing is opened or tested under it): "E" and "O" lines by field 7, package
// members by their member fields. Lines without a valid installed digest, and packages
// without (valid) member fields, cannot be checked and are not reported.
std::vector<InstallMismatch> FindInstallMismatches(const std::vector<std::string>& serverList,
                                                   const std::string& appDir);
std::vector<InstallMismatch> FindInstallMismatches(const LineList& serverList,
                                                   const std::string& appDir);

}  // namespace orvane::update
