/*
 * Derives a resume key from a to-do entry and turns that key into a partial file's path. Equal
 * keys give equal paths, so a later run finds the same file without stored state.
 */
#include "update/resume_key.h"

#include "platform/error.h"
#include "update/digest.h"
#include "update/signed_list.h"
#include "update/update_list.h"

namespace orvane::update {

std::optional<ResumeKey> ResumeKeyOf(std::string_view todoEntry) {
    ResumeKey key;
    try {
        const TodoEntry entry = ParseTodoEntry(todoEntry);
        const std::int64_t size = ParseDecimalField(entry.size);
        // The sign is tested before the cast, as -1 would become a huge unsigned size and pass.
        // 4194304 bytes is accepted, 4194303 is not.
        if (size < 0 || static_cast<std::uint64_t>(size) < kResumeMinBytes) {
            return std::nullopt;
        }
        key.remoteName = entry.remoteName;
        key.size = static_cast<std::uint64_t>(size);
        const DigestField served = TodoEntryDigests(todoEntry).served;
        switch (served.state) {
            case DigestField::State::Valid:
                key.version = "sha256=" + ToHex(served.digest);
                break;
            case DigestField::State::Absent:
                key.version = "time=" + entry.version;
                break;
            // A damaged digest doesn't fall back to the time field.
            case DigestField::State::Malformed:
                return std::nullopt;
        }
    } catch (const Error&) {
        return std::nullopt;
    }
    return key;
}

std::string PartialPath(const std::string& base, const ResumeKey& key) {
    // Only the name's digest goes into the file name: remote names may hold anything.
    const std::string identity =
        key.remoteName + '\n' + std::to_string(key.size) + '\n' + key.version;
    // The line breaks in `identity` keep name "a1" with size 2 distinct from "a" with size 12.
    return base + std::string(kPartialMark) + ToHex(Sha256Of(identity)).substr(0, 16);
}

}  // namespace orvane::update
