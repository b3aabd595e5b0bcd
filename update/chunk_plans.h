#pragma once

// The chunk plans of a whole update run, made before the run fetches any file: each changed
// file that will be rebuilt from chunks has its index fetched and its installed file cut, so
// the bytes to fetch and the bytes reused are known up front and the overall progress counts
// them instead of the whole files' sizes.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "update/chunk_rebuild.h"
#include "update/chunk_store.h"
#include "update/transfer.h"

namespace orvane::update {

// The plans kept for their entries hold at most this many chunks of installed files between
// them (about 100 bytes each: some 25 MiB, or 16 GiB of installed files at 64 KiB a chunk).
// Past it a plan's figures are kept and the plan itself is made again at its entry's turn.
inline constexpr std::size_t kMaxPlannedChunks = std::size_t{1} << 18;

// Whether a to-do entry is one the run rebuilds from chunks when it can: a changed "E" or "O"
// file with a usable local name whose line names a chunk index and a valid installed digest.
bool IsChunkedEntry(std::string_view entryLine);

// The most the served index of an entry may have: what its installed size allows (a record
// for every least-sized chunk), within kMaxChunkIndexSize.
std::uint64_t ChunkIndexBound(std::string_view entryLine);

// Indexes fetched together with several gets at once hold at most this many bytes in memory
// (each counted at its bound).
inline constexpr std::uint64_t kMaxIndexBatchBytes = std::uint64_t{64} << 20;

// What planning found for one entry.
struct PlannedChunks {
    enum class State {
        NotChunked,  // fetched whole as ever
        Planned,     // the figures below hold
        Failed,      // its index could not be had: `reason`, and the whole file is fetched
    };
    State state = State::NotChunked;
    std::uint64_t bytesToFetch = 0;  // of the chunks to fetch, decoded (kept ones not counted)
    std::uint64_t bytesReused = 0;   // taken from the installed file
    std::uint64_t indexBytes = 0;    // the index as served (already fetched)
    std::string reason;
};

class RunChunkPlans {
public:
    // Plans every chunked entry of `todo` through `transfer`: their indexes fetched (several
    // at once when the transfer offers it), their installed files cut. Then the chunks kept
    // below `appDir` by earlier runs that the list no longer names are removed, and the kept
    // plans share them and fetch ahead across files. Stops early (the rest counted as not
    // chunked, nothing removed) once `stopped` says the run is over.
    RunChunkPlans(const std::vector<std::string>& todo, const std::string& appDir,
                  Transfer& transfer, const std::function<bool()>& stopped,
                  std::size_t maxChunksKept = kMaxPlannedChunks);

    const std::vector<PlannedChunks>& Entries() const { return m_entries; }
    // The plan of entry `i` when it was kept; nullptr otherwise.
    const ChunkPlan* PlanOf(std::size_t i) const;
    // Frees the plan of entry `i` once it has been used.
    void Forget(std::size_t i);
    // The run's kept chunks; nullptr when planning stopped early.
    const ChunkStore* Store() const { return m_store.get(); }

private:
    std::unique_ptr<ChunkStore> m_store;  // outlives the plans that point to it
    std::vector<PlannedChunks> m_entries;
    std::vector<std::unique_ptr<ChunkPlan>> m_plans;
};

}  // namespace orvane::update
