#pragma once

#include <string>

// How the POSIX file operations keep the path lookup cache (PathLookupCache) right. Each takes
// a native path and does nothing while no cache is in use.

namespace orvane::platform {

// A file or other entry now exists under the path.
void NoteEntryAdded(const std::string& nativePath);
// Nothing exists under the path any more (removed, or renamed away).
void NoteEntryRemoved(const std::string& nativePath);
// An empty folder was made under the path.
void NoteFolderMade(const std::string& nativePath);
// The disk says whether something exists under the path (a failed open, a refused create): a
// listing that says otherwise is read again.
void NoteFoundOnDisk(const std::string& nativePath, bool exists);

}  // namespace orvane::platform
