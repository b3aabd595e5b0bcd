#pragma once

// The chunk index of a file cut into content-defined chunks, and the chunk folder that holds
// the chunks and indexes of every version beside the update list. See docs/formats.md.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "update/chunker.h"
#include "update/digest.h"

namespace orvane::update {

// The folder beside update3.dat. No served name of a game file can be it: the publisher
// refuses one that would be.
inline constexpr std::string_view kChunkFolderName = "orvane-chunks";
// A chunk's file: its SHA-256 (of the chunk's own bytes) in hex, then this; one gzip member.
inline constexpr std::string_view kChunkSuffix = ".gz";
// An index's file: its SHA-256 (of the index's bytes) in hex, then this.
inline constexpr std::string_view kChunkIndexSuffix = ".idx";

// The field of an update list line, after the seventh, that names the file's chunk index.
inline constexpr std::string_view kChunkIndexField = "chunks=";

// The index layout: a fixed header, then one record per chunk, numbers little-endian.
inline constexpr char kChunkIndexMagic[8] = {'O', 'R', 'V', 'I', 'D', 'X', '1', '\n'};
inline constexpr std::size_t kChunkIndexMagicOffset = 0;
inline constexpr std::size_t kChunkIndexMinOffset = 8;       // u32: the cutter's least size
inline constexpr std::size_t kChunkIndexAverageOffset = 12;  // u32: its average
inline constexpr std::size_t kChunkIndexMaxOffset = 16;      // u32: its largest size
inline constexpr std::size_t kChunkIndexCountOffset = 20;    // u32: the chunk count
inline constexpr std::size_t kChunkIndexTotalOffset = 24;    // u64: the file's size
inline constexpr std::size_t kChunkIndexHeaderSize = 32;
// A record: u32 length, then the chunk's SHA-256.
inline constexpr std::size_t kChunkRecordSize = 4 + kSha256Size;
// The largest index read: 932,000 chunks, a file of 15 GiB even if every chunk were the least.
inline constexpr std::size_t kMaxChunkIndexSize = 32 * 1024 * 1024;

struct ChunkRecord {
    std::uint32_t length = 0;
    Sha256Digest digest{};
    bool operator==(const ChunkRecord&) const = default;
};

// What an index says of a file: the cutter it was cut with, its size and its chunks in order.
struct ChunkIndex {
    ChunkSizes sizes = kDefaultChunkSizes;
    std::uint64_t totalSize = 0;
    std::vector<ChunkRecord> chunks;
};

// The bytes of an index. Raises orvane::Error for one ParseChunkIndex would refuse.
std::string FormatChunkIndex(const ChunkIndex& index);

// Reads an index, every bound checked: the magic, sizes a cutter can use, a size that is
// exactly the header and `count` records and at most kMaxChunkIndexSize, every length from 1
// to the largest size and every one but the last at least the least size, and lengths that
// add up to the file's size. Raises orvane::Error saying what is wrong.
ChunkIndex ParseChunkIndex(std::string_view bytes);

// "<hex>.gz" and "<hex>.idx": names within the chunk folder.
std::string ChunkFileName(const Sha256Digest& digest);
std::string ChunkIndexFileName(const Sha256Digest& digest);
// The same below the list's folder on the server: "orvane-chunks/<name>".
std::string ServedChunkPath(const Sha256Digest& digest);
std::string ServedChunkIndexPath(const Sha256Digest& digest);

// Whether a file name is one the chunk folder holds: 64 lower-case hex digits, then
// kChunkSuffix or kChunkIndexSuffix.
bool IsChunkFolderFileName(std::string_view name);

// The digest a line's chunk field names (the first field after the seventh that begins with
// kChunkIndexField); nothing when it has none or a malformed one, which fetches the whole file.
std::optional<Sha256Digest> ChunkIndexOfLine(std::string_view line);

}  // namespace orvane::update
