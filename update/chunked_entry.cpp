#include "update/chunked_entry.h"

#include "platform/paths.h"
#include "platform/permissions.h"
#include "update/chunk_index.h"
#include "update/signed_list.h"

namespace orvane::update {

std::optional<ChunkRebuildResult> ApplyChunkedEntry(std::string_view entryLine,
                                                    const std::string& localPath,
                                                    Transfer& transfer, const ChunkPlan* plan) {
    const std::optional<Sha256Digest> index = ChunkIndexOfLine(entryLine);
    const DigestField installed = TodoEntryDigests(entryLine).installed;
    // Without the whole file's digest a rebuilt file could not be checked: never rebuilt.
    if (!index || installed.state != DigestField::State::Valid) {
        return std::nullopt;
    }
    ChunkRebuildResult result;
    std::optional<ChunkPlan> made;
    if (plan == nullptr) {
        made = PlanChunkRebuild(transfer, *index, localPath, result.reason, &result.stopped);
        if (!made) {
            return result;
        }
        plan = &*made;
    }
    // The new file keeps what the old one allowed (on POSIX: a program stays executable).
    const std::string native = platform::NativePath(localPath);
    const auto bits = platform::FilePermissions(native);
    result = RebuildFromChunks(transfer, *plan, localPath, installed.digest);
    if (result.rebuilt && bits) {
        platform::SetFilePermissions(native, *bits);
    }
    return result;
}

}  // namespace orvane::update
