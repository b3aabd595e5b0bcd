#pragma once

// Content-defined chunking: cut points chosen by a rolling hash of the bytes themselves, so
// an insertion or a deletion moves only the cut points around it and every other chunk keeps
// its bytes. The publisher and the patcher cut with the same cutter; a chunk's SHA-256 then
// says whether a player already has it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace orvane::update {

// The sizes a cutter works with. The average is a power of two; no chunk is shorter than
// `min` (except a stream's last) or longer than `max`.
struct ChunkSizes {
    std::uint32_t min = 0;
    std::uint32_t average = 0;
    std::uint32_t max = 0;
};

// Chosen by measurement (bench/bench_chunker.cpp): 64 KiB on average, from 16 KiB to 256 KiB.
inline constexpr ChunkSizes kDefaultChunkSizes{16 * 1024, 64 * 1024, 256 * 1024};

// Bounds any cutter is held to, whatever a chunk index asks for: a chunk never needs more
// memory than kMaxChunkSize.
inline constexpr std::uint32_t kMinChunkSize = 256;
inline constexpr std::uint32_t kMaxChunkSize = 4 * 1024 * 1024;

// Whether a cutter can work with these sizes: kMinChunkSize <= min < average < max <=
// kMaxChunkSize and a power-of-two average.
bool ValidChunkSizes(const ChunkSizes& sizes);

// The 256 values of the gear hash: the first eight bytes (little-endian) of SHA-256 of each
// byte value, so every build on every system has the same table.
const std::array<std::uint64_t, 256>& GearTable();

// Cuts a stream fed in pieces of any size; memory is a few words whatever the length.
// Normalised chunking: below the average a cut needs two more hash bits to be zero, above it
// two fewer, which keeps chunk lengths close to the average.
class Chunker {
public:
    // Raises orvane::Error for sizes ValidChunkSizes refuses.
    explicit Chunker(const ChunkSizes& sizes = kDefaultChunkSizes);

    // Scans the start of `bytes` as the continuation of the current chunk. Returns how many
    // of them belong to it: all of them when it goes on past them, or up to and including the
    // chunk's last byte, when `ends` is set and the next call starts a new chunk.
    std::size_t Scan(std::string_view bytes, bool& ends);

    // Forgets the current chunk: the next byte starts a new stream.
    void Reset() {
        m_hash = 0;
        m_length = 0;
    }

    // Bytes of the current, unfinished chunk so far.
    std::uint64_t Pending() const { return m_length; }

    const ChunkSizes& Sizes() const { return m_sizes; }

private:
    ChunkSizes m_sizes;
    std::uint64_t m_maskSmall = 0;  // before the average: more bits, cuts rarer
    std::uint64_t m_maskLarge = 0;  // after it: fewer bits, cuts likelier
    const std::uint64_t* m_gear = nullptr;
    std::uint64_t m_hash = 0;
    std::uint64_t m_length = 0;
};

// The chunk lengths of a whole block of bytes, in order (the last may be short). For tests
// and small inputs; streams use Chunker.
std::vector<std::uint32_t> ChunkLengths(std::string_view bytes,
                                        const ChunkSizes& sizes = kDefaultChunkSizes);

}  // namespace orvane::update
