#pragma once

// Whole-file reads and writes for the subcommands, on native paths as given on the command
// line, and the wording of their failures. Header-only: the tool builds every cmd_*.cpp and
// nothing else.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/file.h"
#include "update/package.h"

namespace orvane::tools {

// The system's text for an errno value ("No such file or directory").
inline std::string SystemReason(int error) {
    return std::generic_category().message(error);
}

// Why a path that does not exist cannot be reached: a file on the way where a folder
// should be ("Not a directory"), or nothing there ("No such file or directory").
inline std::string MissingReason(const std::filesystem::path& path) {
    std::error_code ec;
    for (std::filesystem::path above = path.parent_path(); !above.empty();
         above = above.parent_path()) {
        if (std::filesystem::exists(above, ec)) {
            return SystemReason(std::filesystem::is_directory(above, ec) ? ENOENT : ENOTDIR);
        }
        if (above == above.parent_path()) {
            break;
        }
    }
    return SystemReason(ENOENT);
}

// Why the file cannot be read, in the system's words, found out after the failure: the
// failed call itself does not say on every system.
inline std::string ReadReason(const std::string& path) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status)) {
        return MissingReason(path);
    }
    if (std::filesystem::is_directory(status)) {
        return SystemReason(EISDIR);
    }
    errno = 0;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fclose(f);
        return SystemReason(EIO);  // opens now, but reading it failed
    }
    return SystemReason(errno != 0 ? errno : EACCES);
}

// Why the file cannot be created or written, in the system's words.
inline std::string WriteReason(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path target(path);
    if (fs::is_directory(target, ec)) {
        return SystemReason(EISDIR);
    }
    fs::path folder = target.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    const fs::file_status status = fs::status(folder, ec);
    if (!fs::exists(status)) {
        return MissingReason(target);
    }
    if (!fs::is_directory(status)) {
        return SystemReason(ENOTDIR);
    }
    const fs::space_info space = fs::space(folder, ec);
    if (!ec && space.available == 0) {
        return SystemReason(ENOSPC);
    }
    // Appending neither truncates an existing file nor keeps a new one: it is removed again.
    const bool existed = fs::exists(target, ec);
    errno = 0;
    if (std::FILE* f = std::fopen(path.c_str(), "ab")) {
        std::fclose(f);
        if (!existed) {
            fs::remove(target, ec);
        }
        return SystemReason(EIO);  // opens now, but writing it failed
    }
    return SystemReason(errno != 0 ? errno : EACCES);
}

// The tool's one wording for a file it cannot read or write: cannot read "in.gz": No such
// file or directory.
inline std::string CannotRead(const std::string& path) {
    return "cannot read \"" + path + "\": " + ReadReason(path);
}
// Why the small file at `path` (a key, a signature) could not be taken as the `what`: the
// system's reason, or its size past `limit`. Its bytes are never shown.
inline std::string SmallFileRefusal(const std::string& path, const std::string& what, bool read,
                                    std::size_t size, std::int64_t limit) {
    if (!read) {
        return path + ": cannot read the " + what + ": " + ReadReason(path);
    }
    return path + ": not a " + what + ": it holds " + std::to_string(size) +
           " bytes, more than the " + std::to_string(limit) + " one can hold";
}
inline std::string CannotWrite(const std::string& path) {
    return "cannot write \"" + path + "\": " + WriteReason(path);
}

// A name or text from a server or a package, fit for a terminal: control bytes (0x00-0x1F,
// 0x7F) as \xNN, so that none can move the cursor, change colours or split a line. Other
// bytes pass unchanged: names are Big5 or another ANSI code page, and a backslash is the
// separator of member names.
inline std::string Printable(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

// Whether the file opens for reading now (the readers that raise their own texts do not say
// why they failed).
inline bool CanOpen(const std::string& path) {
    platform::File file;
    return file.Open(path, platform::OpenMode::Read, platform::ShareMode::Read);
}

// The name bytes of a package record as stored: its name length of them, or for a length
// above the field all the field's bytes up to the last non-zero one.
inline std::string StoredName(const update::PackageEntry& entry) {
    if (entry.nameLength > update::kMemberNameSize) {
        return entry.nameField.substr(0, entry.nameField.find_last_not_of('\0') + 1);
    }
    return entry.nameField.substr(0, entry.nameLength);
}

// Reads the whole file; false when it cannot be opened or read.
inline bool ReadWholeFile(const std::string& path, std::string& bytes) {
    platform::File file;
    if (!file.Open(path, platform::OpenMode::Read, platform::ShareMode::Read)) {
        return false;
    }
    bytes.clear();
    char buffer[64 * 1024];
    for (;;) {
        const std::int64_t n = file.Read(buffer, sizeof buffer);
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            return true;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

// A file written whole: the bytes go to a temporary file beside `path`, which replaces
// `path` only once it is complete and closed, so a full disk or a failure half-way leaves
// the old file as it was, never a truncated one.
class ReplacingWriter {
public:
    explicit ReplacingWriter(std::string path) : m_path(std::move(path)) {}
    ~ReplacingWriter() { Abandon(); }
    ReplacingWriter(const ReplacingWriter&) = delete;
    ReplacingWriter& operator=(const ReplacingWriter&) = delete;

    // Creates the temporary file; false when the folder takes no new file.
    bool Open() {
        std::random_device random;
        for (int attempt = 0; attempt < 8; ++attempt) {
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(random()));
            const std::string temporary = m_path + suffix;
            if (platform::FileExists(temporary)) {
                continue;
            }
            if (!m_file.Open(temporary, platform::OpenMode::CreateTruncate,
                             platform::ShareMode::None)) {
                return false;
            }
            m_temporary = temporary;
            return true;
        }
        return false;
    }
    bool Write(std::string_view bytes) { return m_file.Write(bytes.data(), bytes.size()); }
    // Closes the temporary file so that another writer (a download) can fill it by name.
    // False when the close failed.
    bool HandOver() {
        m_handedOver = true;
        return m_file.Close();
    }
    // The temporary file's path, once Open succeeded.
    const std::string& TemporaryPath() const { return m_temporary; }
    // Closes the temporary file and renames it over the target; false (and the target
    // untouched) when either failed.
    bool Commit() {
        const bool closed = m_handedOver || m_file.Close();
        if (!closed || !platform::RenameReplace(m_temporary, m_path)) {
            Abandon();
            return false;
        }
        m_temporary.clear();
        return true;
    }
    // Removes the temporary file; the target stays as it was.
    void Abandon() {
        if (!m_temporary.empty()) {
            if (!m_handedOver) {
                m_file.Close();
            }
            platform::RemoveFile(m_temporary);
            m_temporary.clear();
        }
    }

private:
    std::string m_path;
    std::string m_temporary;
    platform::File m_file;
    bool m_handedOver = false;
};

// Writes the bytes as the whole new content of the file, through a ReplacingWriter; false
// when any step failed (and the file is then as it was).
inline bool WriteWholeFile(const std::string& path, std::string_view bytes) {
    ReplacingWriter writer(path);
    return writer.Open() && writer.Write(bytes) && writer.Commit();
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
