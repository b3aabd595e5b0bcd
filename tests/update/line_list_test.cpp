#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "update/line_list.h"
#include "update/list_line.h"

namespace orvane::update {
namespace {

std::vector<std::string> Copy(const LineList& list) {
    return std::vector<std::string>(list.begin(), list.end());
}

TEST(LineList, ReadsTextAsSplitLinesDoes) {
    const std::string texts[] = {
        "",
        "a",
        "a\r\nb\rc\nd",
        "a\r\n",
        "a\n\r",
        "a\r\r\n",
        "\n",
        "\r\n\r\n",
        "AVWSEN\r\n\r\nx 1\r\n",
        std::string("a\nb\0c\nd", 7),
        std::string("\0a", 2),
        "  x  \n\t",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        // Every cut of the text too, so each kind of line end meets the end of the text.
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            // A view rather than a copy: the bytes behind the cut are still in memory, so the
            // reader has to go by the length it is given.
            const std::string_view part = std::string_view(text).substr(0, cut);
            EXPECT_EQ(Copy(LineList::FromText(part)), SplitLines(part));
        }
    }
}

TEST(LineList, SetReplacesOneLineAndLeavesTheOthers) {
    LineList list{"AVWSEN", "data\\a.dat 1", "b.dat 22"};
    list.Set(1, "data\\a.dat 2");  // same length: in place
    list.Set(2, "b.dat 3");        // shorter
    list.push_back("c.dat 1");
    list.Set(0, "AVWSEN with a longer header");  // longer: stored anew
    EXPECT_EQ(list, (std::vector<std::string>{"AVWSEN with a longer header", "data\\a.dat 2",
                                              "b.dat 3", "c.dat 1"}));
    // A line of the list itself may be given.
    list.Set(3, list[0]);
    list.push_back(list[1]);
    list.Set(2, list[2].substr(1));
    EXPECT_EQ(list[3], "AVWSEN with a longer header");
    EXPECT_EQ(list[4], "data\\a.dat 2");
    EXPECT_EQ(list[2], ".dat 3");
    // Blanked by an empty view, which may carry no data pointer at all.
    list.Set(2, std::string_view());
    EXPECT_EQ(list[2], "");
    list.Set(2, ".dat 3");
    EXPECT_THROW(list.Set(5, "x"), std::out_of_range);
    EXPECT_THROW(list.at(5), std::out_of_range);
    list.assign(2, list[1]);
    EXPECT_EQ(list, (std::vector<std::string>{"data\\a.dat 2", "data\\a.dat 2"}));
    list.clear();
    EXPECT_TRUE(list.empty());
}

TEST(LineList, TakesTheTextAndEightBytesALine) {
    const std::size_t lines = 1000000;
    std::string empty;
    std::string full;
    for (std::size_t i = 0; i < lines; ++i) {
        empty += "\r\n";
        full += "data\\zone\\file.dat 2026\r\n";
    }
    const LineList a = LineList::FromText(empty);
    const LineList b = LineList::FromText(full);
    ASSERT_EQ(a.size(), lines);
    ASSERT_EQ(b.size(), lines);
    EXPECT_LE(a.MemoryBytes(), 8 * lines + 64);
    // Line ends are not to be stored: each line has 23 bytes without its \r\n, so the limit is 31
    // bytes a line plus 64 for the whole list.
    EXPECT_LE(b.MemoryBytes(), full.size() - 2 * lines + 8 * lines + 64);
}

}  // namespace
}  // namespace orvane::update
