/*
 * Checks, without any connection, how single lines of FTP text are taken apart. Reply lines go
 * through three readers that give the announced size, the numeric code and whether more lines
 * follow, while listing lines go through a trimmer that removes the line end. The tables fix the
 * edge cases, including malformed lines, for which the readers return 0, -1 or false instead of
 * raising an error.
 */
#include <gtest/gtest.h>

#include "net/ftp_reply.h"

namespace orvane::net {
namespace {

// Case and the space before the word do not matter, so "34Bytes" gives 34. The largest signed
// 64-bit value passes, and one more gives 0 instead of wrapping to a negative total.
TEST(FtpReplyLine, ByteTotalIsTheLastNumberBeforeTheFirstByte) {
    struct Row {
        const char* line;
        std::int64_t total;
    } rows[] = {
        {"150 Opening BINARY mode data connection for a.gz (1234 bytes).", 1234},
        {"150 Opening data connection for a.gz (1234 BYTES)", 1234},
        {"150 12 and 34Bytes", 34},
        {"150 a.gz 77 bytes, then 99 bytes", 77},
        {"150 Opening data connection.", 0},
        {"150 (bytes)", 150},  // the code is the last number before it
        {"bytes 150", 0},
        {"150 for bytecode.dat (9 bytes)", 150},  // the first "byte" counts, even in a name
        {"150 x (9223372036854775807 bytes)", 9223372036854775807LL},
        {"150 x (9223372036854775808 bytes)", 0},
        {"", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(ByteTotalFromLine(row.line), row.total);
    }
}

// A code is three digits followed by the end of the line or a separator, so "2300 x" is refused
// for its fourth digit. A line is continued when it starts with a space or has a dash in fourth
// place, digits or not.
TEST(FtpReplyLine, CodesContinuationsAndListingLineEnds) {
    EXPECT_EQ(ReplyCode("230 In."), 230);
    EXPECT_EQ(ReplyCode("230"), 230);
    EXPECT_EQ(ReplyCode("230-more"), 230);
    EXPECT_EQ(ReplyCode("2300 x"), -1);
    EXPECT_EQ(ReplyCode("23"), -1);
    EXPECT_EQ(ReplyCode(" 230"), -1);
    EXPECT_EQ(ReplyCode("ab0 x"), -1);

    EXPECT_TRUE(IsContinuedLine("220-Welcome"));
    EXPECT_TRUE(IsContinuedLine(" indented"));
    EXPECT_TRUE(IsContinuedLine("abc-"));
    EXPECT_FALSE(IsContinuedLine("220 ready"));
    EXPECT_FALSE(IsContinuedLine("220"));
    EXPECT_FALSE(IsContinuedLine(""));

    struct Row {
        const char* line;
        const char* passed;
    } rows[] = {
        {"update3.dat\r\n", "update3.dat"},
        {"update3.dat\n", "update3.dat"},
        {"\r\n", "\r\n"},
        {"a\n", "a\n"},
        {"\n", "\n"},
        {"ab\n", "ab"},
        {"a\rb\n", "a\rb"},
        {"a\r\rn", "a\r"},
    };
    // Lines of one or two characters pass unchanged. From three on the last character goes,
    // whatever it is, and then one carriage return if it now ends the line: "a\r\rn" loses the n
    // and one return, leaving "a\r".
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(TrimListingLine(row.line), row.passed);
    }
    // With false the text is the unfinished end of a listing: there is no line end to remove, so
    // the final t stays.
    EXPECT_EQ(TrimListingLine("last", false), "last");
}

}  // namespace
}  // namespace orvane::net
