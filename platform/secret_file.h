#pragma once

#include <string>
#include <string_view>

namespace orvane::platform {

// Creates a new file that only its owner may read or write (POSIX mode 0600; on Windows a
// protected access list that grants the owner alone) and writes the bytes. Refuses to replace
// an existing file, so a key is never lost by a repeated command. False on any failure, and
// then no file is left behind.
bool WriteOwnerOnlyFile(const std::string& nativePath, std::string_view bytes);

}  // namespace orvane::platform
