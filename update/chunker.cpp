#include "update/chunker.h"

#include <algorithm>
#include <bit>

#include "platform/error.h"
#include "update/digest.h"

namespace orvane::update {
namespace {

// How far the masks stray from the average's bit count (normalisation level 2).
constexpr int kNormalisationBits = 2;

// A mask of the `bits` highest bits: in the gear hash a high bit depends on the last 64
// bytes, a low one only on the last few, so the high bits make the wider window.
std::uint64_t HighBits(int bits) {
    return bits <= 0 ? 0 : ~std::uint64_t{0} << (64 - bits);
}

std::array<std::uint64_t, 256> MakeGearTable() {
    std::array<std::uint64_t, 256> table{};
    for (int value = 0; value < 256; ++value) {
        const char byte = static_cast<char>(value);
        const Sha256Digest digest = Sha256Of(std::string_view(&byte, 1));
        std::uint64_t word = 0;
        for (int i = 7; i >= 0; --i) {
            word = (word << 8) | digest[static_cast<std::size_t>(i)];
        }
        table[static_cast<std::size_t>(value)] = word;
    }
    return table;
}

}  // namespace

bool ValidChunkSizes(const ChunkSizes& sizes) {
    return sizes.min >= kMinChunkSize && sizes.min < sizes.average && sizes.average < sizes.max &&
           sizes.max <= kMaxChunkSize && std::has_single_bit(sizes.average);
}

const std::array<std::uint64_t, 256>& GearTable() {
    static const std::array<std::uint64_t, 256> table = MakeGearTable();
    return table;
}

Chunker::Chunker(const ChunkSizes& sizes) : m_sizes(sizes), m_gear(GearTable().data()) {
    if (!ValidChunkSizes(sizes)) {
        throw Error("chunk sizes " + std::to_string(sizes.min) + "/" +
                    std::to_string(sizes.average) + "/" + std::to_string(sizes.max) +
                    " cannot be used: the average must be a power of two between the least and "
                    "the largest size, within " +
                    std::to_string(kMinChunkSize) + " to " + std::to_string(kMaxChunkSize) +
                    " bytes");
    }
    const int bits = std::countr_zero(sizes.average);
    m_maskSmall = HighBits(bits + kNormalisationBits);
    m_maskLarge = HighBits(bits - kNormalisationBits);
}

std::size_t Chunker::Scan(std::string_view bytes, bool& ends) {
    ends = false;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    std::size_t i = 0;
    // The first `min` bytes of a chunk are never a cut point, so they are not hashed either.
    if (m_length < m_sizes.min) {
        const std::size_t skip =
            static_cast<std::size_t>(std::min<std::uint64_t>(m_sizes.min - m_length, size));
        i = skip;
        m_length += skip;
        if (m_length < m_sizes.min) {
            return size;
        }
        m_hash = 0;
    }
    std::uint64_t hash = m_hash;
    const std::uint64_t* gear = m_gear;
    // Hash until the average with the small mask, then until the largest with the large one.
    const auto run = [&](std::uint64_t limit, std::uint64_t mask) {
        const std::size_t stop =
            m_length >= limit
                ? i
                : i + static_cast<std::size_t>(std::min<std::uint64_t>(limit - m_length, size - i));
        const std::size_t start = i;
        for (; i < stop; ++i) {
            hash = (hash << 1) + gear[data[i]];
            if ((hash & mask) == 0) {
                ++i;
                m_length += i - start;
                return true;
            }
        }
        m_length += i - start;
        return false;
    };
    bool cut = run(m_sizes.average, m_maskSmall) || run(m_sizes.max, m_maskLarge);
    if (!cut && m_length >= m_sizes.max) {
        cut = true;  // the largest size reached: cut whatever the hash says
    }
    if (cut) {
        ends = true;
        m_length = 0;
        m_hash = 0;
        return i;
    }
    m_hash = hash;
    return i;
}

std::vector<std::uint32_t> ChunkLengths(std::string_view bytes, const ChunkSizes& sizes) {
    std::vector<std::uint32_t> lengths;
    Chunker chunker(sizes);
    std::uint64_t current = 0;
    while (!bytes.empty()) {
        bool ends = false;
        const std::size_t used = chunker.Scan(bytes, ends);
        current += used;
        bytes.remove_prefix(used);
        if (ends) {
            lengths.push_back(static_cast<std::uint32_t>(current));
            current = 0;
        }
    }
    if (current > 0) {
        lengths.push_back(static_cast<std::uint32_t>(current));
    }
    return lengths;
}

}  // namespace orvane::update
