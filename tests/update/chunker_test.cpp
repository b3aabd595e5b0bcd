#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "platform/error.h"
#include "tests/support/random_bytes.h"
#include "update/chunker.h"
#include "update/digest.h"

namespace orvane::update {
namespace {

using test::RandomBytes;

// The chunks of `bytes` by digest, with how often each occurs.
std::map<std::string, int> ChunkDigests(std::string_view bytes) {
    std::map<std::string, int> digests;
    std::size_t at = 0;
    for (const std::uint32_t length : ChunkLengths(bytes)) {
        ++digests[ToHex(Sha256Of(bytes.substr(at, length)))];
        at += length;
    }
    return digests;
}

// How many chunks of `after` are not among those of `before`.
int NewChunks(std::string_view before, std::string_view after) {
    const std::map<std::string, int> old = ChunkDigests(before);
    int fresh = 0;
    for (const auto& [digest, count] : ChunkDigests(after)) {
        fresh += old.count(digest) == 0 ? count : 0;
    }
    return fresh;
}

std::string LengthsText(const std::vector<std::uint32_t>& lengths) {
    std::string text;
    for (const std::uint32_t length : lengths) {
        text += std::to_string(length) + "\n";
    }
    return text;
}

// The same bytes must give the same chunks on every build: the Windows suite runs this too,
// and a patcher whose cut points differ from the publisher's would reuse nothing.
TEST(Chunker, BoundariesOfAFixedInputAreTheSameOnEveryBuild) {
    const std::string input = RandomBytes(8 << 20, 22);
    const std::vector<std::uint32_t> lengths = ChunkLengths(input);
    ASSERT_EQ(std::accumulate(lengths.begin(), lengths.end(), std::uint64_t{0}), input.size());
    EXPECT_EQ(lengths.size(), 116u);
    EXPECT_EQ(ToHex(Sha256Of(LengthsText(lengths))),
              "682c1b3ea91031b2f67fc607ac12fdd7f93074ca7776bf6d1745b7850ab2a9c5");
    // The gear table alone, so that a fault there is told apart from one in the cutting.
    std::string table;
    for (const std::uint64_t value : GearTable()) {
        table += std::to_string(value) + "\n";
    }
    EXPECT_EQ(ToHex(Sha256Of(table)),
              "9b4f4fc71d0f499b3167b7eca70763508079e3feec2d02242ce9be699b5f8ee9");
}

TEST(Chunker, ChunksStayWithinTheirSizesAndNearTheAverage) {
    const std::string input = RandomBytes(32 << 20, 7);
    const std::vector<std::uint32_t> lengths = ChunkLengths(input);
    for (std::size_t i = 0; i + 1 < lengths.size(); ++i) {
        ASSERT_GE(lengths[i], kDefaultChunkSizes.min) << "chunk " << i;
        ASSERT_LE(lengths[i], kDefaultChunkSizes.max) << "chunk " << i;
    }
    const double average = static_cast<double>(input.size()) / static_cast<double>(lengths.size());
    EXPECT_GT(average, 48.0 * 1024);
    EXPECT_LT(average, 96.0 * 1024);
}

TEST(Chunker, BytesWithoutCutPointsAreCutAtTheLargestSize) {
    // A run of one byte value never makes the hash's high bits zero: only the largest size
    // ends its chunks.
    const std::string zeros(1'000'000, '\0');
    const std::vector<std::uint32_t> lengths = ChunkLengths(zeros);
    ASSERT_EQ(lengths.size(), 4u);
    EXPECT_EQ(lengths[0], kDefaultChunkSizes.max);
    EXPECT_EQ(lengths[2], kDefaultChunkSizes.max);
    EXPECT_EQ(lengths[3], 1'000'000 - 3 * kDefaultChunkSizes.max);
    EXPECT_TRUE(ChunkLengths("").empty());
    EXPECT_EQ(ChunkLengths("short"), std::vector<std::uint32_t>{5});
}

TEST(Chunker, PiecesOfAnySizeGiveTheSameChunksAsTheWhole) {
    const std::string input = RandomBytes(3 << 20, 3) + std::string(600'000, 'x');
    const std::vector<std::uint32_t> whole = ChunkLengths(input);
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096},
                                    std::size_t{65537}, std::size_t{1} << 20}) {
        SCOPED_TRACE(piece);
        Chunker chunker;
        std::vector<std::uint32_t> lengths;
        std::uint64_t current = 0;
        for (std::size_t at = 0; at < input.size(); at += piece) {
            std::string_view rest = std::string_view(input).substr(at, piece);
            while (!rest.empty()) {
                bool ends = false;
                const std::size_t used = chunker.Scan(rest, ends);
                ASSERT_GT(used, 0u);
                current += used;
                rest.remove_prefix(used);
                if (ends) {
                    lengths.push_back(static_cast<std::uint32_t>(current));
                    current = 0;
                }
            }
            ASSERT_EQ(chunker.Pending(), current);
        }
        if (current > 0) {
            lengths.push_back(static_cast<std::uint32_t>(current));
        }
        EXPECT_EQ(lengths, whole);
    }
}

// An edit changes the chunks it falls in and perhaps the next, never the rest of the file,
// wherever it shifts the bytes after it to.
TEST(Chunker, AnEditChangesOnlyTheChunksAroundIt) {
    const std::string original = RandomBytes(16 << 20, 11);
    struct Edit {
        const char* name;
        std::size_t at;
        std::size_t removed;
        std::string inserted;
        int mostNew;
    };
    const std::vector<Edit> edits = {
        {"one byte inserted at the start", 0, 0, "!", 2},
        {"100 KiB inserted near the start", 5000, 0, RandomBytes(100 << 10, 1), 5},
        {"one byte deleted in the middle", 8 << 20, 1, "", 2},
        {"40 KiB deleted across a cut point", 3 << 20, 40 << 10, "", 4},
        {"1 MiB overwritten in the middle", 8 << 20, 1 << 20, RandomBytes(1 << 20, 2), 20},
        {"bytes appended", 16 << 20, 0, RandomBytes(300, 3), 2},
        {"a zero run inserted", 12 << 20, 0, std::string(700'000, '\0'), 6},
    };
    const std::size_t total = ChunkLengths(original).size();
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        std::string edited = original;
        edited.replace(edit.at, edit.removed, edit.inserted);
        const int fresh = NewChunks(original, edited);
        EXPECT_GE(fresh, 1);
        EXPECT_LE(fresh, edit.mostNew) << "of " << total;
    }
}

TEST(Chunker, RefusesSizesItCannotCutWith) {
    const std::vector<ChunkSizes> bad = {
        {16 * 1024, 60 * 1024, 256 * 1024},   // average not a power of two
        {64 * 1024, 64 * 1024, 256 * 1024},   // least not below the average
        {16 * 1024, 256 * 1024, 256 * 1024},  // largest not above it
        {16, 64, 256},                        // below the smallest chunk allowed
        {1 << 20, 4 << 20, 8 << 20},          // above the largest allowed
    };
    for (const ChunkSizes& sizes : bad) {
        SCOPED_TRACE(std::to_string(sizes.min) + "/" + std::to_string(sizes.average) + "/" +
                     std::to_string(sizes.max));
        EXPECT_FALSE(ValidChunkSizes(sizes));
        EXPECT_THROW(Chunker{sizes}, Error);
    }
    EXPECT_TRUE(ValidChunkSizes(kDefaultChunkSizes));
}

}  // namespace
}  // namespace orvane::update
