/*
 * Checks how the limit on an entry's unpacked bytes is derived from its text. One table parses the
 * optional installed-size field out of whole entry lines; the other combines that value with a
 * configured maximum and the choice of memory or streaming, and checks the message that goes with
 * the limit.
 */
#include "update/entry_bounds.h"

#include <gtest/gtest.h>

#include "update/gzip_buffer.h"

namespace orvane::update {
namespace {

TEST(EntryBounds, TheInstalledSizeIsReadAfterTheSizeOnly) {
    const std::string digest(64, 'a');
    struct Case {
        std::string entry;
        std::optional<std::uint64_t> size;
    };
    // A missing or malformed value gives an empty optional, which the comparison keeps apart from
    // a field that says 0. Nineteen digits are taken; the 20-digit value is refused although it
    // would still fit 64 bits.
    const Case cases[] = {
        {"E a.gz a.dat 1 10 sha256=" + digest + " installed-sha256=" + digest +
             " installed-size=99",
         99},
        {"U 3 E a.gz a.dat 1 10 sha256=" + digest + " installed-size=0", 0},
        {"C p.gz p.pak 1 10 installed-size=18446744073709551615", std::nullopt},  // 20 digits
        {"C p.gz p.pak 1 10 installed-size=1844674407370955161", 1844674407370955161u},
        {"E a.gz a.dat 1 10", std::nullopt},
        {"E a.gz a.dat 1 10 installed-size=", std::nullopt},
        {"E a.gz a.dat 1 10 installed-size=12k", std::nullopt},
        {"E a.gz a.dat 1 10 installed-size=-5", std::nullopt},
        // Names and the size itself are never taken for the field.
        {"E installed-size=5 a.dat 1 10", std::nullopt},
        {"U 1 E a.gz installed-size=5 1 10", std::nullopt},
        // A field after a comment or build tag still counts.
        {"O a.txt a.txt 1 10 build-7 installed-size=10", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(InstalledSizeOf(c.entry), c.size);
    }
}

TEST(EntryBounds, MemoryNeverHoldsMoreThanMaxFileMBButStreamsTakeTheInstalledSize) {
    constexpr std::uint64_t kMaxFile = 1 << 20;
    const std::string big = "E a.gz a.dat 1 10 installed-size=5000000";
    const std::string small = "E a.gz a.dat 1 10 installed-size=500";
    const std::string none = "E a.gz a.dat 1 10";
    struct Case {
        const std::string& entry;
        bool inMemory;
        std::uint64_t bytes;
        std::string text;
    };
    // With kMaxFile at 1048576, the entry saying 5000000 may stream all of it but is held to
    // 1048576 in memory; 500 is the limit either way. The text names whichever number won.
    const Case cases[] = {
        {big, false, 5000000, InstalledSizeText("a.dat", 5000000)},
        {big, true, kMaxFile, GunzipLimitText(kMaxFile, "a.dat")},
        {small, true, 500, InstalledSizeText("a.dat", 500)},
        {small, false, 500, InstalledSizeText("a.dat", 500)},
        {none, false, kMaxFile, GunzipLimitText(kMaxFile, "a.dat")},
        {none, true, kMaxFile, GunzipLimitText(kMaxFile, "a.dat")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry + (c.inMemory ? " in memory" : " streamed"));
        const DecodeBound bound = DecodeBoundOf(c.entry, "a.dat", kMaxFile, c.inMemory);
        EXPECT_EQ(bound.bytes, c.bytes);
        EXPECT_EQ(bound.overText, c.text);
    }
}

}  // namespace
}  // namespace orvane::update
