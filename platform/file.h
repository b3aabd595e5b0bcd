#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orvane::platform {

// How a file is opened.
enum class OpenMode {
    Read,            // existing file, read only
    CreateTruncate,  // created, or emptied when it exists; read and write
    ReadWrite,       // existing file, read and write, not truncated
    CreateNew,       // created; fails when anything exists under the name; read and write
};

// What other processes may do with the file while it is open. Windows enforces this; POSIX
// has no mandatory share modes, so there it is advisory only (and ignored).
enum class ShareMode {
    None,       // exclusive
    Read,       // others may read, not write
    ReadWrite,  // others may read and write
};

// An open file. Move-only; closes itself when destroyed. Paths are native (see NativePath).
class File {
public:
    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens the file; false (and IsOpen() false) on failure.
    bool Open(const std::string& nativePath, OpenMode mode, ShareMode share);
    bool IsOpen() const { return m_handle != kInvalid; }

    // Size in bytes, or -1 on failure.
    std::int64_t Size() const;
    // Moves the position to `offset` bytes from the start.
    bool Seek(std::int64_t offset);
    // Reads up to `count` bytes at the position; the count read (0 at the end), -1 on failure.
    std::int64_t Read(void* buffer, std::size_t count);
    // Writes all `count` bytes at the position; false when fewer were written.
    bool Write(const void* buffer, std::size_t count);
    // Sets the file's length (the position is unchanged).
    bool Truncate(std::int64_t length);
    // Makes what was written durable: it reaches the disk before this returns.
    bool Sync();
    // Closes the file; false when the close itself failed (buffered data may be lost).
    bool Close();

private:
    static constexpr std::intptr_t kInvalid = -1;
    std::intptr_t m_handle = kInvalid;
};

// File-system operations on native paths. None throws. (The names avoid the Win32 macros
// CreateDirectory, DeleteFile and MoveFile.)
bool FileExists(const std::string& nativePath);       // a regular file exists
bool DirectoryExists(const std::string& nativePath);  // a directory exists
bool MakeDirectory(const std::string& nativePath);    // one level; false when it exists
bool RemoveFile(const std::string& nativePath);
// Renames a file; fails when `to` already exists.
bool RenameNoReplace(const std::string& from, const std::string& to);
// Renames a file over an existing one, atomically where the system allows it.
bool RenameReplace(const std::string& from, const std::string& to);
// Makes the entries of the folder that holds `nativePath` durable (a rename into it survives
// a power cut once this returns). On Windows, whose file systems journal their folders, it
// has nothing to do and returns true.
bool SyncParentDirectory(const std::string& nativePath);

}  // namespace orvane::platform
