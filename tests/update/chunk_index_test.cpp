/*
 * Checks the binary form of a chunk index and the text by which a list line names one. Most tests
 * start from the small index of ThreeChunks, format it, and either compare the bytes and parse
 * them back or damage a copy that the parser must refuse with an Error. Later tests try the size
 * limit from both sides, then the list field, file names and served paths built from a digest. The
 * tests share no state, so their order is free.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "update/chunk_index.h"

namespace orvane::update {
namespace {

Sha256Digest DigestOf(std::string_view text) {
    return Sha256Of(text);
}

ChunkIndex ThreeChunks() {
    ChunkIndex index;
    // 70000 + 20000 + 5 = 90005. Only the last chunk may be shorter than the least size of 16384,
    // so the 5 stands at the end.
    index.chunks = {{70'000, DigestOf("a")}, {20'000, DigestOf("b")}, {5, DigestOf("c")}};
    index.totalSize = 90'005;
    return index;
}

// Writes the low byte first, as the format does: 65000 (0xFDE8) becomes E8 FD 00 00.
void PutU32At(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
    }
}

TEST(ChunkIndex, RoundTripsAndLaysOutItsBytes) {
    const std::string bytes = FormatChunkIndex(ThreeChunks());
    ASSERT_EQ(bytes.size(), kChunkIndexHeaderSize + 3 * kChunkRecordSize);
    // The expected literal holds zero bytes, so its length of 28 is passed explicitly; without it
    // the string would end at the first zero.
    EXPECT_EQ(bytes.substr(0, 8), "ORVIDX1\n");
    // 16384, 65536, 262144, 3 chunks, 90005 bytes, then the first record's length 70000.
    EXPECT_EQ(bytes.substr(8, 32),
              std::string("\x00\x40\x00\x00\x00\x00\x01\x00\x00\x00\x04\x00\x03\x00\x00\x00"
                          "\x95\x5f\x01\x00\x00\x00\x00\x00\x70\x11\x01\x00",
                          28) +
                  std::string(reinterpret_cast<const char*>(DigestOf("a").data()), 4));
    const ChunkIndex back = ParseChunkIndex(bytes);
    EXPECT_EQ(back.chunks, ThreeChunks().chunks);
    EXPECT_EQ(back.totalSize, 90'005u);
    EXPECT_EQ(back.sizes.average, kDefaultChunkSizes.average);

    ChunkIndex empty;
    EXPECT_TRUE(ParseChunkIndex(FormatChunkIndex(empty)).chunks.empty());
}

TEST(ChunkIndex, RefusesEveryBrokenBound) {
    const std::string good = FormatChunkIndex(ThreeChunks());
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
        const char* says;
    };
    // Offsets follow the layout: sizes at 8, 12 and 16, count at 20, total at 24, records of 36
    // bytes from 32. Setting byte 24 to 0x12 turns the total 0x15F95 (90005) into 0x15F12 (89874).
    const std::vector<Case> cases = {
        {"another magic", [](std::string& b) { b[6] = '2'; }, "does not begin with ORVIDX1"},
        {"a count above the records", [](std::string& b) { PutU32At(b, 20, 4); },
         "names 4 chunks, but 108 bytes"},
        {"a count below them", [](std::string& b) { PutU32At(b, 20, 2); }, "names 2 chunks"},
        {"a byte too many", [](std::string& b) { b.push_back('x'); }, "109 bytes follow"},
        {"a chunk of no bytes", [](std::string& b) { PutU32At(b, 32 + 2 * 36, 0); },
         "chunk 3 has 0 bytes"},
        {"a chunk above the largest size", [](std::string& b) { PutU32At(b, 32, 262'145); },
         "chunk 1 has 262145 bytes"},
        {"an inner chunk below the least size", [](std::string& b) { PutU32At(b, 32 + 36, 100); },
         "chunk 2 has 100 bytes, outside 16384"},
        {"lengths that miss the total", [](std::string& b) { b[24] = 0x12; },
         "add up to 90005 bytes, not the file's 89874"},
        {"a total past 2^64 of lengths", [](std::string& b) { b[31] = '\x7f'; }, "add up to"},
        {"an average no power of two", [](std::string& b) { PutU32At(b, 12, 65'000); },
         "chunk sizes 16384/65000/262144"},
        {"a largest size past the bound", [](std::string& b) { PutU32At(b, 16, 64 << 20); },
         "are none a cutter uses"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so one damage can't hide behind an earlier one.
        std::string bytes = good;
        c.damage(bytes);
        try {
            ParseChunkIndex(bytes);
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            // Matching the message shows that the intended check refused the bytes, not another
            // one.
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

TEST(ChunkIndex, EveryTruncationIsRefused) {
    const std::string good = FormatChunkIndex(ThreeChunks());
    // At 32, 68 and 104 bytes the cut falls between whole records, where the count in the header
    // gives it away.
    for (std::size_t size = 0; size < good.size(); ++size) {
        SCOPED_TRACE(size);
        EXPECT_THROW(ParseChunkIndex(std::string_view(good).substr(0, size)), Error);
    }
}

TEST(ChunkIndex, AnIndexPastItsBoundIsRefusedUnread) {
    // Written or read, an index stays within kMaxChunkIndexSize.
    const std::string huge(kMaxChunkIndexSize + 1, '\0');
    EXPECT_THROW(ParseChunkIndex(huge), Error);
    ChunkIndex many;
    // One record more than fits: with a limit of 33554432 bytes, 932066 records take 33554408 and
    // one more takes 33554444.
    const std::size_t count = (kMaxChunkIndexSize - kChunkIndexHeaderSize) / kChunkRecordSize + 1;
    // Chunks of the least size and a matching total keep the other bounds satisfied, leaving the
    // index's own size as the reason for refusal.
    many.chunks.assign(count, ChunkRecord{kDefaultChunkSizes.min, {}});
    many.totalSize = std::uint64_t{count} * kDefaultChunkSizes.min;
    EXPECT_THROW(FormatChunkIndex(many), Error);
    many.chunks.pop_back();
    // The total must shrink with the removed chunk, or the lengths would no longer add up to it.
    many.totalSize -= kDefaultChunkSizes.min;
    EXPECT_EQ(ParseChunkIndex(FormatChunkIndex(many)).chunks.size(), count - 1);
}

TEST(ChunkIndex, ALineNamesItsIndexAfterTheSeventhField) {
    const Sha256Digest digest = DigestOf("index");
    const std::string hex = ToHex(digest);
    const std::string head = "E a.dat.gz a.dat 3 120 sha256=" + std::string(64, '1') +
                             " installed-sha256=" + std::string(64, '2');
    struct Case {
        std::string line;
        bool found;
    };
    // A malformed or misplaced field yields no digest rather than an error.
    const std::vector<Case> cases = {
        {head + " chunks=" + hex, true},
        {head + "  installed-size=90005   chunks=" + hex, true},  // beside other fields
        {head + " chunks=" + hex.substr(1), false},               // too short
        {head + " chunks=" + hex + "0", false},                   // too long
        {head + " chunks=", false},
        {head, false},
        {"E a.dat.gz a.dat 3 chunks=" + hex, false},  // where the size belongs
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::optional<Sha256Digest> named = ChunkIndexOfLine(c.line);
        EXPECT_EQ(named.has_value(), c.found);
        if (c.found && named) {
            EXPECT_EQ(*named, digest);
        }
    }
    for (const auto& [name, kept] : std::vector<std::pair<std::string, bool>>{
             {hex + ".gz", true},
             {hex + ".idx", true},
             {hex, false},
             {hex + ".txt", false},
             {hex.substr(1) + ".gz", false},
             {"0" + hex + ".gz", false},
             {std::string(64, 'A') + ".gz", false},  // upper case: never written
         }) {
        EXPECT_EQ(IsChunkFolderFileName(name), kept) << name;
    }
    EXPECT_EQ(ServedChunkPath(digest), "orvane-chunks/" + hex + ".gz");
    EXPECT_EQ(ServedChunkIndexPath(digest), "orvane-chunks/" + hex + ".idx");
}

}  // namespace
}  // namespace orvane::update
