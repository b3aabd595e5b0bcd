#pragma once

// What a partly fetched file is kept under, so that a later fetch of the same version of the
// same served file, in this run or the next, can continue it instead of starting over.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::update {

// Files served smaller than this are fetched whole again: below it a continued fetch saves
// less than a couple of round trips on a slow link, and a gzip file's kept copy of its served
// bytes would cost every small file of a game a second write.
inline constexpr std::uint64_t kResumeMinBytes = std::uint64_t{4} << 20;

// One version of one served file: the same remote name, size and served digest (field 6), or
// without a digest the same time field. Never another version's bytes.
struct ResumeKey {
    std::string remoteName;
    std::uint64_t size = 0;
    std::string version;
};

// The key of a to-do entry; nothing when the entry is not to be continued (a size under
// kResumeMinBytes or unreadable, a malformed served digest).
std::optional<ResumeKey> ResumeKeyOf(std::string_view todoEntry);

// "<base>.orvane-part-" and 16 hex digits naming the key: the partial file beside `base`.
inline constexpr std::string_view kPartialMark = ".orvane-part-";
std::string PartialPath(const std::string& base, const ResumeKey& key);

}  // namespace orvane::update
