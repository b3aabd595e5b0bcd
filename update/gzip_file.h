#pragma once

#include <string>

namespace orvane::update {

// Outcome of GunzipFile; the values are the ones the update run has always tested.
enum class GunzipFileResult : int {
    Done = 0,                   // the destination holds the decoded bytes; the source is gone
    CantOpenSource = 1,         // "Can't open: " was shown; nothing else happened
    CantCreateDestination = 2,  // "Can't create: " was shown; the source stays
    DecodeFailed = 3,           // bad gzip data, a failed write or close; destination
                                // untouched, source deleted
    TooLarge = 4,               // the data decodes past the limit: nothing shown, destination
                                // untouched, source deleted
};

// The texts GunzipFile shows through the message seam (error box), exactly as the player
// sees them; the open, create and close texts are followed by the path.
inline constexpr const char* kGunzipCantOpen = "Can't open: ";
inline constexpr const char* kGunzipCantCreate = "Can't create: ";
inline constexpr const char* kGunzipCloseError = "gzclose Error.";
inline constexpr const char* kGunzipCantClose = "Can't close file ";
inline constexpr const char* kGunzipCantWrite = "Can't write: ";

// Decodes the gzip file `source` into the file `destination` (both program paths: AppDir
// followed by a name with backslashes) with zlib's gzip file functions; a file that is not
// gzip is copied. The bytes go to a temporary file beside the destination, which replaces
// the destination only when everything was decoded and written, so a damaged download never
// leaves a half-written game file. The source is deleted afterwards, also after a decoding
// failure, but not when it could not be opened or the destination could not be created.
// A write that fails (a full disk) shows "Can't write: " and the destination, and a decoded
// file that cannot be made durable or closed shows "Can't close file " and the destination;
// both are DecodeFailed, with the destination as it was.
// The decoded bytes are bounded by `limitBytes`: decoding stops as soon as it would write more
// (a small gzip file can decode to gigabytes), so the disk never holds more than the limit.
GunzipFileResult GunzipFile(const std::string& source, const std::string& destination,
                            std::uint64_t limitBytes = ~std::uint64_t{0});

}  // namespace orvane::update
