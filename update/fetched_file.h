#pragma once

// Files fetched ahead of the update run's apply over HTTP: what the run finds ready for an
// entry when its turn comes, and how it is put in place.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "update/entry_file_sink.h"
#include "update/entry_reason.h"
#include "update/transfer.h"
#include "update/update_list.h"
#include "update/update_one_file.h"

namespace orvane::update {

// An entry's file as it was fetched: how the get ended, and the body decoded or copied into
// a temporary file beside its target.
struct FetchedFile {
    HttpGetResult got;
    EntryFileSink* sink = nullptr;
};

// The source of fetched files for the run (the shell's fetch-ahead).
class FetchedFiles {
public:
    virtual ~FetchedFiles() = default;
    // Waits for the file of the entry being applied, which fetches `remoteName`. Returns
    // nullptr when the wait was given up because the lists went away (the window closes).
    virtual FetchedFile* Take(std::string_view remoteName) = 0;
};

// The reason given when `received` bytes arrived for an entry of `expected` bytes.
EntryReason SizeMismatchReason(std::int64_t expected, std::uint64_t received);
std::string SizeMismatchText(std::int64_t expected, std::uint64_t received);
// Why a get of `remoteName` does not give an entry of `size` bytes (the reason, without the
// entry's name), or nothing when it does: a failed get, a body shorter or longer than its
// reply announced, or one of another size than the list's. `bodySize` is what was kept.
std::optional<EntryReason> HttpGetFault(const HttpGetResult& got, std::int64_t size,
                                        std::string_view remoteName, std::uint64_t bodySize);
// The reason given when the served bytes are not the ones the list line's digest names.
EntryReason ServedDigestFault(std::string_view remoteName);

// The sink kind an entry's body is fetched into: decoded for "E" and "C", copied for "O".
EntryFileSink::Kind FetchedKind(std::string_view typeLetter);

// The sink the file of the to-do entry `line` is fetched into: a temporary beside AppDir +
// its local name, or, while that folder does not exist yet (it is made only when the file is
// put in place), in AppDir itself. Its decoding is bounded by the installed size the line
// records, else by `maxFileBytes` ([LIMITS] MAXFILEMB). `resumable`: the sink continues a
// partial an earlier fetch of the same version left (also one kept in AppDir while the folder
// was missing), and keeps its own when cut off; only for a fetch that asks for the rest.
std::unique_ptr<EntryFileSink> MakeEntrySink(std::string_view line, const TodoEntry& entry,
                                             const std::string& appDir, std::uint64_t maxFileBytes,
                                             bool resumable = false);

// The HTTP steps of UpdateOneFile for a fetched file, with its outcomes and texts: the get
// and the sizes, the served digest (field 6, when the line carries one), the lists, then the
// decoding's verdict and the file put in place ("E", "O") or the package unpacked ("C").
// Returns nothing when the file is in place and the line is to be recorded; raises the
// decoding's error text as GunzipBuffer would for the same bytes.
struct FetchedEntry {
    std::string_view line;  // the to-do entry
    const TodoEntry* entry = nullptr;
    std::int64_t size = 0;
    bool package = false;   // "C": unpacked below appDir
    std::string localPath;  // AppDir + local name
};
std::optional<EntryResult> PlaceFetchedFile(const FetchedEntry& fetched, FetchedFile& file,
                                            const UpdateTarget& target);

}  // namespace orvane::update
