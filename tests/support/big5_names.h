#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "platform/codepage.h"

namespace orvane::test {

// Names with double-byte characters whose second byte is 0x5C, the backslash, in Big5 and
// their UTF-8 spelling (as the file system of a POSIX system, or Wine's, stores them).
inline const std::string kBig5GongNeng = "\xA5\x5C\xAF\xE0.dat";                // 功能.dat
inline const std::string kBig5ShuoMingXuX = "\xBB\xA1\xA9\xFA\xB3\x5C\\x.dat";  // 說明許\x.dat
inline const std::string kBig5Gong = "\xA5\x5C";                                // 功
inline const std::string kUtf8GongNeng = "\xE5\x8A\x9F\xE8\x83\xBD.dat";
inline const std::string kUtf8ShuoMingXuX = "\xE8\xAA\xAA\xE6\x98\x8E\xE8\xA8\xB1/x.dat";
inline const std::string kUtf8Gong = "\xE5\x8A\x9F";

// Makes names Big5 for the test: on POSIX by choosing the code page of names, on Windows
// only when the process runs with ANSI code page 950 (the suite runs these tests once more
// under a Chinese (Taiwan) locale, with ORVANE_REQUIRE_BIG5 set so that they cannot skip).
inline bool UseBig5Names() {
    platform::SetNameCodePage(platform::kCodePageBig5);
    return platform::NameCodePage() == platform::kCodePageBig5;
}

#define ORVANE_REQUIRE_BIG5_NAMES()                                                           \
    do {                                                                                      \
        if (!::orvane::test::UseBig5Names()) {                                                \
            if (std::getenv("ORVANE_REQUIRE_BIG5") != nullptr) {                              \
                FAIL() << "names are not Big5 here (code page "                               \
                       << ::orvane::platform::NameCodePage() << ")";                          \
            }                                                                                 \
            GTEST_SKIP() << "needs the ANSI code page 950; the Big5 run of the suite has it"; \
        }                                                                                     \
    } while (false)

// Every regular file below `dir`, by its path relative to it in UTF-8 with '/' between
// folders, and its bytes.
inline std::map<std::string, std::string> FilesBelowUtf8(const std::string& dir) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(dir))) {
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            const std::u8string name = entry.path().lexically_relative(dir).generic_u8string();
            files[std::string(name.begin(), name.end())] =
                std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    return files;
}

}  // namespace orvane::test
