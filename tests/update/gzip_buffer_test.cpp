#include "update/gzip_buffer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/error.h"
#include "tests/support/gzip_writer.h"

namespace orvane::update {
namespace {

using test::GzipHeader;
using test::GzipMember;
using test::GzipMemberOptions;

// Raised when the input starts as gzip but its first header is cut short or unusable.
constexpr std::string_view kFormat = kGunzipFormatError;
// Raised for what goes wrong after the first header, including a bad header in a later member, and
// for a lone 0x1F.
constexpr std::string_view kData = kGunzipDataError;

// The error text GunzipBuffer raised, or "" when it decoded.
std::string ErrorOf(std::string_view input, std::string* output = nullptr) {
    // Only Error is caught, so an exception of another type escapes and fails the test. When
    // decoding raises, the output string is left as it was, which callers rely on when they expect
    // it to be empty.
    try {
        std::string decoded = GunzipBuffer(input);
        if (output != nullptr) {
            *output = std::move(decoded);
        }
        return "";
    } catch (const Error& e) {
        return e.what();
    }
}

// The extra field, name and comment are filled whatever the flags are, so a caller picks header
// fields by their bits alone.
GzipMemberOptions WithFlags(std::uint8_t flags) {
    GzipMemberOptions options;
    options.flags = flags;
    options.extra = "AB\x02\x00xy";
    options.name = "data\\a.dat";
    options.comment = "built by the publisher";
    return options;
}

// The length is stored in two bytes: 300 needs both of them, and 65535 is the largest that fits.
GzipMemberOptions WithXlen(std::size_t length) {
    GzipMemberOptions options;
    options.flags = test::kGzipExtra;
    options.extra = std::string(length, '\x1F');  // bytes that look like a header must not count
    return options;
}

// std::nullopt leaves that trailer field as the writer computes it, so a row can spoil the
// checksum or the length without touching the other.
GzipMemberOptions Altered(std::optional<std::uint32_t> crc, std::optional<std::uint32_t> isize) {
    GzipMemberOptions options;
    options.crc = crc;
    options.isize = isize;
    return options;
}

// Level 0 makes zlib store the data uncompressed, which gives a member whose size does not depend
// on how well its content compresses.
GzipMemberOptions Level(int level) {
    GzipMemberOptions options;
    options.level = level;
    return options;
}

// Sets method and flags directly with no matching header fields. Method 8 is deflate, so Raw(8,
// 0x20) leaves the reserved flag as the only reason to refuse the header.
GzipMemberOptions Raw(std::uint8_t method, std::uint8_t flags) {
    GzipMemberOptions options;
    options.method = method;
    options.flags = flags;
    return options;
}

// Appends whole copies until the size is reached and then cuts the excess: "abc" to 7 bytes grows
// to 9 and is cut to "abcabca". The text must not be empty unless the size is 0, or the loop would
// not end.
std::string Repeat(std::string_view text, std::size_t size) {
    std::string out;
    while (out.size() < size) {
        out += text;
    }
    out.resize(size);
    return out;
}

struct DecodeCase {
    const char* name;
    std::string input;
    std::string expected;
};

TEST(GunzipBuffer, DecodesValidInput) {
    const std::string text = "The quick brown fox jumps over the lazy dog\r\n";
    const std::string big = test::GameLikeBytes(200000, 7);
    // The last output chunk is filled exactly, so the decoder must still go on to the trailer when
    // no decoded bytes are left over.
    const std::string exact = test::GameLikeBytes(3 * kGunzipChunkSize, 8);
    const std::string zeros(1 << 20, '\0');  // output far larger than the input
    const std::string plainBig = Repeat("not gzip at all ", 40000);
    // Members that follow one another decode to their joined contents, and bytes after the last
    // member that do not start another one are passed through unchanged. Input that does not begin
    // with the two gzip bytes is returned as it is.
    const std::vector<DecodeCase> cases = {
        {"empty input", "", ""},
        {"plain text", "abc", "abc"},
        {"plain larger than the window", plainBig, plainBig},
        {"0x1F then not 0x8B is plain", std::string("\x1F\x00zz", 4), std::string("\x1F\x00zz", 4)},
        {"no flags", GzipMember(text), text},
        {"FTEXT is ignored", GzipMember(text, WithFlags(test::kGzipText)), text},
        {"FHCRC", GzipMember(text, WithFlags(test::kGzipHeaderCrc)), text},
        {"FEXTRA", GzipMember(text, WithFlags(test::kGzipExtra)), text},
        {"FNAME", GzipMember(text, WithFlags(test::kGzipName)), text},
        {"FCOMMENT", GzipMember(text, WithFlags(test::kGzipComment)), text},
        {"name, comment and header CRC",
         GzipMember(text, WithFlags(test::kGzipName | test::kGzipComment | test::kGzipHeaderCrc)),
         text},
        {"every flag", GzipMember(text, WithFlags(0x1F)), text},
        {"XLEN 300", GzipMember(text, WithXlen(300)), text},
        {"XLEN 0", GzipMember(text, WithXlen(0)), text},
        {"XLEN 65535", GzipMember(text, WithXlen(65535)), text},
        {"empty member", GzipMember(""), ""},
        {"two members", GzipMember("first ") + GzipMember("second", WithFlags(0x1F)),
         "first second"},
        {"three members, one empty", GzipMember("a") + GzipMember("") + GzipMember("b"), "ab"},
        {"plain bytes after the last member", GzipMember(text) + "tail", text + "tail"},
        {"0x1F and another byte after a member", GzipMember(text) + "\x1FZ", text + "\x1FZ"},
        {"multi-chunk member", GzipMember(big), big},
        {"length an exact multiple of the chunk", GzipMember(exact), exact},
        {"stored blocks", GzipMember(big, Level(0)), big},
        {"output much larger than input", GzipMember(zeros, Level(9)), zeros},
        {"zlib's own framing", test::ZlibGzip(big), big},
        {"zlib's own framing, two members", test::ZlibGzip(text) + test::ZlibGzip(big), text + big},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string output;
        EXPECT_EQ(ErrorOf(c.input, &output), "");
        EXPECT_EQ(output.size(), c.expected.size());
        // Compared inside EXPECT_TRUE so that a mismatch does not print up to a megabyte of binary
        // data; the size check above gives the first hint instead.
        EXPECT_TRUE(output == c.expected);
    }
}

TEST(GunzipBuffer, XlenIsReadLowByteFirst) {
    const std::string member = GzipMember("x", WithXlen(300));
    // The length field follows the ten fixed header bytes. 300 is 0x012C, stored as 2C 01; read
    // the other way round it would be 11265, far past the end of this member. The fixture is
    // checked first so that a writer with the wrong order cannot hide the mistake.
    ASSERT_EQ(member.substr(10, 2), "\x2C\x01");
    EXPECT_EQ(GunzipBuffer(member), "x");
}

struct ErrorCase {
    const char* name;
    std::string input;
    std::string_view expected;
};

TEST(GunzipBuffer, RejectsDamagedInput) {
    const std::string text = "some game data, some game data, some game data";
    const std::string exact = test::GameLikeBytes(2 * kGunzipChunkSize, 3);
    const std::string member = GzipMember(text);
    const std::string deflate = test::RawDeflate(text);
    const std::string large = GzipMember(test::GameLikeBytes(200000, 4));
    const std::vector<ErrorCase> cases = {
        {"1F 8B 08 alone", "\x1F\x8B\x08", kFormat},
        {"1F 8B alone", "\x1F\x8B", kFormat},
        {"a lone 1F", "\x1F", kData},
        {"method 9 first", GzipMember(text, Raw(9, 0)), kFormat},
        {"method 0 first", GzipMember(text, Raw(0, 0)), kFormat},
        {"flag 0x20 first", GzipMember(text, Raw(8, 0x20)), kFormat},
        {"flag 0x40 first", GzipMember(text, Raw(8, 0x40)), kFormat},
        {"flag 0x80 first", GzipMember(text, Raw(8, 0x80)), kFormat},
        {"header cut inside MTIME", member.substr(0, 7), kFormat},
        {"name without its zero byte", GzipHeader(WithFlags(test::kGzipName)).substr(0, 15),
         kFormat},
        {"XLEN beyond the input", GzipHeader(WithXlen(300)).substr(0, 100), kFormat},
        {"header without deflate data", GzipHeader(), kData},
        {"method 9 in a second member", member + GzipMember(text, Raw(9, 0)), kData},
        {"flag 0x20 in a second member", member + GzipMember(text, Raw(8, 0x20)), kData},
        {"second header cut off", member + "\x1F\x8B\x08", kData},
        {"a lone 1F after a member", member + "\x1F", kData},
        {"a lone 1F after an empty member", GzipMember("") + "\x1F", kData},
        {"CRC altered", GzipMember(text, Altered(0xDEADBEEF, std::nullopt)), kData},
        {"CRC altered, length a multiple of the chunk",
         GzipMember(exact, Altered(0x12345678, std::nullopt)), kData},
        {"CRC altered in a second member",
         member + GzipMember(exact, Altered(0x12345678, std::nullopt)), kData},
        {"ISIZE altered", GzipMember(text, Altered(std::nullopt, 7)), kData},
        {"ISIZE of a second member counting both members",
         member +
             GzipMember(text, Altered(std::nullopt, static_cast<std::uint32_t>(2 * text.size()))),
         kData},
        {"deflate data cut off", member.substr(0, 10 + deflate.size() / 2), kData},
        {"trailer cut off", member.substr(0, member.size() - 1), kData},
        {"trailer missing", member.substr(0, member.size() - 8), kData},
        {"corrupt deflate data", GzipHeader() + std::string(40, '\xFF'), kData},
        {"multi-window member cut off", large.substr(0, large.size() * 3 / 4), kData},
    };
    ASSERT_GT(large.size() * 3 / 4, 2 * kGunzipWindowSize);
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrorOf(c.input), c.expected);
    }
}

// What GunzipBuffer must make of every prefix of a fixture built of known pieces: a cut in a
// first header is a format error, any later cut a data error, and a cut at a member's end or
// in trailing plain bytes decodes what came before.
TEST(GunzipBuffer, TruncationSweep) {
    GzipMemberOptions first = WithFlags(0x1F);
    // The long extra field widens the range of cuts that fall inside the first header.
    first.extra = std::string(300, 'e');
    const std::string data1 = test::GameLikeBytes(3000, 11);
    const std::string data2 = "second member";
    const std::string tail = "plain tail";
    const std::string member1 = GzipMember(data1, first);
    const std::string member2 = GzipMember(data2, WithFlags(test::kGzipName));
    const std::string fixture = member1 + member2 + tail;
    // Built from the same options as the member, so it marks exactly where the format error gives
    // way to the data error.
    const std::size_t header1 = GzipHeader(first).size();

    for (std::size_t k = 0; k <= fixture.size(); ++k) {
        SCOPED_TRACE("prefix of " + std::to_string(k) + " bytes");
        std::string expectedError;
        std::string expected;
        // Empty input is valid and decodes to nothing, so both expectations stay empty.
        if (k == 0) {
        } else if (k == 1) {
            // One byte is not enough to tell gzip from plain data, and the decoder reports this as
            // a data error, not a format error.
            expectedError = kData;
        } else if (k < header1) {
            // From two bytes on, the input is known to be gzip. A prefix of exactly header1 bytes
            // belongs to the next branch: its header is complete and only the deflate data is
            // absent.
            expectedError = kFormat;
        } else if (k < member1.size()) {
            expectedError = kData;
        } else if (k == member1.size()) {
            expected = data1;
        } else if (k < member1.size() + member2.size()) {
            // This includes a cut right after the second member's 0x1F, which may not be passed
            // through as a plain byte.
            expectedError = kData;
        } else {
            // When the cut falls exactly at the end of the second member, the tail part has length
            // 0, so this branch covers that case too.
            expected = data1 + data2 + tail.substr(0, k - member1.size() - member2.size());
        }
        std::string output;
        // ASSERT ends the sweep at the first wrong prefix, since one mistake would usually repeat
        // for many lengths.
        ASSERT_EQ(ErrorOf(std::string_view(fixture).substr(0, k), &output), expectedError);
        ASSERT_TRUE(output == expected);
    }
}

// A member ending just before, at or after the first window boundary, followed by each kind
// of continuation: the header step reads across the refill and puts bytes back correctly.
TEST(GunzipBuffer, ContinuationAcrossTheWindowBoundary) {
    const std::string data = test::GameLikeBytes(9000, 5);
    GzipMemberOptions options = Level(0);
    options.flags = test::kGzipExtra;
    // The size with an empty extra field. The data is stored, so each byte added to the extra
    // field makes the member exactly one byte longer, and it can be made to end at a chosen
    // position.
    const std::size_t base = GzipMember(data, options).size();
    // Keeps end - base positive for the smallest end, two bytes before the window size; the
    // unsigned subtraction would otherwise wrap to a huge length.
    ASSERT_LT(base, kGunzipWindowSize - 4);
    struct Continuation {
        const char* name;
        std::string bytes;
        std::string expected;  // after data
        std::string_view error;
    };
    const std::vector<Continuation> continuations = {
        {"nothing", "", "", ""},
        {"second member", GzipMember("next"), "next", ""},
        {"plain bytes", "XYZ", "XYZ", ""},
        {"0x1F and a plain byte", "\x1FZ", "\x1FZ", ""},
        {"a lone 0x1F", "\x1F", "", kData},
        {"a cut header", "\x1F\x8B", "", kData},
    };
    // Five end positions are crossed with six continuations. When the member ends one byte before
    // the boundary, a following 0x1F is the last byte of the window, and the byte that decides its
    // meaning arrives only with the next refill.
    for (std::size_t end = kGunzipWindowSize - 2; end <= kGunzipWindowSize + 2; ++end) {
        options.extra = std::string(end - base, 'x');
        const std::string member = GzipMember(data, options);
        ASSERT_EQ(member.size(), end);
        for (const Continuation& c : continuations) {
            SCOPED_TRACE(std::string(c.name) + ", member ends at " + std::to_string(end));
            std::string output;
            ASSERT_EQ(ErrorOf(member + c.bytes, &output), c.error);
            // After an error the output was not set, so there is nothing to compare.
            if (c.error.empty()) {
                EXPECT_TRUE(output == data + c.expected);
            }
        }
    }
}

// Arbitrary damage never crashes or reads out of bounds (the tests run with the address
// sanitizer): every mutant decodes or raises one of the two texts.
TEST(GunzipBuffer, SurvivesRandomDamage) {
    const std::string fixture =
        GzipMember(test::GameLikeBytes(5000, 1), WithFlags(0x1F)) + GzipMember("tail part") + "end";
    // The fixed seed gives the same mutants on each run, so a failing round can be repeated.
    std::mt19937 random(1234);
    for (int round = 0; round < 400; ++round) {
        std::string mutant = fixture;
        const int flips = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < flips; ++i) {
            // The new byte may equal the old one, so a mutant can be identical to the fixture and
            // decode normally.
            mutant[random() % mutant.size()] = static_cast<char>(random() & 0xFF);
        }
        if (random() % 3 == 0) {
            // About a third of the mutants are also cut, to a length from 0 up to one byte less
            // than the full size.
            mutant.resize(random() % mutant.size());
        }
        const std::string error = ErrorOf(mutant);
        // The decoded bytes are not compared: a change in the plain "end" raises no error and
        // rightly gives different output.
        EXPECT_TRUE(error.empty() || error == kFormat || error == kData) << error;
    }
}

// Past its limit the decoder stops with the limit's text instead of growing: a member that
// expands a thousandfold, plain input, and several members that together pass it. At the
// limit exactly it decodes.
TEST(GunzipBuffer, StopsAtItsLimit) {
    const std::string zeros(1 << 20, '\0');
    const std::string bomb = test::GzipMember(zeros);
    // Confirms that a megabyte of zeros packs into less than 16 KiB, so the limit must be applied
    // to the decoded size and not to the input.
    ASSERT_LT(bomb.size(), std::size_t{1} << 14);
    struct Case {
        const char* what;
        std::string input;
        std::uint64_t limit;
        bool fits;
    };
    // The limit covers the whole output and not each member: two members of 1 MiB fit in 2 MiB but
    // not in one byte less. "plain text" has 10 bytes, so 10 is enough and 9 is not.
    const Case cases[] = {
        {"expanding member over", bomb, (1 << 20) - 1, false},
        {"expanding member at", bomb, 1 << 20, true},
        {"plain input over", "plain text", 9, false},
        {"plain input at", "plain text", 10, true},
        {"members together over", bomb + bomb, (2 << 20) - 1, false},
        {"members together at", bomb + bomb, 2 << 20, true},
        {"nothing at a limit of nothing", test::GzipMember(""), 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.fits) {
            // Each fitting row sets its limit to the exact decoded size, so the limit doubles as
            // the expected length.
            EXPECT_EQ(GunzipBuffer(c.input, c.limit).size(), c.limit);
            continue;
        }
        try {
            GunzipBuffer(c.input, c.limit, "data\\a.dat");
            // Without this line, a decoder that ignored its limit would pass the test unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), GunzipLimitText(c.limit, "data\\a.dat"));
        }
    }
    // The limit is held in bytes but shown in MiB, the unit of the MAXFILEMB setting that the
    // message tells the reader to raise.
    EXPECT_EQ(GunzipLimitText(kDefaultGunzipLimitBytes, "data\\a.dat"),
              "The file data\\a.dat is larger than 1024 MiB when decoded, the limit that [LIMITS] "
              "MAXFILEMB in FtpConfig.ini sets; raise it there to install the file");
    // Without a name (the operator's tool names the file itself) the text reads as before.
    EXPECT_EQ(GunzipLimitText(kDefaultGunzipLimitBytes),
              "The file is larger than 1024 MiB when decoded, the limit that [LIMITS] MAXFILEMB "
              "in FtpConfig.ini sets; raise it there to install the file");
}

}  // namespace
}  // namespace orvane::update
