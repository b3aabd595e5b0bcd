#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orvane::platform {

// Permission bits of files, so that a file put in place of another keeps what the old one
// allowed: a downloaded launcher or program is otherwise not executable on POSIX. Windows
// keeps no such bits; there the functions below find none and set nothing.

// The permission bits (rwx for owner, group and others, and the set-id and sticky bits) of
// an existing file; nothing when it does not exist or the system keeps none.
std::optional<std::uint32_t> FilePermissions(const std::string& nativePath);

// Sets a file's permission bits; false when that failed (true where the system keeps none).
bool SetFilePermissions(const std::string& nativePath, std::uint32_t bits);

// The bits a new program file gets: read, write and execute for everyone, less what the
// process's file creation mask takes away (0 where the system keeps none).
std::uint32_t NewProgramPermissions();

}  // namespace orvane::platform
