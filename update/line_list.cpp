#include "update/line_list.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace orvane::update {

LineList::LineList(std::initializer_list<std::string_view> lines) {
    m_spans.reserve(lines.size());
    for (const std::string_view line : lines) {
        push_back(line);
    }
}

LineList::LineList(const std::vector<std::string>& lines) {
    m_spans.reserve(lines.size());
    for (const std::string& line : lines) {
        push_back(line);
    }
}

LineList LineList::FromText(std::string_view text) {
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos) {
        text = text.substr(0, nul);
    }
    if (text.size() > kMaxTextBytes) {
        throw std::length_error("a list of more than 4 GiB");
    }
    // Count first, so neither buffer grows by doubling (which would briefly take half as
    // much again).
    std::size_t lines = 0;
    std::size_t ends = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            ++lines;
            ++ends;
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
                ++ends;
            }
        }
    }
    const bool openLast = !text.empty() && text.back() != '\r' && text.back() != '\n';
    LineList list;
    list.m_spans.reserve(lines + (openLast ? 1 : 0));
    list.m_text.reserve(text.size() - ends);
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const bool atEnd = i == text.size();
        if (!atEnd && text[i] != '\r' && text[i] != '\n') {
            continue;
        }
        if (atEnd && start == text.size()) {
            break;  // the text ended with a line end: no empty line after it
        }
        list.push_back(text.substr(start, i - start));
        if (!atEnd && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
        }
        start = i + 1;
    }
    return list;
}

const std::string_view LineList::at(std::size_t i) const {
    if (i >= size()) {
        throw std::out_of_range("LineList::at");
    }
    return (*this)[i];
}

LineList::Span LineList::Store(std::string_view line) {
    if (line.size() > kMaxTextBytes - m_text.size()) {
        throw std::length_error("a list of more than 4 GiB");
    }
    const Span span{static_cast<std::uint32_t>(m_text.size()),
                    static_cast<std::uint32_t>(line.size())};
    m_text.append(line);
    return span;
}

void LineList::push_back(std::string_view line) {
    const Span span = Store(line);
    m_spans.push_back(span);
}

void LineList::Set(std::size_t i, std::string_view line) {
    Span& span = m_spans.at(i);
    if (line.size() <= span.length) {
        // In place: a line of a list being recorded mostly keeps its length (a new version).
        if (!line.empty()) {  // an empty view may have no data at all
            std::memmove(m_text.data() + span.start, line.data(), line.size());
        }
        span.length = static_cast<std::uint32_t>(line.size());
        return;
    }
    // `line` may be a view into this list: store it before the old span is touched.
    const Span stored = Store(line);
    m_spans[i] = stored;
}

void LineList::assign(std::size_t count, std::string_view line) {
    const std::string copy(line);  // `line` may view this list
    clear();
    m_spans.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        push_back(copy);
    }
}

void LineList::clear() {
    std::string().swap(m_text);
    std::vector<Span>().swap(m_spans);
}

bool operator==(const LineList& a, const LineList& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

bool operator==(const LineList& a, const std::vector<std::string>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace orvane::update
