/*
 * Checks backslash searches and name conversions for Big5, GBK and a single-byte Western code
 * page. The byte 0x5C is a backslash when it stands alone but can also be the second half of a
 * double-byte character, so a search has to walk a name character by character. A conversion
 * returns an optional: the exact text, or nullopt when some part has no counterpart. Tables of
 * fixed names come first, and a sweep over generated names then holds the same functions to
 * general rules. The code page is passed to these functions as an argument, so the results do not
 * hang on the one currently chosen.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "platform/codepage.h"

namespace orvane::platform {
namespace {

// Big5 names whose double-byte characters end in 0x5C: 功 A5 5C, 許 B3 5C.
const std::string kGongNeng = "\xA5\x5C\xAF\xE0.dat";                       // 功能.dat
// The characters start at offsets 0, 2 and 4, so the 0x5C at 5 belongs to 許 and the real backslash
// is at 6. Read byte by byte, as in a single-byte code page, both 5 and 6 count.
const std::string kShuoMingXu = "\xBB\xA1\xA9\xFA\xB3\x5C\\x.dat";          // 說明許\x.dat
constexpr std::string_view kGongNengUtf8 = "\xE5\x8A\x9F\xE8\x83\xBD.dat";  // 功能.dat
constexpr std::string_view kShuoMingXuUtf8 = "\xE8\xAA\xAA\xE6\x98\x8E\xE8\xA8\xB1\\x.dat";
constexpr auto npos = std::string_view::npos;

TEST(CodePage, BackslashSearchStepsOverDoubleByteCharacters) {
    struct Case {
        const char* what;
        std::string name;
        int codePage;
        // Both are byte offsets from the start of the name, npos when there is no backslash.
        std::size_t first;
        std::size_t last;
    };
    // In "\xA5\xA5\\\\" the first two bytes form one character, leaving backslashes at 2 and 3;
    // taking the second A5 for a lead byte would swallow the one at 2. The row with a NUL gives
    // its length, since the literal would otherwise end there; NUL is no trail byte, so the
    // backslash at 2 is found.
    const Case cases[] = {
        {"plain", "data\\sub\\a.dat", kCodePageBig5, 4, 8},
        {"no backslash", "a.dat", kCodePageBig5, npos, npos},
        {"trail byte 0x5C", kGongNeng, kCodePageBig5, npos, npos},
        {"trail byte before a backslash", kShuoMingXu, kCodePageBig5, 6, 6},
        {"same bytes in GBK", kShuoMingXu, kCodePageGbk, 6, 6},
        {"single-byte code page", kGongNeng, kCodePageWestern, 1, 1},
        {"single-byte, both", kShuoMingXu, kCodePageWestern, 5, 6},
        {"lead byte at the end", std::string("a\\\xA5", 3), kCodePageBig5, 1, 1},
        {"lead byte before NUL", std::string("\xA5\0\\", 3), kCodePageBig5, 2, 2},
        {"trail is a lead byte value", "\xA5\xA5\\\\", kCodePageBig5, 2, 3},
        {"lead byte before '/'", "\xE5\x8A\x9F/\xA5\\", kCodePageBig5, npos, npos},
        {"UTF-8 folder, then Big5", "\xE5\x8A\x9F/\xA5\x5C\\x", kCodePageBig5, 6, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FindBackslash(c.name, 0, c.codePage), c.first);
        EXPECT_EQ(FindLastBackslash(c.name, c.codePage), c.last);
    }
    // A search from the middle starts at a character boundary it is given.
    EXPECT_EQ(FindBackslash("a\\b\\c", 2, kCodePageBig5), 3u);
    // Offset 7 is just behind the only real backslash. The 3 above shows that results count from
    // the start of the name, not from where the search began.
    EXPECT_EQ(FindBackslash(kShuoMingXu, 7, kCodePageBig5), npos);
}

TEST(CodePage, LeadBytesFollowTheCodePage) {
    for (const int cp : {kCodePageBig5, kCodePageGbk}) {
        SCOPED_TRACE(cp);
        EXPECT_FALSE(IsLeadByte(0x5C, cp));
        EXPECT_FALSE(IsLeadByte(0x7F, cp));
        EXPECT_TRUE(IsLeadByte(0xA5, cp));
        EXPECT_TRUE(IsLeadByte(0xB3, cp));
        EXPECT_TRUE(IsLeadByte(0x81, cp));
        EXPECT_FALSE(IsLeadByte(0xFF, cp));
    }
    // The counter is an int because an unsigned char never reaches 256 and the loop would not end.
    for (int b = 0; b < 256; ++b) {
        EXPECT_FALSE(IsLeadByte(static_cast<unsigned char>(b), kCodePageWestern)) << b;
    }
}

TEST(CodePage, ConvertsNamesBothWays) {
    // Each row is converted in both directions, so its two spellings must be exact counterparts.
    struct Case {
        const char* what;
        std::string ansi;
        int codePage;
        std::string utf8;
    };
    // In the Western row, E9 becomes C3 A9, while 80 and 9F become the euro sign and Ÿ, as in
    // Windows-1252, and not the control codes that Latin-1 has there.
    const Case cases[] = {
        {"plain", "data\\a.dat", kCodePageBig5, "data\\a.dat"},
        {"Big5 with trail 0x5C", kGongNeng, kCodePageBig5, std::string(kGongNengUtf8)},
        {"Big5 before a backslash", kShuoMingXu, kCodePageBig5, std::string(kShuoMingXuUtf8)},
        {"GBK", "\xB9\xA6\xC4\xDC.dat", kCodePageGbk, std::string(kGongNengUtf8)},
        {"euro in 936", "\x80", kCodePageGbk, "\xE2\x82\xAC"},
        {"Western", "caf\xE9 \x80\x9F", kCodePageWestern, "caf\xC3\xA9 \xE2\x82\xAC\xC5\xB8"},
        {"empty", "", kCodePageBig5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AnsiToUtf8(c.ansi, c.codePage), c.utf8);
        EXPECT_EQ(Utf8ToAnsi(c.utf8, c.codePage), c.ansi);
    }
}

TEST(CodePage, EveryWesternByteSurvivesTheRoundTrip) {
    std::string all;
    // NUL is left out; the other 255 bytes include those to which Windows-1252 assigns no
    // character, and they too must come back unchanged.
    for (int b = 1; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    const std::optional<std::string> utf8 = AnsiToUtf8(all, kCodePageWestern);
    ASSERT_TRUE(utf8.has_value());
    EXPECT_EQ(Utf8ToAnsi(*utf8, kCodePageWestern), all);
}

TEST(CodePage, RefusesWhatACodePageCannotHold) {
    // Cut or undefined double-byte sequences.
    EXPECT_EQ(AnsiToUtf8("a\xA5", kCodePageBig5), std::nullopt);
    // 0x20 cannot be a trail byte, so the whole conversion fails instead of passing the lead byte
    // through.
    EXPECT_EQ(AnsiToUtf8("\xA5\x20", kCodePageBig5), std::nullopt);
    // Characters that have no form in the code page: no look-alike instead.
    EXPECT_EQ(Utf8ToAnsi("\xED\x95\x9C", kCodePageBig5), std::nullopt);     // Korean 한
    EXPECT_EQ(Utf8ToAnsi("\xE5\x8A\x9F", kCodePageWestern), std::nullopt);  // 功
    // A plain A would be the look-alike here.
    EXPECT_EQ(Utf8ToAnsi("\xC4\x80", kCodePageWestern), std::nullopt);      // Ā
    EXPECT_EQ(Utf8ToAnsi("\xF0\x9F\x98\x80", kCodePageGbk), std::nullopt);  // an emoji
    // Text that is not UTF-8 at all.
    for (const int cp : {kCodePageBig5, kCodePageGbk, kCodePageWestern}) {
        SCOPED_TRACE(cp);
        EXPECT_EQ(Utf8ToAnsi("\xC3", cp), std::nullopt);
        EXPECT_EQ(Utf8ToAnsi("\xC0\xAF", cp), std::nullopt);      // overlong '/'
        EXPECT_EQ(Utf8ToAnsi("\xED\xA0\x80", cp), std::nullopt);  // a surrogate
        // The literal is split because a hex escape takes in every hex digit that follows, and b
        // is one.
        EXPECT_EQ(Utf8ToAnsi("a\xFF"
                             "b",
                             cp),
                  std::nullopt);
    }
}

TEST(CodePage, OnlyTheThreeCodePagesAreChosen) {
    // The current choice is remembered to show that a refused number leaves it as it was.
    const int before = NameCodePage();
    EXPECT_FALSE(SetNameCodePage(65001));
    EXPECT_FALSE(SetNameCodePage(0));
    EXPECT_EQ(NameCodePage(), before);
    for (const int cp : {kCodePageBig5, kCodePageGbk, kCodePageWestern}) {
        EXPECT_TRUE(IsSupportedCodePage(cp));
    }
    EXPECT_FALSE(IsSupportedCodePage(932));
}

// Names of any bytes: the searches answer a backslash that starts a character or nothing,
// and a conversion either fails or gives a text that converts back to itself.
TEST(CodePage, NamesOfAnyBytes) {
    // The seed is fixed and the standard defines the numbers mt19937 yields, so a round named in a
    // failure can be run again with the same name.
    std::mt19937 random(20261221);
    // A brace list adds no terminating NUL, so sizeof counts exactly the twelve bytes listed, and
    // '\0' is drawn like the others.
    const char alphabet[] = {'\\', '/',    ':',    '\0',   'a',    ' ',
                             '"',  '\x81', '\xA5', '\xB3', '\xFE', '\xFF'};
    for (int round = 0; round < 3000; ++round) {
        // Lengths run from 0 to 11, so empty names take part.
        std::string name(random() % 12, '\0');
        for (char& c : name) {
            // A third of the draws give any byte; the rest come from the alphabet, so that lead
            // bytes often stand right before a backslash, a slash or the end.
            c = random() % 3 == 0 ? static_cast<char>(random() % 256)
                                  : alphabet[random() % sizeof alphabet];
        }
        for (const int cp : {kCodePageBig5, kCodePageGbk, kCodePageWestern}) {
            SCOPED_TRACE(testing::Message() << "code page " << cp << ", round " << round);
            std::size_t starts = 0;
            for (std::size_t i = 0; i < name.size(); i = NextCharPos(name, i, cp)) {
                // Without progress the loop would never end, so this check is fatal. Steps of at
                // least one byte also mean that there are no more characters than bytes.
                ASSERT_GT(NextCharPos(name, i, cp), i);
                ++starts;
            }
            ASSERT_LE(starts, name.size());
            const std::size_t first = FindBackslash(name, 0, cp);
            const std::size_t last = FindLastBackslash(name, cp);
            // The forward and the last-match search must agree on whether there is a backslash at
            // all.
            ASSERT_EQ(first == npos, last == npos);
            if (first != npos) {
                EXPECT_EQ(name[first], '\\');
                EXPECT_EQ(name[last], '\\');
                EXPECT_LE(first, last);
            }
            if (const std::optional<std::string> utf8 = AnsiToUtf8(name, cp)) {
                const std::optional<std::string> back = Utf8ToAnsi(*utf8, cp);
                ASSERT_TRUE(back.has_value());
                // In a double-byte code page two byte sequences may stand for one character, so
                // the way back need not give the original bytes, only bytes with the same text.
                // The Western page maps one to one and must return the name itself.
                EXPECT_EQ(AnsiToUtf8(*back, cp), utf8);
                if (cp == kCodePageWestern) {
                    EXPECT_EQ(back, name);
                }
            }
            // The same bytes are now taken as UTF-8. Most such names are refused, but one that
            // converts must come back byte for byte.
            const std::optional<std::string> ansi = Utf8ToAnsi(name, cp);
            if (ansi) {
                EXPECT_EQ(AnsiToUtf8(*ansi, cp), name);
            }
        }
    }
}

}  // namespace
}  // namespace orvane::platform
