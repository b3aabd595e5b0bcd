#pragma once

// The patcher's side of delta updates: a changed file rebuilt from the chunks the installed
// file already has plus the ones fetched, checked whole before it replaces the installed
// file. Anything missing or wrong leaves the installed file as it was and says why, so the
// caller fetches the whole file instead.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "update/chunk_index.h"
#include "update/digest.h"
#include "update/transfer.h"

namespace orvane::update {

// The largest served chunk accepted: a gzip member of the largest chunk that compression made
// no smaller, with room for its header and deflate's stored blocks.
std::uint64_t MaxServedChunkSize(const ChunkSizes& sizes);

// Where the chunks of a file already on disk are: offset and length by digest.
struct ChunkPlace {
    std::uint64_t offset = 0;
    std::uint32_t length = 0;
};
struct DigestHash {
    std::size_t operator()(const Sha256Digest& digest) const;
};
using LocalChunks = std::unordered_map<Sha256Digest, ChunkPlace, DigestHash>;

// Cuts the file at `nativePath` with the cutter of `sizes`; empty when it is missing or cannot
// be read. Reads it in blocks: memory is one block and the map, whatever the file's size.
LocalChunks CutLocalFile(const std::string& nativePath, const ChunkSizes& sizes);

// What a rebuild needs, known before anything but the index is fetched.
struct ChunkPlan {
    ChunkIndex index;
    LocalChunks local;
    std::uint64_t bytesReused = 0;   // of the new file, taken from the installed one
    std::uint64_t bytesToFetch = 0;  // of the new file, in chunks to fetch (decoded)
    std::size_t chunksToFetch = 0;   // distinct chunks
    std::uint64_t indexBytes = 0;    // the index as served
};

// Fetches the index `digest` through `transfer` (checked against its name and its bounds) and
// cuts the installed file at `localPath` (a program path). Nothing, with `reason` set, when
// the index cannot be had.
std::optional<ChunkPlan> PlanChunkRebuild(Transfer& transfer, const Sha256Digest& digest,
                                          const std::string& localPath, std::string& reason);

// What a rebuild came to.
struct ChunkRebuildResult {
    bool rebuilt = false;            // the new file is in place at localPath
    std::string reason;              // why not, naming the file or chunk; empty when rebuilt
    std::uint64_t bytesFetched = 0;  // served bytes of the chunks fetched
    std::uint64_t bytesReused = 0;
};

// Writes the file the plan's index describes to the temporary beside `localPath`, from the
// installed file's chunks and fetched ones (each checked against its name and length), checks
// the whole against `installedDigest` and renames it over the installed file. On any fault
// the temporary is removed and the installed file is untouched.
ChunkRebuildResult RebuildFromChunks(Transfer& transfer, const ChunkPlan& plan,
                                     const std::string& localPath,
                                     const Sha256Digest& installedDigest);

}  // namespace orvane::update
