// zlib's gzopen64 is declared only with the large-file interface asked for; without it a
// 32-bit build could not open game files above 2 GiB.
#ifndef _LARGEFILE64_SOURCE
#define _LARGEFILE64_SOURCE 1
#endif

#include "update/gzip_file.h"

#include <zlib.h>

#include <array>
#include <string>

#include "platform/ascii.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "platform/user_prompt.h"
#include "update/file_routines.h"

namespace orvane::update {
namespace {

// Decoded bytes per read, and zlib's own input buffer (larger than its 8 KiB default: the
// files are large and read once, front to back).
constexpr unsigned kReadChunk = 16384;
constexpr unsigned kGzipInputBuffer = 128 * 1024;

void ShowError(const std::string& text) {
    platform::UserPrompt().ShowError(text, platform::Charset::Ascii);
}

gzFile OpenForReading(const std::string& nativePath) {
#if defined(Z_LARGE64)
    return gzopen64(nativePath.c_str(), "rb");
#else
    return gzopen(nativePath.c_str(), "rb");
#endif
}

// Whether two native paths may name the same file (compared without regard to ASCII case,
// which errs on the side of keeping a file).
bool MaySameFile(const std::string& a, const std::string& b) {
    return platform::EqualsIgnoringAsciiCase(a, b);
}

}  // namespace

GunzipFileResult GunzipFile(const std::string& source, const std::string& destination,
                            std::uint64_t limitBytes) {
    const std::string nativeSource = platform::NativePath(source);
    const std::string nativeDestination = platform::NativePath(destination);

    gzFile in = OpenForReading(nativeSource);
    if (in == nullptr) {
        ShowError(kGunzipCantOpen + source);
        return GunzipFileResult::CantOpenSource;
    }
    gzbuffer(in, kGzipInputBuffer);

    std::string temporary;
    platform::File out;
    if (!OpenTemporaryBeside(nativeDestination, out, temporary)) {
        gzclose(in);
        ShowError(kGunzipCantCreate + destination);
        return GunzipFileResult::CantCreateDestination;
    }

    bool decodeFailed = false;
    bool writeFailed = false;
    bool tooLarge = false;
    std::uint64_t written = 0;
    std::array<char, kReadChunk> chunk;
    for (;;) {
        const int n = gzread(in, chunk.data(), kReadChunk);
        if (n < 0) {
            decodeFailed = true;
            break;
        }
        if (n == 0) {
            break;
        }
        if (static_cast<std::uint64_t>(n) > limitBytes - written) {
            tooLarge = true;
            break;
        }
        written += static_cast<std::uint64_t>(n);
        if (!out.Write(chunk.data(), static_cast<std::size_t>(n))) {
            writeFailed = true;
            break;
        }
    }
    // gzread answers 0, like a clean end, when the input ends inside a member; the reader's
    // error state tells the two apart. gzclose reports the truncation too, but not a CRC or
    // length mismatch, so both are asked.
    int zerror = Z_OK;
    gzerror(in, &zerror);
    if (!writeFailed && !tooLarge && zerror != Z_OK) {
        decodeFailed = true;
    }
    if (gzclose(in) != Z_OK && !writeFailed && !tooLarge) {
        decodeFailed = true;
    }
    if (tooLarge) {
        out.Close();
        platform::RemoveFile(temporary);
        platform::RemoveFile(nativeSource);
        return GunzipFileResult::TooLarge;
    }
    if (decodeFailed) {
        ShowError(kGunzipCloseError);
    } else if (writeFailed) {
        ShowError(kGunzipCantWrite + destination);
    }

    // The decoded file must be on disk before it replaces the old one. A failed close ends
    // this file alone: the entries applied before it stay applied and recorded.
    const bool complete = !decodeFailed && !writeFailed;
    const bool synced = !complete || out.Sync();
    if (!out.Close() || !synced) {
        platform::RemoveFile(temporary);
        platform::RemoveFile(nativeSource);
        ShowError(kGunzipCantClose + destination);
        return GunzipFileResult::DecodeFailed;
    }
    if (decodeFailed || writeFailed) {
        platform::RemoveFile(temporary);
        platform::RemoveFile(nativeSource);
        return GunzipFileResult::DecodeFailed;
    }
    if (!platform::RenameReplace(temporary, nativeDestination)) {
        // Held open by another program, or no file can be made there.
        platform::RemoveFile(temporary);
        ShowError(kGunzipCantCreate + destination);
        return GunzipFileResult::CantCreateDestination;
    }
    if (!MaySameFile(nativeSource, nativeDestination)) {
        platform::RemoveFile(nativeSource);
    }
    return GunzipFileResult::Done;
}

}  // namespace orvane::update
