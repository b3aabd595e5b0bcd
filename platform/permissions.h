#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orvane::platform {

// Permission bits of files, so that a file put in place of another keeps what the old one
// allowed: a downloaded launcher or program is otherwise not executable on POSIX. Windows
// keeps no such bits; there the functions below find none and set nothing.

// The read, write and execute bits for owner, group and others of an existing regular file;
// nothing when there is none or the system keeps no such bits. The set-id and sticky bits are
// left out: a downloaded file must not inherit them.
std::optional<std::uint32_t> FilePermissions(const std::string& nativePath);

// Sets a file's read, write and execute bits (others are cleared); false when that failed
// (true where the system keeps none).
bool SetFilePermissions(const std::string& nativePath, std::uint32_t bits);

// The bits a new program file gets: read, write and execute for everyone, less what the
// process's file creation mask takes away (0 where the system keeps none).
std::uint32_t NewProgramPermissions();

}  // namespace orvane::platform
