/*
 * Checks the conversion of Big5 text to GB2312, from the table through the index arithmetic to
 * whole strings. Each lead byte from A1 on owns 157 table positions: trail bytes 40 to 7E take
 * columns 0 to 62, and A1 to FE take columns 63 to 156. IsBig5Char judges the two bytes, Big5Index
 * turns them into a position, and Big5ToGB writes the entry found there, high byte first.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "ui/text/big5.h"

namespace orvane::text {
namespace {

// Looks a code up by way of its two bytes, so a wrong index shows up as well as a wrong entry. For
// B373 the lead is 18 past A1 and the trail 51 past 40, giving 18 * 157 + 51 = 2877.
std::uint16_t Entry(std::uint16_t big5) {
    const std::string pair = CodeToText(big5);
    const int index = Big5Index(pair);
    EXPECT_GE(index, 0);
    // A failed expectation does not stop the function. A negative index becomes a huge unsigned
    // one here, and at() throws for it where plain indexing would read outside the table.
    return Big5GBTable.at(static_cast<std::size_t>(index));
}

// Compares whole codes and does not look at the trail byte: A27F lies within the first range
// although 7F is no valid trail. Callers therefore have to ask IsBig5Char as well.
bool InStandardRange(std::uint16_t code) {
    return (code >= 0xA140 && code <= 0xA3BF) || (code >= 0xA440 && code <= 0xC67E) ||
           (code >= 0xC940 && code <= 0xF9D5);
}

TEST(Big5Table, HasTheCountsOfMappedAndUnmappedPositions) {
    std::size_t mapped = 0;
    std::size_t unmapped = 0;
    // The conditional picks one of the two counters and the increment applies to it. The
    // ideographic space at A140 counts as unmapped too, since its two blanks equal kNoCounterpart.
    for (std::uint16_t v : Big5GBTable)
        (v == kNoCounterpart ? unmapped : mapped)++;
    EXPECT_EQ(kBig5TableSize, 14758u);
    EXPECT_EQ(mapped, 7111u);
    EXPECT_EQ(unmapped, 7647u);
}

TEST(Big5Table, FirstEntriesAndTellingRows) {
    const std::uint16_t first[] = {0x2020, 0xA3AC, 0xA1A2, 0xA1A3, 0x2020,
                                   0xA1A4, 0xA3BB, 0xA3BA, 0xA3BF, 0xA3A1};
    for (std::size_t i = 0; i < std::size(first); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Big5GBTable[i], first[i]);
    }
    struct Row {
        std::uint16_t big5, gb;
        const char* what;
    };
    const Row rows[] = {
        {0xB373, 0xC1AC, "lian: traditional to simplified"},
        {0xC0C9, 0xB5B5, "dang: traditional to simplified"},
        {0xA7F3, 0xB8FC, "geng: the same character"},
        {0xABE1, 0xE1E1, "hou: GB2312 has it, so it stays"},
        {0xB5DB, 0xD7C5, "zhu: the everyday form"},
        {0xC94A, 0xD8A3, "wu: compatibility duplicate normalised"},
        {0xA140, 0x2020, "ideographic space: two blanks"},
        {0xA1C0, 0x2020, "circled ideograph correct: no counterpart"},
        {0xA14F, 0x2020, "small full stop: never the full-width one"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(Entry(row.big5), row.gb);
    }
}

TEST(Big5Table, EveryEntryIsBlankOrAGb2312DoubleByte) {
    for (std::size_t i = 0; i < kBig5TableSize; ++i) {
        const std::uint16_t v = Big5GBTable[i];
        if (v == kNoCounterpart)
            continue;
        SCOPED_TRACE(i);
        const unsigned hi = v >> 8, lo = v & 0xFF;
        EXPECT_TRUE(hi >= 0xA1 && hi <= 0xF7 && lo >= 0xA1 && lo <= 0xFE) << std::hex << v;
        // A1A1 is the GB2312 ideographic space, which has to become two blanks instead. A3AE is
        // the full-width full stop, which the small one must not turn into.
        EXPECT_NE(v, 0xA1A1);
        EXPECT_NE(v, 0xA3AE);
    }
}

TEST(Big5Table, PositionsOutsideTheStandardRangesAreBlank) {
    for (unsigned lead = 0xA1; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            const auto code = static_cast<std::uint16_t>(lead << 8 | trail);
            const std::string pair = CodeToText(code);
            // The trail loop also crosses the gap from 7F to A0, where Big5Index gives -1. This
            // test has to come before the table access below.
            if (!IsBig5Char(pair) || InStandardRange(code))
                continue;
            SCOPED_TRACE(code);
            EXPECT_EQ(Big5GBTable[static_cast<std::size_t>(Big5Index(pair))], kNoCounterpart);
        }
    }
}

TEST(Big5Char, RecognisesLeadAndTrailBytes) {
    struct Case {
        std::string pair;
        bool big5;
        int index;
    };
    // A bad trail byte gives -1, while a bad lead byte with a good trail runs through the
    // arithmetic and turns negative: A0 40 gives -157. The pair FF A1 is accepted but gives 14821,
    // beyond the last position 14757, so passing IsBig5Char alone does not make an index valid.
    const Case cases[] = {
        {"", false, -1},
        {"\xA4", false, -1},
        {"\xA1\x40", true, 0},
        {"\xA1\x7E", true, 62},
        {"\xA1\xA1", true, 63},
        {"\xA1\xFE", true, 156},
        {"\xA2\x40", true, 157},
        {"\xFE\xFE", true, 14757},
        {"\xFF\xA1", true, 94 * 157 + 63},  // passes the test, but lies past the table
        {"\xA0\x40", false, -157},
        {"A@", false, (0x41 - 0xA1) * 157},
        {"\xA4\x3F", false, -1},
        {"\xA4\x7F", false, -1},
        {"\xA4\xA0", false, -1},
        {"\xA4\xFF", false, -1},
        {std::string("\xA4\x00", 2), false, -1},
        {"\xA4\x40xyz", true, 3 * 157},  // only the first two bytes count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.pair));
        EXPECT_EQ(IsBig5Char(c.pair), c.big5);
        EXPECT_EQ(Big5Index(c.pair), c.index);
    }
}

TEST(Big5Char, CodeToTextIsHighByteFirst) {
    EXPECT_EQ(CodeToText(0xC1AC), "\xC1\xAC");
    EXPECT_EQ(CodeToText(0x2020), "  ");
    // The length is given because the text begins with a NUL.
    EXPECT_EQ(CodeToText(0x0041), std::string("\0A", 2));
}

TEST(Big5ToGB, ConvertsTextsByteExact) {
    struct Case {
        const char* what;
        std::string in, out;
    };
    // A pair found in the table is replaced as a whole; otherwise one byte is copied and the scan
    // moves on by one. In FF A1 41 the first pair lies past the table, so FF is copied alone and
    // A1 41 becomes A3 AC. In A4 7F A4 A4 both first bytes are copied before the last pair
    // converts to D6 D0.
    const Case cases[] = {
        {"empty", "", ""},
        {"ASCII unchanged", "please wait... 0%\r\n", "please wait... 0%\r\n"},
        {"lian xian zhong duan", "\xB3\x73\xBD\x75\xA4\xA4\xC2\x5F",
         "\xC1\xAC\xCF\xDF\xD6\xD0\xB6\xCF"},
        {"geng xin wan cheng: the same characters", "\xA7\xF3\xB7\x73\xA7\xB9\xA6\xA8",
         "\xB8\xFC\xD0\xC2\xCD\xEA\xB3\xC9"},
        {"hou stays, bai and qing simplified",
         "\xAA\xEC\xA9\x6C\xA4\xC6\xA5\xA2\xB1\xD1\xA1\x41\xBD\xD0\xB5\x79\xAB\xE1\xA6\x41\xB8\xD5",
         "\xB3\xF5\xCA\xBC\xBB\xAF\xCA\xA7\xB0\xDC\xA3\xAC\xC7\xEB\xC9\xD4\xE1\xE1\xD4\xD9\xCA"
         "\xD4"},
        {"ASCII inside mixed text",
         "Web \xA6\xA3\xB8\x4C\xA4\xA4\xBD\xD0\xB5\x79\xAB\xE1\xA6\x41\xB8\xD5",
         "Web \xC3\xA6\xC2\xB5\xD6\xD0\xC7\xEB\xC9\xD4\xE1\xE1\xD4\xD9\xCA\xD4"},
        {"ideographic space becomes two blanks", "a\xA1\x40z", "a  z"},
        {"lone lead byte at the end is kept", "\xB3\x73\xA4", "\xC1\xAC\xA4"},
        {"lone lead byte alone", "\xA4", "\xA4"},
        {"FF A1: FF copied, A1 starts the next pair", "\xFF\xA1\x41", "\xFF\xA3\xAC"},
        {"FF FF copied byte by byte", "\xFF\xFF", "\xFF\xFF"},
        {"trail 7F: both bytes examined alone", "\xA4\x7F\xA4\xA4", "\xA4\x7F\xD6\xD0"},
        {"trail A0: the A0 cannot lead, the next pair can", "\xA4\xA0\xA4\xA4", "\xA4\xA0\xD6\xD0"},
        {"trail FF: FF leads the next pair", "\xA4\xFF\x40", "\xA4\xFF\x40"},
        {"NUL bytes copied", std::string("\0\xA7\xF3\0", 4), std::string("\0\xB8\xFC\0", 4)},
        {"character without counterpart", "\xC9\x40", "  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string out = Big5ToGB(c.in);
        EXPECT_EQ(out, c.out);
        // Two bytes become two and one stays one, so the length does not change, even for
        // characters without a counterpart.
        EXPECT_EQ(out.size(), c.in.size());
    }
}

TEST(Big5ToGB, EveryPairConvertsToItsTableEntry) {
    std::string in, expected;
    for (std::size_t i = 0; i < kBig5TableSize; ++i) {
        // Reverses the index arithmetic. Position 157 gives lead A2 and column 0, trail 40; column
        // 62 is trail 7E, and column 63 jumps over the gap to A1.
        const auto lead = static_cast<char>(0xA1 + i / kBig5TrailCount);
        const std::size_t column = i % kBig5TrailCount;
        const auto trail = static_cast<char>(column < 63 ? 0x40 + column : 0xA1 + column - 63);
        in += lead;
        in += trail;
        expected += CodeToText(Big5GBTable[i]);
    }
    // The pairs are converted as one long string, so a single slip by one byte would spoil what
    // follows it.
    EXPECT_EQ(Big5ToGB(in), expected);
}

}  // namespace
}  // namespace orvane::text
