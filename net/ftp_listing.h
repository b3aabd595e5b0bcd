#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::net {

// The most a listing holds by default: the sum of its lines' bytes, each line counted with
// kListingLineCost more for its place in the list.
inline constexpr std::int64_t kMaxListingBytes = 64LL * 1024 * 1024;
// What a line costs beyond its bytes: its start offset.
inline constexpr std::int64_t kListingLineCost = sizeof(std::uint32_t);
// The longest line a listing takes; a name-list line is never longer (the reply-line limit).
inline constexpr std::size_t kMaxListingLine = 64 * 1024;

// One line of a listing: a view of the listing's own bytes, valid until the listing is
// cleared or destroyed. Converts to std::string for a caller that keeps a copy.
class FtpListingLine : public std::string_view {
public:
    constexpr FtpListingLine(std::string_view text) : std::string_view(text) {}
    operator std::string() const { return std::string(data(), size()); }
};

// The lines of the name lists received (the window's hidden list), held compactly: the
// bytes of all lines in blocks (the first 4 KiB, each next one twice as large up to 1 MiB),
// a line never split across two, and one 32-bit start offset per line. So a listing costs
// its bytes plus four per line instead of a string object per line (which made 64 MiB of
// short names take a gibibyte), and growing never copies what is there. It refuses lines
// past its bound instead of growing beyond it.
class FtpListing {
public:
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = FtpListingLine;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = FtpListingLine;

        Iterator() = default;
        Iterator(const FtpListing* listing, std::size_t index)
            : m_listing(listing), m_index(index) {}
        FtpListingLine operator*() const { return (*m_listing)[m_index]; }
        Iterator& operator++() {
            ++m_index;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++m_index;
            return before;
        }
        bool operator==(const Iterator& other) const { return m_index == other.m_index; }
        bool operator!=(const Iterator& other) const { return m_index != other.m_index; }

    private:
        const FtpListing* m_listing = nullptr;
        std::size_t m_index = 0;
    };

    // `maxBytes` bounds Cost(); it is cut to what 32-bit offsets can address.
    explicit FtpListing(std::int64_t maxBytes = kMaxListingBytes);

    // Adds a line at the end. False, and nothing changes, when the line is longer than
    // kMaxListingLine or would take Cost() past the bound; Dropped() counts such lines.
    bool Append(std::string_view line);
    // Forgets every line and gives the memory back.
    void Clear();

    std::size_t size() const { return m_starts.size(); }
    bool empty() const { return m_starts.empty(); }
    // Line `index` (below size()).
    FtpListingLine operator[](std::size_t index) const;
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size()}; }

    // True when some line equals `name` apart from the case of A-Z; nothing is trimmed.
    bool Contains(std::string_view name) const;

    // The bytes of the lines plus kListingLineCost for each: what the bound limits.
    std::int64_t Cost() const { return m_cost; }
    std::int64_t MaxBytes() const { return m_maxBytes; }
    // Lines refused since the last Clear.
    std::size_t Dropped() const { return m_dropped; }
    // The memory the listing holds for its lines and offsets, about.
    std::size_t HeldBytes() const { return m_held + m_starts.size() * sizeof(std::uint32_t); }

private:
    // Every block has an address range of kBlockSpan; a start offset is
    // block * kBlockSpan + offset in the block. Blocks grow from kFirstBlock to kBlockSpan.
    static constexpr std::size_t kBlockSpan = std::size_t{1} << 20;
    static constexpr std::size_t kFirstBlock = std::size_t{4} << 10;

    std::vector<std::unique_ptr<char[]>> m_blocks;
    std::vector<std::uint32_t> m_blockSize;  // bytes each block can hold
    std::vector<std::uint32_t> m_blockUsed;  // bytes used in each block
    std::deque<std::uint32_t> m_starts;      // start offset of each line
    std::int64_t m_maxBytes;
    std::int64_t m_cost = 0;
    std::size_t m_dropped = 0;
    std::size_t m_held = 0;  // bytes of all blocks
};

}  // namespace orvane::net
