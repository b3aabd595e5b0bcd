#include "net/ftp_listing.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/ascii.h"

namespace orvane::net {
namespace {

// Offsets are 32-bit: 4096 block spans. Half of that as the bound leaves room for the part
// of each block that a line too long for its rest leaves unused.
constexpr std::int64_t kMaxAddressable = std::numeric_limits<std::uint32_t>::max() / 2;

}  // namespace

FtpListing::FtpListing(std::int64_t maxBytes)
    : m_maxBytes(std::clamp<std::int64_t>(maxBytes, 0, kMaxAddressable)) {}

bool FtpListing::Append(std::string_view line) {
    const std::int64_t cost = static_cast<std::int64_t>(line.size()) + kListingLineCost;
    if (line.size() > kMaxListingLine || m_cost + cost > m_maxBytes) {
        ++m_dropped;
        return false;
    }
    // A line goes whole into one block; a full block is never the home of a new line, even
    // an empty one, so every start offset lies inside the span of its own block.
    const bool fits = !m_blocks.empty() && m_blockUsed.back() < m_blockSize.back() &&
                      m_blockSize.back() - m_blockUsed.back() >= line.size();
    if (!fits) {
        const std::size_t next = m_blocks.empty()
                                     ? kFirstBlock
                                     : std::min<std::size_t>(m_blockSize.back() * 2, kBlockSpan);
        const std::size_t size = std::max(next, std::max<std::size_t>(line.size(), 1));
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(size));
        m_blockSize.push_back(static_cast<std::uint32_t>(size));
        m_blockUsed.push_back(0);
        m_held += size;
    }
    const std::size_t block = m_blocks.size() - 1;
    const std::uint32_t offset = m_blockUsed.back();
    if (!line.empty()) {
        std::memcpy(m_blocks.back().get() + offset, line.data(), line.size());
    }
    m_blockUsed.back() = static_cast<std::uint32_t>(offset + line.size());
    m_starts.push_back(static_cast<std::uint32_t>(block * kBlockSpan + offset));
    m_cost += cost;
    return true;
}

void FtpListing::Clear() {
    std::vector<std::unique_ptr<char[]>>().swap(m_blocks);
    std::vector<std::uint32_t>().swap(m_blockSize);
    std::vector<std::uint32_t>().swap(m_blockUsed);
    std::deque<std::uint32_t>().swap(m_starts);
    m_cost = 0;
    m_dropped = 0;
    m_held = 0;
}

FtpListingLine FtpListing::operator[](std::size_t index) const {
    const std::uint32_t start = m_starts[index];
    const std::size_t block = start / kBlockSpan;
    const std::size_t offset = start % kBlockSpan;
    std::size_t end = m_blockUsed[block];
    if (index + 1 < m_starts.size() && m_starts[index + 1] / kBlockSpan == block) {
        end = m_starts[index + 1] % kBlockSpan;
    }
    return std::string_view(m_blocks[block].get() + offset, end - offset);
}

bool FtpListing::Contains(std::string_view name) const {
    for (const FtpListingLine line : *this) {
        if (platform::EqualsIgnoringAsciiCase(line, name)) {
            return true;
        }
    }
    return false;
}

}  // namespace orvane::net
