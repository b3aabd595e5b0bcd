/*
 * Recognises two-byte Big5 characters and converts Big5 text to GB bytes through Big5GBTable.
 * Big5ToGB walks the text, tests each pair with IsBig5Char and looks it up at the position
 * Big5Index computes; bytes that form no known pair are copied unchanged.
 */
#include "ui/text/big5.h"

namespace orvane::text {
namespace {

constexpr unsigned char kFirstLead = 0xA1;
constexpr unsigned char kLowTrailFirst = 0x40;
constexpr unsigned char kLowTrailLast = 0x7E;
constexpr unsigned char kHighTrailFirst = 0xA1;
constexpr unsigned char kHighTrailLast = 0xFE;
constexpr int kLowTrailCount = kLowTrailLast - kLowTrailFirst + 1;  // 63
// The partner of a text's last byte: a blank, which is never a trail byte.
constexpr char kPadByte = ' ';

bool IsLowTrail(unsigned char b) {
    return b >= kLowTrailFirst && b <= kLowTrailLast;
}
bool IsHighTrail(unsigned char b) {
    return b >= kHighTrailFirst && b <= kHighTrailLast;
}

}  // namespace

bool IsBig5Char(std::string_view pair) {
    if (pair.size() < 2)
        return false;
    const auto lead = static_cast<unsigned char>(pair[0]);
    const auto trail = static_cast<unsigned char>(pair[1]);
    return lead >= kFirstLead && (IsLowTrail(trail) || IsHighTrail(trail));
}

// Each lead byte from 0xA1 has a row of kBig5TrailCount cells, the 63 low trails first and then
// the high ones: 0xA4 0xA4 gives three rows plus 63 + 3. The lead is not checked here, so callers
// test the pair first.
int Big5Index(std::string_view pair) {
    if (pair.size() < 2)
        return -1;
    const int row =
        (static_cast<unsigned char>(pair[0]) - kFirstLead) * static_cast<int>(kBig5TrailCount);
    const auto trail = static_cast<unsigned char>(pair[1]);
    if (IsLowTrail(trail))
        return row + (trail - kLowTrailFirst);
    if (IsHighTrail(trail))
        return row + kLowTrailCount + (trail - kHighTrailFirst);
    return -1;
}

std::string CodeToText(std::uint16_t code) {
    return std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

std::string Big5ToGB(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        // A last byte without a partner is paired with a blank, fails the trail test and is copied
        // alone, without a read past the end.
        const char pair[2] = {text[pos], pos + 1 < text.size() ? text[pos + 1] : kPadByte};
        const std::string_view view(pair, 2);
        if (IsBig5Char(view)) {
            const int index = Big5Index(view);
            if (index >= 0 && static_cast<std::size_t>(index) < kBig5TableSize) {
                const std::uint16_t code = Big5GBTable[static_cast<std::size_t>(index)];
                result.push_back(static_cast<char>(code >> 8));
                result.push_back(static_cast<char>(code & 0xFF));
                pos += 2;
                continue;
            }
        }
        // Only one byte is passed on, so ASCII goes through as it is and the next byte is tested
        // afresh as a lead.
        result.push_back(text[pos]);
        ++pos;
    }
    return result;
}

}  // namespace orvane::text
