#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/server_order.h"

namespace orvane::app {
namespace {

const std::vector<std::string> kLines = {"A h1 21 100 u", "B h2 80 100 u", "C h3 21 100 u", "end"};

// Picks that always take the lowest or the highest number allowed, and one that records the
// ranges it was asked for.
int Lowest(int) {
    return 0;
}
int Highest(int upper) {
    return upper;
}

TEST(ServerOrderTest, TheChosenLineComesFirstAndTheEndLineLast) {
    for (const RandomPick& pick : {RandomPick(Lowest), RandomPick(Highest)}) {
        const std::vector<std::string> order = BuildServerOrder(kLines, 2, pick);
        ASSERT_EQ(order.size(), kLines.size());
        EXPECT_EQ(order.front(), "C h3 21 100 u");
        EXPECT_EQ(order.back(), "end");
        EXPECT_TRUE(std::is_permutation(order.begin(), order.end(), kLines.begin()));
    }
}

TEST(ServerOrderTest, TheAnyServerEntryDrawsEveryLineButNeverTheLastBeforeTheOthers) {
    std::vector<int> ranges;
    const std::vector<std::string> order =
        BuildServerOrder(kLines, std::nullopt, [&ranges](int upper) {
            ranges.push_back(upper);
            return upper;
        });
    // Pools of 4, 3, 2 lines: d drawn from 0..m-2; the last single line is taken without a draw.
    EXPECT_EQ(ranges, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(order,
              (std::vector<std::string>{"C h3 21 100 u", "B h2 80 100 u", "A h1 21 100 u", "end"}));
    // Whatever the generator does, the end line stays last.
    const std::vector<std::string> wild =
        BuildServerOrder(kLines, std::nullopt, [](int upper) { return upper + 5; });
    EXPECT_EQ(wild.back(), "end");
}

TEST(ServerOrderTest, WithTheClockSeededGeneratorEveryServerCanComeFirst) {
    std::set<std::string> firsts;
    for (int i = 0; i < 200 && firsts.size() < 3; ++i) {
        firsts.insert(BuildServerOrder(kLines, std::nullopt, RandomPickFromRand).front());
    }
    EXPECT_EQ(firsts.size(), 3u);
    EXPECT_EQ(firsts.count("end"), 0u);
}

TEST(ServerLineTest, FieldsTwoToFiveWithDecimalPortAndTimeOut) {
    const std::optional<thostinfo> info = ParseServerLine("Name  ftp.example  21 +3000 player");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->host, "ftp.example");
    EXPECT_EQ(info->port, 21);
    EXPECT_EQ(info->timeOut, 3000);
    EXPECT_EQ(info->userId, "player");
    EXPECT_TRUE(info->password.empty());
    for (const char* bad : {"N h 0x15 1 u", "N h 21 1e3 u", "N h 21 99999999999 u", "N h",
                            "N h 21 - u", "N h 21 +"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ParseServerLine(bad));
    }
}

TEST(ServerLineTest, AnOrderIsTriedWhenAnyServerLineComesBeforeTheEnd) {
    EXPECT_FALSE(ServerOrderProblem(kLines));
    EXPECT_FALSE(ServerOrderProblem({"A h 21 1 u", "end", "junk"}));
    // A damaged line is judged when the check reaches it, not before any server is tried.
    EXPECT_FALSE(ServerOrderProblem({"A h 21 1 u", "B h 21 3000x u", "end"}));
    EXPECT_TRUE(ServerOrderProblem({"end", "A h 21 1 u"}));
    EXPECT_TRUE(ServerOrderProblem({}));
}

}  // namespace
}  // namespace orvane::app
