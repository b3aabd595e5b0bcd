#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/error.h"
#include "update/chunk_rebuild.h"
#include "update/entry_reason.h"
#include "update/gzip_buffer.h"
#include "update/line_list.h"
#include "update/transfer.h"

namespace orvane::update {

// An entry whose own fields cannot be applied: a size or local line that is no number, or a
// local line that the local list does not have. what() says it in English; the fields let a
// caller say it in the player's language.
class EntryFieldError : public Error {
public:
    enum class Kind { SizeNotNumber, LineNotNumber, LineMissing };
    EntryFieldError(Kind kind, const std::string& message, std::string field, std::string localName,
                    std::int64_t line = 0, std::int64_t fileLines = 0)
        : Error(message),
          kind(kind),
          field(std::move(field)),
          localName(std::move(localName)),
          line(line),
          fileLines(fileLines) {}

    Kind kind;
    std::string field;       // the field as the entry has it (the number that is not one)
    std::string localName;   // the entry's local name
    std::int64_t line;       // LineMissing: the line the entry names
    std::int64_t fileLines;  // LineMissing: the local list's file lines (after its header)
};

class FetchedFiles;

// What applying one to-do entry came to. The shell maps it onto EntryApplied and its
// messages: over HTTP anything but Applied is "Web is busy"; over FTP NotApplied passes on to
// the next entry; FileInUse is the in-use rule in both modes.
enum class EntryOutcome {
    Applied,     // the file (or every member of the package) was written, its line recorded
    NotApplied,  // nothing recorded: a failed get, sizes or byte totals that disagree, a
                 // damaged download or an unknown type letter;
                 // over HTTP also a file or member that could not be written
    FileInUse,   // over FTP a file or package member could not be written: nothing recorded
    ListGone,    // the local list went away (the window began to close) while the transfer
                 // waited: nothing recorded, and the run must take no further entry
    Refused,     // the name could leave the game folder or cannot be made on Windows:
                 // nothing fetched or recorded, and the run goes on with the next entry
};

struct EntryResult {
    EntryOutcome outcome = EntryOutcome::NotApplied;
    std::string reason;  // why it was not applied, naming the file; empty when applied
    // The same without the name, for the player's language; None when applied.
    EntryReason why = {};
    std::string localName = {};  // the entry's, when not applied
    // Applied without a download: the installed file already matched (see keepMatching).
    bool alreadyInstalled = false;
    // Applied by rebuilding the file from chunks; or, when that was tried and failed (the
    // whole file was then fetched), why.
    bool fromChunks = false;
    std::string chunkFallback = {};
};

// The result of an entry of `localName` not applied for `why`.
EntryResult NotAppliedResult(EntryOutcome outcome, const std::string& localName, EntryReason why);

// Where and through what an update run applies its entries.
struct UpdateTarget {
    std::string appDir;            // AppDir, ending with its separator
    Transfer* transfer = nullptr;  // the connection in use (HttpMode() decides FTP or HTTP)
    // Unread by UpdateOneFile, whose HTTP entries stream into temporaries; callers still set it.
    std::string* httpBuffer = nullptr;
    // The LocalList to record in, asked afresh after every transfer, since the window's
    // handlers run while it waits; nullptr once the lists are freed or the window closes.
    std::function<LineList*()> localList;
    // The most a gzip file or package fetched over HTTP may decode to ([LIMITS] MAXFILEMB).
    std::uint64_t gunzipLimitBytes = kDefaultGunzipLimitBytes;
    // A repair (the forced run): an "E" or "O" entry whose installed digest (field 7) the
    // file below AppDir already has is recorded without being fetched.
    bool keepMatching = false;
    // Over HTTP, when set: the entries' files were fetched ahead into temporary files and are
    // taken from here instead of being fetched into HttpBuffer.
    FetchedFiles* fetched = nullptr;
    // The entry's chunk plan made before the run, if kept; or why its index could not be had
    // then (the whole file is fetched without asking for the index again).
    const ChunkPlan* chunkPlan = nullptr;
    const std::string* chunkPlanFailure = nullptr;
};

// Applies one to-do entry (a server line, or "U <index> <server line>"): fetches the file,
// checks it against the entry's size and the transfer's byte totals and, when the entry
// carries one, against its served digest (field 6; a mismatch is NotApplied like a size
// mismatch, and a mismatching FTP download is removed), decodes or unpacks it
// below AppDir and only then records the local line (appended for a new file, put at its
// index for a changed one). Raises orvane::Error, which ends the run with its text, for a
// failed FTP download, damaged gzip data over HTTP or data that decodes past the limit, a
// package that cannot be read, a size or index that is no decimal integer and an index
// outside LocalList.
EntryResult UpdateOneFile(std::string_view entry, const UpdateTarget& target);

}  // namespace orvane::update
