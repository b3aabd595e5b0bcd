#pragma once

// The publisher's side of the chunk folder: files cut into chunks as they are published, each
// chunk stored once whatever file or version it belongs to, and what the previous
// publication needs carried over.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "update/chunk_index.h"
#include "update/chunker.h"
#include "update/digest.h"

namespace orvane::update {

// What cutting one file came to.
struct CutFile {
    Sha256Digest indexDigest{};      // names its index in the folder
    Sha256Digest installedDigest{};  // of the file's bytes
    std::uint64_t size = 0;
    std::size_t chunks = 0;
};

// Writes chunks and indexes into one folder (a publication's, before it is served).
class ChunkFolderWriter {
public:
    // Raises orvane::Error when `folder` cannot be created.
    explicit ChunkFolderWriter(std::filesystem::path folder,
                               const ChunkSizes& sizes = kDefaultChunkSizes);

    // Carries the index `digest` of `earlier` (an earlier publication's chunk folder) and
    // every chunk it names into this folder, as hard links where the file system allows.
    // False, carrying over nothing more, when the index is missing, damaged or not the one
    // its name says, or one of its chunks is missing.
    bool KeepFrom(const std::filesystem::path& earlier, const Sha256Digest& digest);

    // Cuts one file: Write its bytes in pieces of any size, then End. Memory stays at one
    // chunk and the file's index, whatever the file's size.
    void Write(std::string_view bytes);
    // Stores the last chunk and the file's index. Raises orvane::Error when a write fails.
    CutFile End();

    // Chunk files this writer wrote itself (not carried over), and their bytes on disk.
    std::uint64_t ChunksWritten() const { return m_chunksWritten; }
    std::uint64_t ChunkBytesWritten() const { return m_chunkBytesWritten; }
    // Every file name the folder holds now (chunks and indexes).
    const std::set<std::string>& Names() const { return m_names; }

private:
    void StoreChunk();
    void WriteWhole(const std::string& name, std::string_view bytes);

    std::filesystem::path m_folder;
    Chunker m_chunker;
    std::string m_chunk;  // the current chunk's bytes so far
    ChunkIndex m_index;
    std::optional<Sha256> m_whole;  // of the file being cut
    std::set<std::string> m_names;
    std::uint64_t m_chunksWritten = 0;
    std::uint64_t m_chunkBytesWritten = 0;
};

// The chunks an index file of `folder` names, checked against its name; nothing when it is
// missing, unreadable, damaged or another index.
std::optional<ChunkIndex> ReadChunkIndexFile(const std::filesystem::path& folder,
                                             const Sha256Digest& digest);

}  // namespace orvane::update
