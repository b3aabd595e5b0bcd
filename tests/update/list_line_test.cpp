/*
 * Checks the helpers that take list lines apart and compare what is in them: fields between
 * blanks, lines of a text, version order and file names without regard to ASCII case. Most tests
 * are tables that are also run with the arguments swapped where a comparison has two sides. The
 * last test feeds random bytes and checks properties that must hold for any input instead of fixed
 * results.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "update/list_line.h"

namespace orvane::update {
namespace {

// Fields count from 1 and a run of blanks separates like a single one. Zero, negative and too
// large numbers give an empty text rather than an error.
TEST(GetField, ReadsBlankSeparatedFields) {
    const std::string line = "  E  a.gz   a.dat 3 120 ";
    struct Row {
        int n;
        const char* expected;
    } rows[] = {{-1, ""}, {0, ""},    {1, "E"}, {2, "a.gz"}, {3, "a.dat"},
                {4, "3"}, {5, "120"}, {6, ""},  {1000, ""}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.n);
        EXPECT_EQ(GetField(row.n, line), row.expected);
        EXPECT_EQ(FieldView(row.n, line), row.expected);
    }
}

TEST(GetField, EmptyAndBlankLinesHaveNoFields) {
    for (const char* line : {"", " ", "    "}) {
        SCOPED_TRACE(std::string("'") + line + "'");
        for (int n = 0; n <= 3; ++n) {
            EXPECT_EQ(GetField(n, line), "");
        }
    }
}

TEST(GetField, OnlyTheBlankSeparates) {
    EXPECT_EQ(GetField(1, "a\tb c"), "a\tb");
    EXPECT_EQ(GetField(2, "a\tb c"), "c");
    EXPECT_EQ(GetField(2, "x \r\n\v y"), "\r\n\v");
    // Double-byte characters (Big5 here) are bytes of their field like any other.
    EXPECT_EQ(GetField(3, "E \xA4\x40.gz data\\\xB8\xEA\xAE\xC6.dat 1"),
              "data\\\xB8\xEA\xAE\xC6.dat");
    // The length is given because the literal alone would end at its NUL; the 5 bytes keep the NUL
    // inside the first field.
    const std::string withNul("a\0b c", 5);
    EXPECT_EQ(GetField(1, withNul), std::string("a\0b", 3));
}

// \r\n is one line end but \n\r is two, so "a\n\r" gives "a" and an empty line. A line end at the
// very end opens no further line, and a last line without one still counts.
TEST(SplitLines, EndsLinesAtCrLfOrCrLfAndStopsAtNul) {
    struct Row {
        std::string text;
        std::vector<std::string> lines;
    } rows[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"a\r\n", {"a"}},
        {"a\n\r", {"a", ""}},
        {"a\r\r\n", {"a", ""}},
        {"\n", {""}},
        {"\r\n\r\n", {"", ""}},
        {"AVWSEN\r\n\r\nx 1\r\n", {"AVWSEN", "", "x 1"}},
        {std::string("a\nb\0c\nd", 7), {"a", "b"}},
        {std::string("\0a", 2), {}},
        {"  x  \n\t", {"  x  ", "\t"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(SplitLines(row.text), row.lines);
    }
}

TEST(VersionOrder, ComparesUnsignedBytesWithThePrefixBelow) {
    struct Row {
        std::string a, b;
        int order;  // sign of CompareVersions(a, b)
    } rows[] = {
        {"2", "10", 1},        // no numeric reading
        {"10", "9", -1},       //
        {"1.10", "1.9", -1},   //
        {"7", "7", 0},         //
        {"B", "a", -1},        // 0x42 below 0x61
        {"a", "B", 1},         //
        {"1.0", "1.0.1", -1},  // a prefix is below the longer string
        {"1.0.1", "1.0", 1},   //
        {"", "", 0},           //
        {"", "0", -1},         //
        {"\x80", "\x7F", 1},   // bytes are unsigned
        {"\xFF", "z", 1},      //
        {"\xA4\x40", "\xA4\x41", -1},
        {std::string("a\0", 2), "a", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.a + " vs " + row.b);
        const int order = CompareVersions(row.a, row.b);
        // Reduces the result to -1, 0 or 1, since only its sign is compared.
        EXPECT_EQ((order > 0) - (order < 0), row.order);
        // Equal versions must come out as not newer in both directions.
        EXPECT_EQ(IsNewerVersion(row.a, row.b), row.order > 0);
        EXPECT_EQ(IsNewerVersion(row.b, row.a), row.order < 0);
    }
}

TEST(NamesMatch, FoldsOnlyAsciiLowerCaseLettersInEveryByte) {
    struct Row {
        std::string a, b;
        bool match;
    } rows[] = {
        {"Data\\A.DAT", "data\\a.dat", true},
        {"a.dat", "a.dat ", false},
        {"", "", true},
        {"a", "", false},
        // second bytes of Big5 characters are folded too: 0xA4 0x61 matches 0xA4 0x41
        {"\xA4\x61.dat", "\xA4\x41.DAT", true},
        {"\xA5\x7A", "\xA5\x5A", true},
        {"\xA5\x7B", "\xA5\x5B", false},  // '{' and '[' are not letters
        {"@", "`", false},
        {"\xE0", "\xC0", false},  // nothing above 0x7F is folded
        {"\xC1", "\xE1", false},
        {"_", "\x7F", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.a + " vs " + row.b);
        EXPECT_EQ(NamesMatch(row.a, row.b), row.match);
        EXPECT_EQ(NamesMatch(row.b, row.a), row.match);
        if (row.match) {
            // Names that match must have equal hashes, or a lookup by hash would miss them. The
            // reverse is not asked, as different names may share a hash.
            EXPECT_EQ(HashFoldedName(row.a), HashFoldedName(row.b));
        }
    }
    // The counter is an int because a char cannot reach 256 and the loop would not end.
    for (int c = 0; c < 256; ++c) {
        const char byte = static_cast<char>(c);
        const bool lower = c >= 'a' && c <= 'z';
        EXPECT_EQ(FoldNameByte(byte), lower ? static_cast<char>(c - 32) : byte) << c;
    }
}

// Arbitrary bytes: fields are non-empty runs without blanks, lines hold no line end and no
// NUL, and nothing reads outside its input (the sanitizers watch).
TEST(ListLineReaders, TakeArbitraryBytes) {
    // A fixed seed gives the same inputs on every run with the same library, so a failure can be
    // repeated.
    std::mt19937 random(20261221);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 64);
    const char pool[] = {' ', ' ', '\r', '\n', '\0', 'a', 'Z', '\xA4'};
    for (int round = 0; round < 2000; ++round) {
        std::string text(static_cast<std::size_t>(length(random)), '\0');
        for (char& c : text) {
            const int r = byte(random);
            // About half of the bytes come from the pool, which makes blanks, line ends and NULs
            // frequent; evenly random bytes would seldom hold them. The pool is a list of
            // characters, not a literal, so sizeof counts just its 8 entries.
            c = r < 128 ? pool[r % sizeof pool] : static_cast<char>(r);
        }
        for (const std::string& line : SplitLines(text)) {
            // The explicit length 3 makes the NUL one of the characters searched for.
            EXPECT_EQ(line.find_first_of(std::string("\r\n\0", 3)), std::string::npos);
        }
        std::string joined;
        // A field is never empty, so the first empty result means that there are no more.
        for (int n = 1;; ++n) {
            const std::string field = GetField(n, text);
            if (field.empty()) {
                break;
            }
            EXPECT_EQ(field.find(' '), std::string::npos);
            joined += field;
        }
        std::string withoutBlanks = text;
        std::erase(withoutBlanks, ' ');
        // The joined fields must equal the text without its blanks, which shows that no byte is
        // lost, doubled or moved.
        EXPECT_EQ(joined, withoutBlanks);
    }
}

}  // namespace
}  // namespace orvane::update
