#include "update/removed_files.h"

#include <unordered_set>

#include "platform/file.h"
#include "platform/paths.h"
#include "update/list_line.h"
#include "update/local_names.h"
#include "update/update_list.h"

namespace orvane::update {
namespace {

constexpr int kTypeField = 1;
constexpr int kLocalNameField = 3;

// A set of local names under NamesMatch.
class NameSet {
public:
    // False when a name that folds to the same bytes is already held, which is how
    // ParseRemovedFiles detects repeats.
    bool Insert(std::string_view name) { return m_names.insert(Folded(name)).second; }
    bool Contains(std::string_view name) const { return m_names.count(Folded(name)) > 0; }

private:
    static std::string Folded(std::string_view name) {
        std::string folded(name);
        for (char& c : folded) {
            c = FoldNameByte(c);
        }
        return folded;
    }
    std::unordered_set<std::string> m_names;
};

bool IsType(std::string_view line, char letter) {
    // The size test comes first because an empty type field has no type[0] to read.
    const std::string_view type = FieldView(kTypeField, line);
    return type.size() == 1 && FoldNameByte(type[0]) == FoldNameByte(letter);
}

}  // namespace

std::string FormatRemovedFileField(std::string_view localName, const Sha256Digest& digest) {
    return FormatNamedDigestField(kRemovedFilePrefix, localName, digest);
}

std::vector<MemberDigest> ParseRemovedFiles(std::string_view header) {
    std::vector<MemberDigest> removed;
    NameSet seen;
    // One pass over the fields: a header may hold thousands of them.
    std::size_t i = 0;
    // The limit counts accepted files, so malformed or repeated fields don't use it up.
    while (i < header.size() && removed.size() < kMaxRemovedFiles) {
        while (i < header.size() && header[i] == ' ') {
            ++i;
        }
        const std::size_t start = i;
        while (i < header.size() && header[i] != ' ') {
            ++i;
        }
        const std::string_view field = header.substr(start, i - start);
        // Trailing blanks leave an empty field here; it fails this test and the loop then ends.
        if (field.substr(0, kRemovedFilePrefix.size()) != kRemovedFilePrefix) {
            continue;
        }
        std::optional<MemberDigest> file =
            ParseNamedDigest(field.substr(kRemovedFilePrefix.size()));
        // Only a field that parses claims its name, so a malformed one doesn't block a later valid
        // field for the same file.
        if (file && seen.Insert(file->localName)) {
            removed.push_back(std::move(*file));
        }
    }
    return removed;
}

std::vector<MemberDigest> RemovedFilesOfList(const LineList& serverList) {
    if (serverList.empty()) {
        return {};
    }
    std::vector<MemberDigest> removed = ParseRemovedFiles(serverList[0]);
    if (removed.empty()) {
        return removed;
    }
    // A list that both installs and removes a name is damaged: installing wins.
    NameSet installed;
    for (std::size_t i = 1; i < serverList.size(); ++i) {
        const std::string_view line = serverList[i];
        installed.Insert(FieldView(kLocalNameField, line));
        if (IsType(line, 'C')) {
            if (const auto members = PackageMemberDigests(line)) {
                for (const MemberDigest& member : *members) {
                    installed.Insert(member.localName);
                }
            }
        }
    }
    std::vector<MemberDigest> usable;
    for (MemberDigest& file : removed) {
        // Names are tested here as well as at deletion, so callers never receive one that would be
        // refused.
        if (!installed.Contains(file.localName) && IsCheckableLocalName(file.localName)) {
            usable.push_back(std::move(file));
        }
    }
    return usable;
}

std::vector<MemberDigest> InstalledRemovedFiles(const std::vector<MemberDigest>& removed,
                                                const std::string& appDir) {
    std::vector<MemberDigest> installed;
    for (const MemberDigest& file : removed) {
        if (!IsCheckableLocalName(file.localName)) {
            continue;
        }
        // No separator is added, so `appDir` has to end in one.
        const std::string path = appDir + file.localName;
        // An empty hash result compares unequal to the recorded digest, so a file that yields no
        // digest is not reported as installed.
        if (platform::FileExists(platform::NativePath(path)) &&
            Sha256OfFile(path) == std::optional<Sha256Digest>(file.digest)) {
            installed.push_back(file);
        }
    }
    return installed;
}

RemovalOutcome RemovePublishedFile(const MemberDigest& file, const std::string& appDir) {
    if (!IsCheckableLocalName(file.localName)) {
        return RemovalOutcome::Refused;
    }
    const std::string path = appDir + file.localName;
    const std::string native = platform::NativePath(path);
    if (!platform::FileExists(native)) {
        return RemovalOutcome::Absent;
    }
    // Hashed again even if InstalledRemovedFiles matched it, since the file may have changed in
    // between.
    if (Sha256OfFile(path) != std::optional<Sha256Digest>(file.digest)) {
        return RemovalOutcome::Differs;
    }
    return platform::RemoveFile(native) ? RemovalOutcome::Removed : RemovalOutcome::Failed;
}

std::size_t DropLocalLines(LineList& localList, std::string_view localName) {
    LineList kept;
    kept.reserve(localList.size());
    std::size_t dropped = 0;
    for (std::size_t i = 0; i < localList.size(); ++i) {
        // Index 0 is the header and stays whatever its fields hold. Local list lines carry the
        // name in field 1, unlike server lines, where it is field 3.
        if (i > 0 && NamesMatch(FieldView(1, localList[i]), localName)) {
            ++dropped;
        } else {
            kept.push_back(localList[i]);
        }
    }
    // With no match the caller's list is left untouched and the copy is discarded.
    if (dropped > 0) {
        localList = std::move(kept);
    }
    return dropped;
}

}  // namespace orvane::update
