#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::update {

// The lines of a list file held compactly: every line's bytes in one buffer and, per line,
// its offset and length (8 bytes). A list therefore takes its text plus 8 bytes a line,
// whatever its line lengths (ten million empty lines take 80 MB, not the 32 bytes or more a
// std::string costs each). Used like a std::vector of lines, except that an element is read
// as a std::string_view and changed with Set(). The views stay valid until the list is next
// changed.
class LineList {
public:
    // The most text one list holds: its offsets are 32 bits wide.
    static constexpr std::size_t kMaxTextBytes = UINT32_MAX;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        const_iterator() = default;
        std::string_view operator*() const { return (*m_list)[m_index]; }
        std::string_view operator[](difference_type n) const { return (*m_list)[m_index + n]; }
        const_iterator& operator++() { return ++m_index, *this; }
        const_iterator operator++(int) { return {m_list, m_index++}; }
        const_iterator& operator--() { return --m_index, *this; }
        const_iterator operator--(int) { return {m_list, m_index--}; }
        const_iterator& operator+=(difference_type n) { return m_index += n, *this; }
        const_iterator& operator-=(difference_type n) { return m_index -= n, *this; }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
            return static_cast<difference_type>(a.m_index) -
                   static_cast<difference_type>(b.m_index);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) {
            return a.m_index == b.m_index;
        }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) {
            return a.m_index <=> b.m_index;
        }

    private:
        friend class LineList;
        const_iterator(const LineList* list, std::size_t index) : m_list(list), m_index(index) {}
        const LineList* m_list = nullptr;
        std::size_t m_index = 0;
    };
    using iterator = const_iterator;
    using value_type = std::string_view;
    using size_type = std::size_t;

    LineList() = default;
    LineList(std::initializer_list<std::string_view> lines);
    // The lines of a vector, one by one (for callers and tests that build them so).
    LineList(const std::vector<std::string>& lines);  // NOLINT: implicit on purpose

    // The lines of a text as SplitLines reads them: CR, LF or CR LF end a line, a last line
    // without an end counts, a NUL ends the text. Throws std::length_error past kMaxTextBytes.
    static LineList FromText(std::string_view text);

    std::size_t size() const { return m_spans.size(); }
    bool empty() const { return m_spans.empty(); }

    // Line `i` (below size()). Const, so that an assignment to it does not compile: use Set.
    const std::string_view operator[](std::size_t i) const {
        return std::string_view(m_text.data() + m_spans[i].start, m_spans[i].length);
    }
    // Line `i`; throws std::out_of_range when there is none.
    const std::string_view at(std::size_t i) const;
    const std::string_view front() const { return (*this)[0]; }
    const std::string_view back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    // Appends a line. Throws std::length_error past kMaxTextBytes.
    void push_back(std::string_view line);
    void emplace_back(std::string_view line = {}) { push_back(line); }
    // Replaces line `i` (below size()). Throws std::length_error past kMaxTextBytes.
    void Set(std::size_t i, std::string_view line);
    // Replaces the whole list by `count` copies of `line`.
    void assign(std::size_t count, std::string_view line);
    void clear();
    void reserve(std::size_t lines) { m_spans.reserve(lines); }

    // The bytes the list holds on the heap, for measurements.
    std::size_t MemoryBytes() const {
        return m_text.capacity() + m_spans.capacity() * sizeof(Span);
    }

    friend bool operator==(const LineList& a, const LineList& b);
    friend bool operator==(const LineList& a, const std::vector<std::string>& b);

private:
    struct Span {
        std::uint32_t start = 0;
        std::uint32_t length = 0;
    };
    Span Store(std::string_view line);

    std::string m_text;
    std::vector<Span> m_spans;
};

}  // namespace orvane::update
