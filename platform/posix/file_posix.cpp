/*
 * Implements File and the file-system operations with POSIX calls, keeping the folder listings
 * behind path_notes.h in step with the disk. Each successful create, removal or rename is noted
 * after the system call, and some failures report what the disk showed. FileExists and
 * DirectoryExists ask those listings first and call stat only when they give no clear answer. File
 * holds its descriptor widened to intptr_t, and Fd narrows it again for each call.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <utility>

#include "platform/file.h"
#include "platform/posix/path_notes.h"

namespace orvane::platform {
namespace {

int Fd(std::intptr_t handle) {
    return static_cast<int>(handle);
}

}  // namespace

bool File::Open(const std::string& nativePath, OpenMode mode, ShareMode) {
    // Reopening drops the old descriptor first, so a failed Open leaves the object closed.
    Close();
    int flags = O_CLOEXEC;
    switch (mode) {
        case OpenMode::Read:
            flags |= O_RDONLY;
            break;
        case OpenMode::CreateTruncate:
            flags |= O_RDWR | O_CREAT | O_TRUNC;
            break;
        case OpenMode::ReadWrite:
            flags |= O_RDWR;
            break;
        case OpenMode::CreateNew:
            flags |= O_RDWR | O_CREAT | O_EXCL;
            break;
    }
    int fd;
    do {
        fd = ::open(nativePath.c_str(), flags, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // Only these two errors tell whether the name exists: ENOENT says it does not, EEXIST that
        // it does. Others, such as EACCES, leave the listings alone.
        if (errno == ENOENT || errno == EEXIST) {
            NoteFoundOnDisk(nativePath, errno == EEXIST);
        }
        return false;
    }
    // Both creating modes carry O_CREAT. CreateTruncate may have opened a file that was already
    // there, so the entry noted here is not always new.
    if (flags & O_CREAT) {
        NoteEntryAdded(nativePath, EntryKind::File);
    }
    // A folder opens for reading only (for writing open() refuses it with EISDIR).
    struct stat st;
    if (mode == OpenMode::Read && (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))) {
        ::close(fd);
        return false;
    }
    m_handle = fd;
    return true;
}

std::int64_t File::Size() const {
    struct stat st;
    if (!IsOpen() || ::fstat(Fd(m_handle), &st) != 0) {
        return -1;
    }
    return static_cast<std::int64_t>(st.st_size);
}

bool File::Seek(std::int64_t offset) {
    return IsOpen() && offset >= 0 &&
           ::lseek(Fd(m_handle), static_cast<off_t>(offset), SEEK_SET) == offset;
}

std::int64_t File::Read(void* buffer, std::size_t count) {
    if (!IsOpen()) {
        return -1;
    }
    // One read, repeated only when a signal interrupts it. It may return fewer bytes than asked
    // for before the end of the file, so callers that need them all must loop.
    ssize_t n;
    do {
        n = ::read(Fd(m_handle), buffer, count);
    } while (n < 0 && errno == EINTR);
    return n;
}

bool File::Write(const void* buffer, std::size_t count) {
    if (!IsOpen()) {
        return false;
    }
    const char* p = static_cast<const char*>(buffer);
    // write may take only part of the data: if 6 of 10 bytes go out, the next turn starts 6
    // further on with 4 left. On failure, the earlier parts stay written and the position has
    // moved.
    while (count > 0) {
        const ssize_t n = ::write(Fd(m_handle), p, count);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        p += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

bool File::Truncate(std::int64_t length) {
    return IsOpen() && length >= 0 && ::ftruncate(Fd(m_handle), static_cast<off_t>(length)) == 0;
}

bool File::Sync() {
    return IsOpen() && ::fsync(Fd(m_handle)) == 0;
}

bool File::Close() {
    if (!IsOpen()) {
        return true;
    }
    // The handle is cleared before close runs, so even a failed close leaves the object closed and
    // the destructor cannot close a reused descriptor number.
    const int fd = Fd(std::exchange(m_handle, kInvalid));
    return ::close(fd) == 0;
}

namespace {

// What the run's folder listings say of whether the path is of `kind`; nothing when only the
// disk can tell.
std::optional<bool> ListedAs(const std::string& nativePath, EntryKind kind) {
    const EntryKind known = KnownEntry(nativePath);
    // Other means the listing does not settle the kind, so it goes to the disk just like Unknown.
    // A listed Missing does answer: it equals neither File nor Folder and yields false.
    if (known == EntryKind::Unknown || known == EntryKind::Other) {
        return std::nullopt;
    }
    return known == kind;
}

}  // namespace

bool FileExists(const std::string& nativePath) {
    if (const std::optional<bool> listed = ListedAs(nativePath, EntryKind::File)) {
        return *listed;
    }
    struct stat st;
    return ::stat(nativePath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& nativePath) {
    if (const std::optional<bool> listed = ListedAs(nativePath, EntryKind::Folder)) {
        return *listed;
    }
    struct stat st;
    return ::stat(nativePath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeDirectory(const std::string& nativePath) {
    if (::mkdir(nativePath.c_str(), 0755) == 0) {
        NoteFolderMade(nativePath);
        return true;
    }
    // EEXIST also comes back when a file, not a folder, has the name; only its existence is
    // reported.
    if (errno == EEXIST) {
        NoteFoundOnDisk(nativePath, true);
    }
    return false;
}

bool RemoveFile(const std::string& nativePath) {
    if (::unlink(nativePath.c_str()) == 0) {
        NoteEntryRemoved(nativePath);
        return true;
    }
    if (errno == ENOENT) {
        NoteFoundOnDisk(nativePath, false);
    }
    return false;
}

namespace {

// Moves the entry in the listings after a successful rename. `kind` is what was known of `from`
// beforehand; Unknown or Missing becomes Other, so that later existence checks ask the disk rather
// than trust a guess. Returns true so that callers can chain it with &&.
bool Renamed(const std::string& from, const std::string& to, EntryKind kind) {
    NoteEntryRemoved(from);
    NoteEntryAdded(
        to, kind == EntryKind::Unknown || kind == EntryKind::Missing ? EntryKind::Other : kind);
    return true;
}

}  // namespace

bool RenameNoReplace(const std::string& from, const std::string& to) {
    // link() fails with EEXIST when the target exists, which gives the Windows MoveFile
    // rule without a window between the test and the rename.
    const EntryKind kind = KnownEntry(from);
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return Renamed(from, to, kind);
    }
    if (errno == EEXIST) {
        return false;
    }
    // File systems without hard links: test, then rename.
    struct stat st;
    // lstat does not follow links, so a dangling symbolic link at `to` also counts as existing.
    if (::lstat(to.c_str(), &st) == 0) {
        return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0 && Renamed(from, to, kind);
}

bool RenameReplace(const std::string& from, const std::string& to) {
    // Looked up before the rename, because Renamed removes `from` from the listings.
    const EntryKind kind = KnownEntry(from);
    return std::rename(from.c_str(), to.c_str()) == 0 && Renamed(from, to, kind);
}

bool SyncParentDirectory(const std::string& nativePath) {
    const std::size_t slash = nativePath.rfind('/');
    // The slash is kept so that a file in the root gives "/" rather than an empty path: "a/b.dat"
    // gives "a/", and a bare "b.dat" gives ".".
    const std::string dir = slash == std::string::npos ? "." : nativePath.substr(0, slash + 1);
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    // close comes first in the condition so that the descriptor is released even when fsync
    // failed.
    return ::close(fd) == 0 && synced;
}

}  // namespace orvane::platform
