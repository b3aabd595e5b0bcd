#pragma once

#include <string>

// How the POSIX file operations keep the path lookup cache (PathLookupCache) right. Each takes
// a native path and does nothing while no cache is in use.

namespace orvane::platform {

// What the cache knows of a path.
enum class EntryKind {
    Unknown,  // its folder is not listed (or no cache is in use): ask the disk
    Missing,
    File,    // a regular file
    Folder,  // a directory
    Other,   // exists; what it is (a link, say) only the disk can tell
};
EntryKind KnownEntry(const std::string& nativePath);

// An entry of that kind now exists under the path.
void NoteEntryAdded(const std::string& nativePath, EntryKind kind);
// Nothing exists under the path any more (removed, or renamed away).
void NoteEntryRemoved(const std::string& nativePath);
// An empty folder was made under the path.
void NoteFolderMade(const std::string& nativePath);
// The disk says whether something exists under the path (a failed open, a refused create): a
// listing that says otherwise is read again.
void NoteFoundOnDisk(const std::string& nativePath, bool exists);

}  // namespace orvane::platform
