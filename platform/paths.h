#pragma once

#include <string>

namespace orvane::platform {

// The directory of the running executable in native form, with its trailing separator.
std::string ExecutableDir();

// The separator that ExecutableDir() ends with ('\\' on Windows, '/' elsewhere).
char NativeSeparator();

// Turns a program path (a native directory followed by a name relative to it that uses
// backslashes, as lists and packages store names) into the path the file system takes.
// On Windows that is the path itself. On POSIX backslashes become '/', and each existing
// component is matched without regard to ASCII case against what exists on disk, so
// "Data\A.DAT" lands on an existing "data/a.dat"; a component that does not exist yet
// keeps the case it is given. An exact match always wins over a folded one.
std::string NativePath(const std::string& path);

// While one lives (an update run), NativePath answers from listings of the folders it has
// looked into, each read once, instead of probing the disk for every component of every path.
// This program's own writes through the platform layer (files created, removed or renamed,
// folders made) keep the listings right; anything that cannot be trusted (a write through a
// folder spelt another way, an open that finds a listed name gone) drops them. Others changing
// the folders meanwhile are not seen, so it spans one run only. Nestable; does nothing on
// Windows, whose file system matches case itself.
class PathLookupCache {
public:
    PathLookupCache();
    ~PathLookupCache();
    PathLookupCache(const PathLookupCache&) = delete;
    PathLookupCache& operator=(const PathLookupCache&) = delete;
};

// Drops every listing the cache holds: the folders may have changed behind its back.
void ForgetPathLookups();

}  // namespace orvane::platform
