#pragma once

#include <string>

namespace orvane::update {

// Outcome of GunzipFile; the values are the ones the update run has always tested.
enum class GunzipFileResult : int {
    Done = 0,                   // the destination holds the decoded bytes; the source is gone
    CantOpenSource = 1,         // "Can't open: " was shown; nothing else happened
    CantCreateDestination = 2,  // "Can't create: " was shown; the source stays
    DecodeFailed = 3,           // bad gzip data or a failed write; destination untouched,
                                // source deleted
};

// The texts GunzipFile shows through the message seam (error box), exactly as the player
// sees them; the open, create and close texts are followed by the path.
inline constexpr const char* kGunzipCantOpen = "Can't open: ";
inline constexpr const char* kGunzipCantCreate = "Can't create: ";
inline constexpr const char* kGunzipCloseError = "gzclose Error.";
inline constexpr const char* kGunzipCantClose = "Can't close file ";

// Decodes the gzip file `source` into the file `destination` (both program paths: AppDir
// followed by a name with backslashes) with zlib's gzip file functions; a file that is not
// gzip is copied. The bytes go to a temporary file beside the destination, which replaces
// the destination only when everything was decoded and written, so a damaged download never
// leaves a half-written game file. The source is deleted afterwards, also after a decoding
// failure, but not when it could not be opened or the destination could not be created.
// When the decoded file cannot be closed, "Can't close file " is shown and the program ends
// with exit code 1 (through the exit function below).
GunzipFileResult GunzipFile(const std::string& source, const std::string& destination);

// How GunzipFile ends the program after a failed close. Tests install one that returns;
// GunzipFile then reports DecodeFailed. nullptr restores the default (ends the process at
// once). Returns the previous function.
using ExitFunction = void (*)(int code);
ExitFunction SetGunzipExitFunction(ExitFunction function);

}  // namespace orvane::update
