/*
 * Checks that an agreement file is read back as the text it was scrambled from. The tests write
 * bytes into a temporary folder, call ReadAgreementText with a one-byte key, and compare the
 * return value and the output string. Scrambling is an XOR with the key, so one function both
 * makes the fixture and undoes it.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.h"
#include "update/agreement_file.h"

namespace orvane::update {
namespace {

std::string Scrambled(std::string text, std::uint8_t key) {
    ScrambleBytes(text, key);
    return text;
}

TEST(AgreementFile, EveryByteGivesExactlyOneByteOfText) {
    std::string allBytes;
    for (int b = 0; b < 256; ++b) {
        allBytes += static_cast<char>(b);
    }
    // In the NUL row the key 0x61 is the code of 'a', so the three bytes are stored as 00 61 03; a
    // zero byte must not end the text.
    struct Row {
        const char* name;
        std::string text;
        std::uint8_t key;
    } rows[] = {
        {"abc", "abc", 0x5A},
        {"empty", "", 0x5A},
        {"CR LF lines", "first line\r\nsecond line\r\n\r\nlast", 0x5A},
        {"every byte value", allBytes, 0xA7},
        {"key 0 keeps the bytes", "plain", 0x00},
        {"a byte equal to the key becomes NUL", std::string("a\0b", 3), 0x61},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test::TempDir dir;
        dir.Write("data/agree.dat", Scrambled(row.text, row.key));
        // Starts non-empty, so the empty row also proves that old content is replaced.
        std::string text = "left over";
        ASSERT_TRUE(ReadAgreementText(dir.Path() + std::string(kAgreementFileName), row.key, text));
        EXPECT_EQ(text, row.text);  // same length: the last byte is not repeated
    }
}

TEST(AgreementFile, AMissingFileIsTheOnlyFailure) {
    test::TempDir dir;
    std::string text = "left over";
    EXPECT_FALSE(ReadAgreementText(dir.Path() + std::string(kAgreementFileName), 0x5A, text));
    EXPECT_EQ(text, "");
    // A folder of that name is no agreement file either.
    dir.Write("data/agree.dat/inner", "");
    EXPECT_FALSE(ReadAgreementText(dir.Path() + std::string(kAgreementFileName), 0x5A, text));
}

TEST(AgreementFile, TheNameMatchesWithoutRegardToCase) {
    test::TempDir dir;
    dir.Write("DATA/Agree.DAT", Scrambled("ok", 7));
    std::string text;
    ASSERT_TRUE(ReadAgreementText(dir.Path() + std::string(kAgreementFileName), 7, text));
    EXPECT_EQ(text, "ok");
}

TEST(AgreementFile, AHugeFileIsCutAtTheLimit) {
    test::TempDir dir;
    const std::string big(kMaxAgreementBytes + 12345, 'x');
    dir.Write("data/agree.dat", big);
    std::string text;
    // The key is 0x78 ^ 0x79 = 1, which turns each stored x into y.
    ASSERT_TRUE(ReadAgreementText(dir.Path() + std::string(kAgreementFileName), 'x' ^ 'y', text));
    EXPECT_EQ(text, std::string(kMaxAgreementBytes, 'y'));
}

TEST(AgreementFile, ScrambleIsItsOwnInverse) {
    // The explicit length keeps the leading NUL, which would otherwise end the string at once.
    std::string bytes("\x00\x5A\xFF text", 8);
    const std::string original = bytes;
    ScrambleBytes(bytes, 0x5A);
    EXPECT_NE(bytes, original);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0u);
    ScrambleBytes(bytes, 0x5A);
    EXPECT_EQ(bytes, original);
}

}  // namespace
}  // namespace orvane::update
