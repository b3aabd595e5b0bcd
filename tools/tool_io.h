#pragma once

// Whole-file reads and writes for the subcommands, on native paths as given on the command
// line. Header-only: the tool builds every cmd_*.cpp and nothing else.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/file.h"

namespace orvane::tools {

// Reads the whole file; false when it cannot be opened or read.
inline bool ReadWholeFile(const std::string& path, std::string& bytes) {
    platform::File file;
    if (!file.Open(path, platform::OpenMode::Read, platform::ShareMode::Read)) {
        return false;
    }
    const std::int64_t size = file.Size();
    if (size < 0) {
        return false;
    }
    bytes.assign(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::int64_t n = file.Read(bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Creates or empties the file and writes the bytes; false when any step failed.
inline bool WriteWholeFile(const std::string& path, std::string_view bytes) {
    platform::File file;
    if (!file.Open(path, platform::OpenMode::CreateTruncate, platform::ShareMode::None)) {
        return false;
    }
    const bool written = file.Write(bytes.data(), bytes.size());
    return file.Close() && written;
}

// Writes bytes to standard output; false when the output failed.
inline bool WriteStdout(std::string_view bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
}

// Flushes standard output; false when anything written to it was lost.
inline bool FlushStdout() {
    return std::fflush(stdout) == 0 && !std::ferror(stdout);
}

}  // namespace orvane::tools
