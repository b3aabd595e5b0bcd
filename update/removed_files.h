#pragma once

// Files a publication dropped from the game. The list's header names each one with the
// digest of the bytes last published for it, so a patcher removes a file only when it holds
// exactly those bytes: a player's own file of that name is never touched.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "update/digest.h"
#include "update/entry_digests.h"
#include "update/line_list.h"

namespace orvane::update {

// A header field: "removed-sha256=", 64 hex digits, ":" and the escaped local name (as a
// member field). Line 1 was never read by older patchers, so they pass these by.
inline constexpr std::string_view kRemovedFilePrefix = "removed-sha256=";

// The most removed files one list names; the publisher drops the oldest beyond it and the
// patcher reads no more, so the header and the work of a check stay bounded.
inline constexpr std::size_t kMaxRemovedFiles = 10000;

// The header field for one removed file.
std::string FormatRemovedFileField(std::string_view localName, const Sha256Digest& digest);

// The removed files a header line names, in its order: malformed fields are passed over, as
// is a name given twice (the first decides); at most kMaxRemovedFiles.
std::vector<MemberDigest> ParseRemovedFiles(std::string_view header);

// The removed files of a server list that a patcher may act on: those of its header whose
// name no line of the list installs (an "E" or "O" local name, a package member) and that
// IsCheckableLocalName accepts.
std::vector<MemberDigest> RemovedFilesOfList(const LineList& serverList);

// Of `removed`, those installed below `appDir` with exactly the recorded bytes.
std::vector<MemberDigest> InstalledRemovedFiles(const std::vector<MemberDigest>& removed,
                                                const std::string& appDir);

// What became of one removed file.
enum class RemovalOutcome {
    Removed,  // it held the recorded bytes and was deleted
    Absent,   // no file of that name
    Differs,  // another file of that name: kept
    Refused,  // the name leads outside the game folder: nothing opened
    Failed,   // it held the recorded bytes but could not be deleted (in use, read-only)
};

// Deletes AppDir + the file's name when it holds the recorded bytes, hashed just before.
RemovalOutcome RemovePublishedFile(const MemberDigest& file, const std::string& appDir);

// LocalList without the lines (after the header) that record `localName`; how many went.
std::size_t DropLocalLines(LineList& localList, std::string_view localName);

}  // namespace orvane::update
