#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "update/entry_digests.h"
#include "update/line_list.h"

namespace orvane::update {

// The first line of update2.dat. It is written when the file is created and on a forced
// rebuild; on reading, the first line is skipped without being looked at.
inline constexpr std::string_view kLocalListHeader = "AVWSEN";

// Field 1 of a changed-file to-do entry (compared without regard to case when read back).
inline constexpr std::string_view kChangedFileMark = "U";

// The update lists of one run, owned by the main window (typically through a
// std::unique_ptr, so "the lists do not exist yet" is a null pointer). Index 0 of ServerList
// and LocalList is the header line.
struct UpdateLists {
    LineList ServerList;                   // lines of update3.dat
    LineList LocalList;                    // lines of update2.dat: local name, blank, version
    std::vector<std::string> TodoList;     // to-do entries, in the order of their server lines
    std::deque<std::string> PendingNames;  // local name of each entry; the run pops the front
    bool ListBuilt = false;                // update2.dat was read and the comparison ran
    // update2.dat was empty or did not open with its header: what is installed is not known,
    // so the comparison took no file as installed (and the run keeps files that match).
    bool InstallStateUnknown = false;
    // Files the list's header names as dropped from the game that are installed here with
    // the bytes last published (found by the check); the run deletes them.
    std::vector<MemberDigest> Removals;
};

// Where the server's update list comes from: the cached file AppDir + "update3.dat" (FTP),
// or the bytes the HTTP fetch left in memory, read from their start.
struct ServerListSource {
    enum class Kind { File, Buffer };
    Kind kind = Kind::Buffer;
    std::string path;        // Kind::File
    std::string_view bytes;  // Kind::Buffer; must stay valid during the call it is given to
};
ServerListSource ServerListFile(std::string path);
ServerListSource ServerListBuffer(std::string_view bytes);

// The lines of the server's update list. A file is read once, without retries; when it
// cannot be read, or holds more than LineList takes, this throws orvane::Error (the text
// names the file).
LineList ReadServerList(const ServerListSource& source);

// Whether blank server lines take part in the comparison.
enum class EmptyServerLines {
    Skip,     // the update check: an empty server line yields nothing
    Compare,  // the forced rebuild: it is compared like any line (and matches the empty local line)
};

// The comparison of ServerList with LocalList. When LocalList holds only its header, an empty
// line is appended to it first; otherwise LocalList is not changed. For each server line
// after the header: its local name (field 3) is looked up among the local names (field 1 of
// the local lines after the header, matched by NamesMatch, the first such line deciding).
// No match: the line itself is appended to TodoList. A match whose version (field 2) is
// below the server's (field 4) in version order: "U " + index + " " + line. Each entry's
// local name is appended to PendingNames. With no local line after the header nothing is
// appended. Runs in O(n + m) through an index of the folded local names.
void CompareLists(UpdateLists& lists, EmptyServerLines emptyLines);

// The update check's list building: empties ServerList, LocalList and TodoList and clears
// ListBuilt; fills ServerList from `server` (a file error propagates as orvane::Error); reads
// `localListPath` (update2.dat) with LoadFileWithRetries, and when that fails stops there
// with TodoList empty and ListBuilt false; otherwise fills LocalList, runs the comparison
// (empty server lines skipped) and sets ListBuilt. A local list that is empty or whose first
// line is not kLocalListHeader is taken as its header alone, with InstallStateUnknown set.
// PendingNames is appended to, not emptied.
// It pumps while it reads update2.dat: the caller keeps `lists` alive until it returns.
void BuildUpdateList(UpdateLists& lists, const ServerListSource& server,
                     const std::string& localListPath);

// The same from update2.dat's bytes as read (LoadFileRetrying), nothing when it could not be
// read, so the window's loop need not wait inside the comparison. Never pumps.
void BuildUpdateListFromBytes(UpdateLists& lists, const ServerListSource& server,
                              std::optional<std::string> localText);

// The force-update rebuild: ServerList read again from `server`; LocalList reset to its
// header alone, TodoList and PendingNames emptied; then the comparison with empty server
// lines compared, so every server line with a local name becomes a new-file entry. ListBuilt
// is not changed and update2.dat is not read. When `server` cannot be read the error
// propagates and the lists are left as they were.
void BuildFullUpdateList(UpdateLists& lists, const ServerListSource& server);

// "U " + the index in decimal + " " + the server line unchanged (its leading blanks too).
std::string MakeChangedFileEntry(std::size_t localIndex, std::string_view serverLine);

// The line recorded in LocalList for an applied entry: local name, one blank, version.
std::string MakeLocalLine(std::string_view localName, std::string_view version);

// A to-do entry is a changed-file entry when its field 1, upper-cased, is "U". A server
// line whose type field is "U" or "u" is therefore read as one too.
bool IsChangedFileEntry(std::string_view entry);

// The fields of a to-do entry as the update run reads them.
struct TodoEntry {
    bool changedFile = false;
    // The type letter to compare with "E", "O" and "C": field 1 upper-cased for a new-file
    // entry, field 3 unchanged for a changed-file entry.
    std::string type;
    std::string localIndex;  // field 2 of a changed-file entry; empty for a new-file entry
    std::string remoteName;
    std::string localName;
    std::string version;
    std::string size;  // decimal; see ParseDecimalField
};
TodoEntry ParseTodoEntry(std::string_view entry);

// A decimal integer field (a size or a LocalList index): an optional sign and digits.
// Anything else, or a value outside 64 bits, throws orvane::Error with the text
// "'<field>' is not a valid integer value".
std::int64_t ParseDecimalField(std::string_view field);

}  // namespace orvane::update
