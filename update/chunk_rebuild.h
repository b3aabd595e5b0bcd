#pragma once

// The patcher's side of delta updates: a changed file rebuilt from the chunks the installed
// file already has plus the ones fetched, checked whole before it replaces the installed
// file. Anything missing or wrong leaves the installed file as it was and says why, so the
// caller fetches the whole file instead.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "update/chunk_index.h"
#include "update/digest.h"
#include "update/transfer.h"

namespace orvane::platform {
class File;
}

namespace orvane::update {

// The largest served chunk accepted: a gzip member of the largest chunk that compression made
// no smaller, with room for its header and deflate's stored blocks.
std::uint64_t MaxServedChunkSize(const ChunkSizes& sizes);
// The same for a chunk of `length` bytes.
std::uint64_t MaxServedBytesOf(std::uint64_t length);

// Local work on a large file (cutting it, copying its chunks) goes in slices of about this
// many bytes, between which the transfer may let the window breathe or stop the run.
inline constexpr std::size_t kBreathSliceBytes = std::size_t{2} << 20;

class ChunkStore;

// Fills `bytes` from the file's position on; false when it ends or fails first.
bool ReadFully(platform::File& file, std::string& bytes);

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
// `breathe`, when given, is called between blocks; once it answers true the cut stops, with
// `stopped` set and nothing returned.
LocalChunks CutLocalFile(const std::string& nativePath, const ChunkSizes& sizes,
                         const std::function<bool()>& breathe = {}, bool* stopped = nullptr);

// What a rebuild needs, known before anything but the index is fetched.
struct ChunkPlan {
    ChunkIndex index;
    LocalChunks local;
    std::uint64_t bytesReused = 0;   // of the new file, taken from the installed one
    std::uint64_t bytesToFetch = 0;  // of the new file, in chunks to fetch (decoded)
    std::size_t chunksToFetch = 0;   // distinct chunks
    std::uint64_t indexBytes = 0;    // the index as served
    ChunkStore* store = nullptr;     // the run's kept chunks, when it keeps them
};

// Fetches the index `digest` through `transfer` (checked against its name and its bounds) and
// cuts the installed file at `localPath` (a program path), letting the window breathe
// between slices of the cut. Nothing, with `reason` set, when the index cannot be had, and
// with `stopped` set as well when the run ended during the cut.
std::optional<ChunkPlan> PlanChunkRebuild(Transfer& transfer, const Sha256Digest& digest,
                                          const std::string& localPath, std::string& reason,
                                          bool* stopped = nullptr);
// The same with the index's served bytes already fetched.
std::optional<ChunkPlan> PlanFromIndex(Transfer& transfer, std::string_view served,
                                       const Sha256Digest& digest, const std::string& localPath,
                                       std::string& reason, bool* stopped = nullptr);
// Its first half: the served index checked against its name and read, into a plan without
// the installed file's chunks; nothing, with `reason` set, when it is not sound.
std::optional<ChunkPlan> PlanOfIndex(std::string_view served, const Sha256Digest& digest,
                                     std::string& reason);
// Its second, once `plan.local` holds the installed file's chunks: what is reused and what is
// to fetch.
void CountPlan(ChunkPlan& plan);

// Fetches one served file of the chunk folder, at most `limit` bytes (over FTP through a
// download beside `besidePath`); nothing, with `reason` set, when it cannot be had whole.
std::optional<std::string> FetchServedFile(Transfer& transfer, const std::string& served,
                                           std::uint64_t limit, const std::string& besidePath,
                                           std::string& reason);
// The chunk's bytes from its served gzip member: exactly `record.length` bytes whose SHA-256
// is its name, or nothing with `reason` set.
std::optional<std::string> DecodeServedChunk(std::string_view member, const ChunkRecord& record,
                                             const std::string& served, std::string& reason);

// What a rebuild came to.
struct ChunkRebuildResult {
    bool rebuilt = false;            // the new file is in place at localPath
    bool stopped = false;            // the run ended meanwhile: nothing to fall back to
    std::string reason;              // why not, naming the file or chunk; empty when rebuilt
    std::uint64_t bytesFetched = 0;  // served bytes of the chunks fetched
    std::uint64_t bytesReused = 0;
};

// Writes the file the plan's index describes to the temporary beside `localPath`, from the
// installed file's chunks and fetched ones (each checked against its name and length), checks
// the whole against `installedDigest` and renames it over the installed file. On any fault
// the temporary is removed and the installed file is untouched. Between slices of the work
// the transfer may let the window breathe; a run that ends there stops the rebuild the same
// way, with `stopped` set.
ChunkRebuildResult RebuildFromChunks(Transfer& transfer, const ChunkPlan& plan,
                                     const std::string& localPath,
                                     const Sha256Digest& installedDigest);

}  // namespace orvane::update
