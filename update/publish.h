#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "update/ftp_config.h"
#include "update/signature.h"

namespace orvane::update {

// How long a signed list stays valid unless told otherwise, and the longest allowed.
inline constexpr std::int64_t kDefaultExpiresDays = 30;
inline constexpr std::int64_t kMaxExpiresDays = 36500;

// Files above this size are cut into chunks unless told otherwise: below it a chunk index
// and a few chunks save little over the whole file.
inline constexpr std::uintmax_t kDefaultChunkAbove = 1024 * 1024;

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
    // The largest file the players' patcher decodes in memory over HTTP ([LIMITS]
    // MAXFILEMB): packages stay below it, larger files are named in a note.
    std::uintmax_t memoryLimit = std::uintmax_t{kDefaultMaxFileMB} << 20;
    // Called before each served file is written: its position, the count and a name to
    // show. Optional.
    std::function<void(std::size_t index, std::size_t count, const std::string& name)> progress;
    // Called after every piece of a file read (1 MiB at most). Raising from it (or from
    // `progress`) stops the publication: nothing stays behind and OUT is left as it was.
    std::function<void()> checkpoint;
    // With a secret key the list is signed: its header line starts with the serial (one above
    // the previous list's, 1 without one) and the expiry `expiresDays` days after `now`
    // (seconds since 1970, UTC), and update3.sig is written beside it.
    std::optional<Ed25519SecretKey> signingKey;
    // The signed list's serial instead of the next one (recovery); below or equal to the one
    // published before only with `force`.
    std::optional<std::uint64_t> serial;
    bool force = false;
    // Publishing without a key over a signed list is refused unless this is set.
    bool allowUnsigned = false;
    std::int64_t expiresDays = kDefaultExpiresDays;
    std::int64_t now = 0;
    // Single files ("E", "O") larger than this are also cut into chunks for delta updates;
    // nothing is cut when it is nullopt.
    std::optional<std::uintmax_t> chunkAbove = kDefaultChunkAbove;
};

// What a publication did, counted in lines of the update list (a package is one).
struct PublishSummary {
    int newFiles = 0;
    int changedFiles = 0;
    int unchangedFiles = 0;
    int removedFiles = 0;  // in the previous list, gone from the build
    // Files the header names for players to delete: those just dropped and those carried
    // over from earlier publications (at most kMaxRemovedFiles).
    std::size_t removedListed = 0;
    std::uint64_t bytesServed = 0;  // all listed files as served
    std::uint64_t bytesNewOrChanged = 0;
    std::string version;  // given to new and changed files; empty when none
    std::optional<std::filesystem::path> previousList;  // the list compared with, if any
    std::vector<std::string> notes;  // what the operator should know, one line each
    // A signed list's serial and expiry (seconds since 1970, UTC).
    std::optional<std::uint64_t> serial;
    std::int64_t expires = 0;
    // Delta updates: files cut into chunks, chunks written anew, and chunks of the previous
    // publication carried over for players who still have it.
    int chunkedFiles = 0;
    std::uint64_t chunksWritten = 0;
    std::uint64_t chunkFilesKept = 0;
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

// The first line of an update list written by Publish, "orvane-publish highest=VERSION";
// the patcher never reads it. It carries the highest version ever given, so that a version
// stays above it even when the file that held it has been removed since. Other fields may
// stand before these (a signed list's header).
inline constexpr std::string_view kListHeaderWord = "orvane-publish";
inline constexpr std::string_view kHighestPrefix = "highest=";
// After them in an unsigned list: the highest serial ever signed into this lineage, so the
// next signed publication goes above what players have accepted.
inline constexpr std::string_view kSerialPrefix = "highest-serial=";

// Fields 6 and 7 of every line: the SHA-256 of the file as served and as installed (for a
// package: the package's bytes), in lower-case hex. The patcher's digest checks read them;
// the publisher's next run compares field 7 to tell unchanged files from changed ones.
inline constexpr std::string_view kServedDigestField = "sha256=";
inline constexpr std::string_view kInstalledDigestField = "installed-sha256=";

// The served name of the update list and of the news page.
inline constexpr std::string_view kServerListName = "update3.dat";
inline constexpr std::string_view kBulletinName = "bulletin.htm";
// A signature of the list beside it. An earlier publication's may be in OUT; a new
// publication leaves it out, as it signs the old list.
inline constexpr std::string_view kSignatureName = "update3.sig";

// Largest previous list read; a real one holds a few megabytes for 100,000 files.
inline constexpr std::uintmax_t kMaxPreviousListSize = 64 * 1024 * 1024;

}  // namespace orvane::update
