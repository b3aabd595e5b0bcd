#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::update {

// What to publish: a game build and where the served files go.
struct PublishOptions {
    std::filesystem::path source;  // the game build, as the game directory must end up
    std::filesystem::path output;  // the folder a server serves; replaced as a whole
    // The update3.dat published last time; by default the one in OUT, if any.
    std::optional<std::filesystem::path> previous;
    std::optional<std::filesystem::path> bulletin;  // news page, served as bulletin.htm
    std::vector<std::string> plainPatterns;         // files served uncompressed
    std::vector<std::string> packageDirs;           // folders of SRC served as packages
    std::optional<std::string> versionBase;         // see NextVersion
    // Converts a UTF-8 file name to the players' code page; nothing when it cannot.
    std::function<std::optional<std::string>(std::string_view)> toCodePage;
    std::string codePageName;  // for messages, e.g. "950 (Big5)"
};

// What a publication did, counted in lines of the update list (a package is one).
struct PublishSummary {
    int newFiles = 0;
    int changedFiles = 0;
    int unchangedFiles = 0;
    int removedFiles = 0;           // in the previous list, gone from the build
    std::uint64_t bytesServed = 0;  // all listed files as served
    std::uint64_t bytesNewOrChanged = 0;
    std::string version;  // given to new and changed files; empty when none
    std::optional<std::filesystem::path> previousList;  // the list compared with, if any
};

// Publishes SRC into OUT: every file served gzip-compressed ("E"), plain ("O": matched by a
// plain pattern, or not made smaller by compression) or bundled into packages ("C"), the
// update list update3.dat and the news page. Everything is written into a new folder beside
// OUT that replaces OUT only when complete. Raises orvane::Error, with OUT left as it was,
// for anything the patcher could not install as published: see docs/publishing.md.
PublishSummary Publish(const PublishOptions& options);

// For the operator: the list compared with (a line of its own), then one line of counts,
// bytes and the version.
std::string SummaryLine(const PublishSummary& summary);

// The first line of an update list written by Publish; the patcher never reads it. It
// carries the highest version ever given, so that a version stays above it even when the
// file that held it has been removed since.
inline constexpr std::string_view kListHeaderWord = "orvane-publish";

// The served name of the update list and of the news page.
inline constexpr std::string_view kServerListName = "update3.dat";
inline constexpr std::string_view kBulletinName = "bulletin.htm";

// Largest previous list read; a real one holds a few megabytes for 100,000 files.
inline constexpr std::uintmax_t kMaxPreviousListSize = 64 * 1024 * 1024;

}  // namespace orvane::update
