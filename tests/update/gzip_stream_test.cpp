/*
 * Checks that gunzipping in pieces gives the same as gunzipping in memory. InMemory and Streamed
 * each turn a decoding into an Outcome, so bytes and error texts are compared by one equality.
 * Corpus supplies well-formed and broken samples, which the first test multiplies by cutting and
 * flipping; the second test takes its inputs from files on disk. The last test leaves the
 * comparison aside and looks at an Error thrown by the sink.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/error.h"
#include "tests/support/gzip_writer.h"
#include "update/gzip_buffer.h"
#include "update/gzip_stream.h"

namespace orvane::update {
namespace {

// What a decoding gave: the bytes, or the error text.
struct Outcome {
    std::string bytes;
    std::string error;
    bool operator==(const Outcome&) const = default;
};

Outcome InMemory(std::string_view input) {
    try {
        return {GunzipBuffer(input), ""};
    } catch (const Error& e) {
        return {"", e.what()};
    }
}

// An error discards what the sink had already received, as InMemory has no partial output to
// compare it with. The piece size must not be zero, or the loop would never advance over non-empty
// input.
Outcome Streamed(std::string_view input, std::size_t piece) {
    std::string out;
    GzipStreamDecoder decoder([&](std::string_view bytes) { out.append(bytes); });
    try {
        // Empty input makes no Feed call, so Finish alone decides its outcome. The last piece may
        // be short: 12 bytes in pieces of 5 go in as 5, 5 and 2.
        for (std::size_t at = 0; at < input.size(); at += piece) {
            decoder.Feed(input.substr(at, piece));
        }
        decoder.Finish();
    } catch (const Error& e) {
        return {"", e.what()};
    }
    EXPECT_EQ(decoder.BytesOut(), out.size());
    return {out, ""};
}

std::vector<std::pair<std::string, std::string>> Corpus() {
    using test::GzipMember;
    using test::GzipMemberOptions;
    // More than 65535 bytes, the most one stored deflate block can hold, so the level 0 sample
    // needs at least two blocks.
    const std::string data = test::GameLikeBytes(70000, 7);
    GzipMemberOptions all;
    all.flags = test::kGzipExtra | test::kGzipName | test::kGzipComment | test::kGzipHeaderCrc |
                test::kGzipText;
    all.extra = "xyz";
    all.name = "a.dat";
    all.comment = "comment";
    GzipMemberOptions emptyExtra;
    emptyExtra.flags = test::kGzipExtra;
    GzipMemberOptions badCrc;
    badCrc.crc = 1;
    GzipMemberOptions badSize;
    badSize.isize = 5;
    GzipMemberOptions badMethod;
    badMethod.method = 7;
    GzipMemberOptions reserved;
    // Bit 5 of the gzip flag byte, which the format reserves and wants zero.
    reserved.flags = 0x20;
    GzipMemberOptions stored;
    stored.level = 0;
    const std::string small = GzipMember("hello, world");
    // The literal is split after \x1F where "abc" follows, because a hex escape takes in every hex
    // digit after it and would swallow the letters.
    return {
        {"empty", ""},
        {"plain", "plain bytes, not gzip"},
        {"one member", GzipMember(data)},
        {"zlib's framing", test::ZlibGzip(data)},
        {"every header flag", GzipMember(data, all)},
        {"empty extra field", GzipMember("x", emptyExtra)},
        {"stored blocks", GzipMember(data, stored)},
        {"empty member", GzipMember("")},
        {"two members", small + GzipMember(data)},
        {"member then plain", small + "tail"},
        {"member then 1F and more", small + "\x1F"
                                            "abc"},
        {"member then lone 1F", small + "\x1F"},
        {"empty member then lone 1F", GzipMember("") + "\x1F"},
        {"lone 1F", "\x1F"},
        {"1F then other",
         "\x1F"
         "A"},
        {"bad CRC", GzipMember(data, badCrc)},
        {"bad length", GzipMember(data, badSize)},
        {"bad method first", GzipMember(data, badMethod)},
        {"reserved flag first", GzipMember(data, reserved)},
        {"bad method second", small + GzipMember(data, badMethod)},
        {"header alone", test::GzipHeader()},
    };
}

// The streamed decoder gives what the in-memory one gives for the same bytes: every sample
// whole, every prefix of it (truncated downloads) and copies with a byte flipped, fed in
// pieces of several sizes.
TEST(GzipStreamDecoder, AgreesWithTheInMemoryDecoder) {
    for (const auto& [name, input] : Corpus()) {
        SCOPED_TRACE(name);
        std::vector<std::string> variants{input};
        const std::size_t step = std::max<std::size_t>(1, input.size() / 300);
        // Cuts go byte by byte up to 40, where the header fields lie, then in steps that add about
        // 300 more: an input of 30000 bytes is cut every 100.
        for (std::size_t cut = 0; cut < input.size(); cut += (cut < 40 ? 1 : step)) {
            variants.push_back(input.substr(0, cut));
        }
        // About 40 flips spread over the input, or one for each byte of a short one. Offset 0 is
        // included, so a leading 1F becomes 4A and the gzip signature is lost.
        for (std::size_t at = 0; at < input.size();
             at += std::max<std::size_t>(1, input.size() / 40)) {
            std::string flipped = input;
            flipped[at] = static_cast<char>(flipped[at] ^ 0x55);
            variants.push_back(flipped);
        }
        for (const std::string& variant : variants) {
            const Outcome expected = InMemory(variant);
            // A piece of size() + 1 passes the whole variant in one Feed and is above zero even
            // for the empty variant.
            for (std::size_t piece :
                 {std::size_t{1}, std::size_t{5}, std::size_t{4096}, variant.size() + 1}) {
                SCOPED_TRACE("size " + std::to_string(variant.size()) + ", pieces of " +
                             std::to_string(piece));
                ASSERT_EQ(Streamed(variant, piece), expected);
            }
        }
    }
}

// What fuzzing found is kept in fuzz/regressions/gunzip and replayed here in both suites,
// not only by the fuzz run.
TEST(GzipStreamDecoder, AgreesOnTheKeptFuzzFindings) {
    namespace fs = std::filesystem;
    const fs::path kept = fs::path(ORVANE_SOURCE_DIR) / "fuzz" / "regressions" / "gunzip";
    ASSERT_TRUE(fs::is_directory(kept)) << kept;
    int replayed = 0;
    for (const auto& item : fs::directory_iterator(kept)) {
        SCOPED_TRACE(item.path().filename().string());
        std::ifstream in(item.path(), std::ios::binary);
        std::ostringstream bytes;
        // An empty file sets the fail bit on this stream, yet str() still gives the empty input
        // that is wanted.
        bytes << in.rdbuf();
        const std::string input = bytes.str();
        const Outcome expected = InMemory(input);
        for (std::size_t piece : {std::size_t{1}, std::size_t{7}, input.size() + 1}) {
            EXPECT_EQ(Streamed(input, piece), expected) << "pieces of " << piece;
        }
        ++replayed;
    }
    // An empty folder would otherwise pass without comparing anything.
    EXPECT_GT(replayed, 0);
}

TEST(GzipStreamDecoder, AFailingSinkStopsTheDecoding) {
    const std::string input = test::GzipMember(test::GameLikeBytes(100000, 3));
    int calls = 0;
    // The sink accepts one delivery and throws on the next, so the input must be large enough to
    // be handed over in at least two parts.
    GzipStreamDecoder decoder([&](std::string_view) {
        if (++calls == 2)
            throw Error("disk full");
    });
    EXPECT_THROW(decoder.Feed(input), Error);
    // Still 2 after the throw: the sink's error left Feed without another delivery being tried.
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace orvane::update
