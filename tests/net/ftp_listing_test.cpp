// The compact listing: what goes in comes out, line for line, across its blocks; its bound
// holds for every shape of line, and the memory it holds follows what it was given.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "net/ftp_listing.h"

namespace orvane::net {
namespace {

std::vector<std::string> LinesOf(const FtpListing& listing) {
    std::vector<std::string> lines;
    for (const std::string& line : listing) {
        lines.push_back(line);
    }
    return lines;
}

TEST(FtpListingStore, KeepsEveryLineWholeAndInOrderAcrossBlocks) {
    // Lengths that land on and around block ends: empty lines, one byte, the longest line,
    // and random ones, about 9 MiB in all so that the largest blocks are reached.
    std::mt19937 random(7);
    std::vector<std::string> expected = {"", "\r\n", "a", std::string(kMaxListingLine, 'L'), ""};
    std::size_t total = 0;
    for (int i = 0; total < (9u << 20); ++i) {
        const std::size_t length =
            i % 50 == 0 ? kMaxListingLine - (i % 3) : random() % (i % 7 == 0 ? 20000 : 40);
        std::string line(length, '\0');
        for (char& c : line) {
            c = static_cast<char>(random());
        }
        total += line.size();
        expected.push_back(std::move(line));
        if (i % 97 == 0) {
            expected.emplace_back();
        }
    }
    FtpListing listing;
    for (const std::string& line : expected) {
        ASSERT_TRUE(listing.Append(line));
    }
    ASSERT_EQ(listing.size(), expected.size());
    EXPECT_EQ(LinesOf(listing), expected);
    for (std::size_t i = 0; i < expected.size(); i += 101) {
        EXPECT_EQ(std::string_view(listing[i]), expected[i]) << i;
    }
    EXPECT_EQ(listing.Dropped(), 0u);
    listing.Clear();
    EXPECT_TRUE(listing.empty());
    EXPECT_EQ(listing.HeldBytes(), 0u);
    EXPECT_EQ(listing.Cost(), 0);
    EXPECT_TRUE(listing.Append("again"));
    EXPECT_EQ(LinesOf(listing), std::vector<std::string>{"again"});
}

TEST(FtpListingStore, RefusesLinesPastItsBoundAndChangesNothing) {
    FtpListing listing(100);
    EXPECT_TRUE(listing.Append(std::string(60, 'a')));  // costs 64
    EXPECT_TRUE(listing.Append(std::string(32, 'b')));  // 100: exactly the bound
    EXPECT_FALSE(listing.Append(""));                   // 104
    EXPECT_EQ(listing.Cost(), 100);
    EXPECT_EQ(listing.size(), 2u);
    EXPECT_EQ(listing.Dropped(), 1u);
    EXPECT_EQ(LinesOf(listing),
              (std::vector<std::string>{std::string(60, 'a'), std::string(32, 'b')}));

    FtpListing roomy(1 << 20);
    EXPECT_FALSE(roomy.Append(std::string(kMaxListingLine + 1, 'x')));
    EXPECT_TRUE(roomy.Append(std::string(kMaxListingLine, 'x')));
    EXPECT_EQ(roomy.size(), 1u);
}

TEST(FtpListingStore, HoldsAboutWhatItCostsWhateverTheLines) {
    // A flood of the shortest lines, of the longest, and of lines that fit a block's rest
    // badly: the memory held stays within the bound, give or take the unused ends of
    // blocks (a line never splits), and near what the lines themselves take.
    constexpr std::int64_t kBound = 8 << 20;
    const std::size_t shapes[] = {1, kMaxListingLine, kMaxListingLine / 2 + 1, 3};
    for (const std::size_t length : shapes) {
        SCOPED_TRACE(length);
        FtpListing listing(kBound);
        const std::string line(length, 'n');
        while (listing.Append(line)) {
        }
        EXPECT_LE(listing.Cost(), kBound);
        EXPECT_GT(listing.Cost() + static_cast<std::int64_t>(length + kListingLineCost), kBound);
        EXPECT_LE(static_cast<std::int64_t>(listing.HeldBytes()), kBound + kBound / 15 + (2 << 20));
    }
}

TEST(FtpListingStore, FindsWholeLinesWithoutRegardToAsciiCase) {
    FtpListing listing;
    for (const char* line :
         {"data\\update3.dat", "update3.dat ", "", "Bulletin.HTM", "UPDATE3.DAT"}) {
        listing.Append(line);
    }
    EXPECT_TRUE(listing.Contains("update3.dat"));
    EXPECT_TRUE(listing.Contains("bulletin.htm"));
    EXPECT_TRUE(listing.Contains(""));
    EXPECT_FALSE(listing.Contains("update3.da"));
    EXPECT_FALSE(FtpListing().Contains(""));
}

}  // namespace
}  // namespace orvane::net
