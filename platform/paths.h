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

}  // namespace orvane::platform
