// The names a list may give: device names are refused however they are dressed (Windows drops
// a trailing blank or dot and opens the device), and only those.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "update/local_names.h"

namespace orvane::update {
namespace {

TEST(LocalNames, DeviceNamesAreKnownWithABlankOrDotAfterThem) {
    struct Row {
        std::string component;
        bool device;
    };
    const std::vector<Row> rows = {
        {"CON", true},       {"CON ", true},      {"CON .gz", true},  {"con.gz", true},
        {"NUL ", true},      {"nul  ", true},     {"NUL .", true},    {"Aux.dat", true},
        {"PRN . txt", true}, {"COM1 ", true},     {"lpt9 .gz", true}, {"COM1.gz", true},
        {"CONSOLE", false},  {"NULL ", false},    {"COM0 ", false},   {"COM10", false},
        {" CON", false},     {"ACON .gz", false}, {"LPT", false},     {"", false},
        {"data.CON", false}, {"CO N", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("\"" + row.component + "\"");
        EXPECT_EQ(IsDeviceName(row.component), row.device);
    }
}

// Where the rule meets a list: a remote name is refused, a local name is not opened to check
// it, in any folder; a name that only looks alike passes.
TEST(LocalNames, ListNamesWithATrailingBlankDeviceAreRefused) {
    struct Row {
        std::string name;
        bool refused;
    };
    const std::vector<Row> rows = {
        {"CON .gz", true},           {"data\\NUL ", true},
        {"data/CON .gz", true},      {"NUL ", true},
        {"maps\\aux .bmp\\x", true}, {"CONSOLE.gz", false},
        {"data\\NULL .gz", false},   {"data\\con_x.gz", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("\"" + row.name + "\"");
        EXPECT_EQ(ClimbsOut(row.name), row.refused);
        EXPECT_EQ(IsCheckableLocalName(row.name), !row.refused);
    }
}

}  // namespace
}  // namespace orvane::update
