/*
 * Checks files against the SHA-256 digests carried in list entries. The served checks compare
 * bytes in memory, a ready digest or a file with an entry's served field, and share Matches, which
 * lets an entry without a digest pass. The installed checks hash files under the game folder and
 * need a valid digest, a single-file type and a checkable local name. FindMismatches walks a whole
 * server list and collects what is missing, different or refused.
 */
#include "update/entry_digests.h"

#include "platform/ascii.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "update/digest.h"
#include "update/local_names.h"
#include "update/signed_list.h"
#include "update/update_list.h"

namespace orvane::update {
namespace {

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

// "E" and "O" install the served file itself (decoded or as it is); a package installs
// several, so no one digest describes what it installs.
bool InstallsOneFile(const TodoEntry& entry) {
    return entry.type.size() == 1 &&
           (platform::FoldAscii(entry.type[0]) == 'E' || platform::FoldAscii(entry.type[0]) == 'O');
}

}  // namespace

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

// Stricter than the served checks: an absent digest gives false here, so true means the file on
// disk was hashed and found equal.
bool InstalledFileMatches(std::string_view entry, const std::string& appDir) {
    const DigestField installed = TodoEntryDigests(entry).installed;
    const TodoEntry fields = ParseTodoEntry(entry);
    if (installed.state != DigestField::State::Valid || !InstallsOneFile(fields) ||
        !IsCheckableLocalName(fields.localName)) {
        return false;
    }
    const std::optional<Sha256Digest> actual = Sha256OfFile(appDir + fields.localName);
    return actual && *actual == installed.digest;
}

template <typename Lines>
std::vector<InstallMismatch> FindMismatches(const Lines& serverList, const std::string& appDir) {
    std::vector<InstallMismatch> mismatches;
    // Starts at 1: the first element is not treated as an entry, and a list of zero or one
    // elements gives no mismatches.
    for (std::size_t i = 1; i < serverList.size(); ++i) {
        const std::string_view line = serverList[i];
        const DigestField installed = ServerLineDigests(line).installed;
        const TodoEntry fields = ParseTodoEntry(line);
        if (installed.state != DigestField::State::Valid || !InstallsOneFile(fields) ||
            fields.changedFile || fields.localName.empty()) {
            continue;
        }
        // A name that leads outside the game folder is never looked at: whether it exists
        // would tell the list's author about files elsewhere on the player's machine.
        if (!IsCheckableLocalName(fields.localName)) {
            mismatches.push_back({fields.localName, InstallMismatch::Kind::Refused});
            continue;
        }
        const std::string path = appDir + fields.localName;
        // Existence is tested first because Sha256OfFile returns nothing both for a missing file
        // and for an unreadable one; the latter then compares unequal and is reported as Differs.
        if (!platform::FileExists(platform::NativePath(path))) {
            mismatches.push_back({fields.localName, InstallMismatch::Kind::Missing});
        } else if (Sha256OfFile(path) != std::optional<Sha256Digest>(installed.digest)) {
            mismatches.push_back({fields.localName, InstallMismatch::Kind::Differs});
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
