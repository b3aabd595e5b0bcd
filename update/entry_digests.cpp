#include "update/entry_digests.h"

#include "platform/ascii.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "update/digest.h"
#include "update/list_line.h"
#include "update/local_names.h"
#include "update/signed_list.h"
#include "update/update_list.h"

namespace orvane::update {
namespace {

// Between a member field's digest and its name.
constexpr char kMemberNameSeparator = ':';
// Opens a byte written as two hex digits in a member name.
constexpr char kNameEscape = '~';

// An absent digest passes, while a malformed one fails whatever the file holds. An empty `actual`,
// as from an unreadable file, fails against a valid digest.
bool Matches(const DigestField& field, const std::optional<Sha256Digest>& actual) {
    switch (field.state) {
        case DigestField::State::Absent:
            return true;
        case DigestField::State::Malformed:
            return false;
        case DigestField::State::Valid:
            return actual && *actual == field.digest;
    }
    return false;
}

bool IsType(const TodoEntry& entry, char letter) {
    return entry.type.size() == 1 && platform::FoldAscii(entry.type[0]) == letter;
}

// "E" and "O" install the served file itself (decoded or as it is); a package installs
// several, which its member fields describe.
bool InstallsOneFile(const TodoEntry& entry) {
    return IsType(entry, 'E') || IsType(entry, 'O');
}

bool NeedsEscape(unsigned char byte) {
    return byte <= 0x20 || byte == 0x7F || byte == static_cast<unsigned char>(kNameEscape);
}

std::optional<std::string> UnescapeName(std::string_view text) {
    std::string name;
    name.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != kNameEscape) {
            name += text[i];
            continue;
        }
        const std::optional<std::string> byte = ParseHex(text.substr(i + 1, 2), 1);
        if (!byte) {
            return std::nullopt;
        }
        name += *byte;
        i += 2;
    }
    return name;
}

// Calls `field` with every field of `line` after the first `skip`, in one pass.
template <typename Visit>
void ForEachFieldAfter(std::string_view line, int skip, Visit&& field) {
    int n = 0;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ')
            ++i;
        if (i > start && ++n > skip) {
            field(line.substr(start, i - start));
        }
    }
}

// How the file installed under a local name stands against the digest recorded for it.
enum class MemberCheck { Matches, Missing, Differs, Refused };

MemberCheck CheckInstalled(const std::string& appDir, std::string_view localName,
                           const Sha256Digest& digest) {
    if (!IsCheckableLocalName(localName)) {
        return MemberCheck::Refused;
    }
    const std::string path = appDir + std::string(localName);
    if (!platform::FileExists(platform::NativePath(path))) {
        return MemberCheck::Missing;
    }
    return Sha256OfFile(path) == std::optional<Sha256Digest>(digest) ? MemberCheck::Matches
                                                                     : MemberCheck::Differs;
}

}  // namespace

std::string FormatNamedDigestField(std::string_view prefix, std::string_view localName,
                                   const Sha256Digest& digest) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string field(prefix);
    field += ToHex(digest);
    field += kMemberNameSeparator;
    for (const char c : localName) {
        const auto byte = static_cast<unsigned char>(c);
        if (NeedsEscape(byte)) {
            field += kNameEscape;
            field += kHex[byte >> 4];
            field += kHex[byte & 0x0F];
        } else {
            field += c;
        }
    }
    return field;
}

std::optional<MemberDigest> ParseNamedDigest(std::string_view text) {
    const std::size_t hexSize = kSha256Size * 2;
    const std::optional<Sha256Digest> digest = ParseSha256Hex(text.substr(0, hexSize));
    if (!digest || text.size() <= hexSize + 1 || text[hexSize] != kMemberNameSeparator) {
        return std::nullopt;
    }
    std::optional<std::string> name = UnescapeName(text.substr(hexSize + 1));
    if (!name || name->empty()) {
        return std::nullopt;
    }
    return MemberDigest{std::move(*name), *digest};
}

std::string FormatMemberDigestField(std::string_view localName, const Sha256Digest& digest) {
    return FormatNamedDigestField(kMemberDigestPrefix, localName, digest);
}

std::optional<std::vector<MemberDigest>> PackageMemberDigests(std::string_view line) {
    std::vector<MemberDigest> members;
    bool malformed = false;
    // Past the five fields of a line (a changed-file entry puts "U" and an index first), so
    // no name or version is ever read as a member.
    const int skip = IsChangedFileEntry(line) ? 7 : 5;
    ForEachFieldAfter(line, skip, [&](std::string_view field) {
        if (malformed || field.substr(0, kMemberDigestPrefix.size()) != kMemberDigestPrefix) {
            return;
        }
        std::optional<MemberDigest> member =
            ParseNamedDigest(field.substr(kMemberDigestPrefix.size()));
        if (!member) {
            malformed = true;
            return;
        }
        members.push_back(std::move(*member));
    });
    if (malformed) {
        return std::nullopt;
    }
    return members;
}

bool ServedBytesMatch(std::string_view entry, std::string_view bytes) {
    const DigestField served = TodoEntryDigests(entry).served;
    // Without a valid digest the answer doesn't depend on the bytes, so hashing is skipped: absent
    // gives true, malformed false.
    if (served.state != DigestField::State::Valid)
        return Matches(served, std::nullopt);
    return Matches(served, Sha256Of(bytes));
}

bool ServedDigestMatches(std::string_view entry, const Sha256Digest& digest) {
    return Matches(TodoEntryDigests(entry).served, digest);
}

bool ServedFileMatches(std::string_view entry, const std::string& path) {
    const DigestField served = TodoEntryDigests(entry).served;
    if (served.state != DigestField::State::Valid)
        return Matches(served, std::nullopt);
    return Matches(served, Sha256OfFile(path));
}

bool InstalledFileMatches(std::string_view entry, const std::string& appDir) {
    const TodoEntry fields = ParseTodoEntry(entry);
    if (IsType(fields, 'C')) {
        const std::optional<std::vector<MemberDigest>> members = PackageMemberDigests(entry);
        if (!members || members->empty()) {
            return false;
        }
        for (const MemberDigest& member : *members) {
            if (CheckInstalled(appDir, member.localName, member.digest) != MemberCheck::Matches) {
                return false;
            }
        }
        return true;
    }
    const DigestField installed = TodoEntryDigests(entry).installed;
    if (installed.state != DigestField::State::Valid || !InstallsOneFile(fields)) {
        return false;
    }
    return CheckInstalled(appDir, fields.localName, installed.digest) == MemberCheck::Matches;
}

DigestField InstalledDigestFor(const LineList& serverList, std::string_view localName) {
    for (std::size_t i = 1; i < serverList.size(); ++i) {
        const std::string_view line = serverList[i];
        const TodoEntry fields = ParseTodoEntry(line);
        if (fields.changedFile) {
            continue;
        }
        if (InstallsOneFile(fields) && NamesMatch(fields.localName, localName)) {
            return ServerLineDigests(line).installed;
        }
        if (!IsType(fields, 'C')) {
            continue;
        }
        const std::optional<std::vector<MemberDigest>> members = PackageMemberDigests(line);
        if (!members) {
            // A damaged member field may be the one naming it: nothing it names is trusted.
            DigestField malformed;
            malformed.state = DigestField::State::Malformed;
            return malformed;
        }
        for (const MemberDigest& member : *members) {
            if (NamesMatch(member.localName, localName)) {
                DigestField found;
                found.state = DigestField::State::Valid;
                found.digest = member.digest;
                return found;
            }
        }
    }
    return {};
}

NewsPageVerdict CheckNewsPage(std::string_view header, const std::string& path, bool keyed) {
    std::optional<std::string_view> field;
    ForEachFieldAfter(header, 0, [&](std::string_view f) {
        if (!field && f.substr(0, kBulletinDigestPrefix.size()) == kBulletinDigestPrefix) {
            field = f.substr(kBulletinDigestPrefix.size());
        }
    });
    if (!field) {
        return keyed ? NewsPageVerdict::NotVouched : NewsPageVerdict::Unchecked;
    }
    const std::optional<Sha256Digest> digest = ParseSha256Hex(*field);
    return digest && Sha256OfFile(path) == digest ? NewsPageVerdict::Matches
                                                  : NewsPageVerdict::Differs;
}

template <typename Lines>
std::vector<InstallMismatch> FindMismatches(const Lines& serverList, const std::string& appDir) {
    std::vector<InstallMismatch> mismatches;
    // A name that leads outside the game folder is never looked at: whether it exists would
    // tell the list's author about files elsewhere on the player's machine.
    auto check = [&](std::string_view localName, const Sha256Digest& digest,
                     std::string_view package) {
        InstallMismatch mismatch{std::string(localName), InstallMismatch::Kind::Differs,
                                 std::string(package)};
        switch (CheckInstalled(appDir, localName, digest)) {
            case MemberCheck::Matches:
                return;
            case MemberCheck::Missing:
                mismatch.kind = InstallMismatch::Kind::Missing;
                break;
            case MemberCheck::Differs:
                break;
            case MemberCheck::Refused:
                mismatch.kind = InstallMismatch::Kind::Refused;
                break;
        }
        mismatches.push_back(std::move(mismatch));
    };
    for (std::size_t i = 1; i < serverList.size(); ++i) {
        const std::string_view line = serverList[i];
        const TodoEntry fields = ParseTodoEntry(line);
        if (fields.changedFile || fields.localName.empty()) {
            continue;
        }
        if (IsType(fields, 'C')) {
            if (const auto members = PackageMemberDigests(line)) {
                for (const MemberDigest& member : *members) {
                    check(member.localName, member.digest, fields.localName);
                }
            }
            continue;
        }
        const DigestField installed = ServerLineDigests(line).installed;
        if (installed.state == DigestField::State::Valid && InstallsOneFile(fields)) {
            check(fields.localName, installed.digest, {});
        }
    }
    return mismatches;
}

std::vector<InstallMismatch> FindInstallMismatches(const std::vector<std::string>& serverList,
                                                   const std::string& appDir) {
    return FindMismatches(serverList, appDir);
}

std::vector<InstallMismatch> FindInstallMismatches(const LineList& serverList,
                                                   const std::string& appDir) {
    return FindMismatches(serverList, appDir);
}

}  // namespace orvane::update
