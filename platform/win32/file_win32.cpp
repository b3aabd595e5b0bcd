#include <windows.h>

#include <algorithm>
#include <utility>

#include "platform/file.h"

namespace orvane::platform {
namespace {

HANDLE Handle(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

// INVALID_HANDLE_VALUE is (HANDLE)-1, which is File::kInvalid.
std::intptr_t Stored(HANDLE handle) {
    return reinterpret_cast<std::intptr_t>(handle);
}

DWORD ShareFlags(ShareMode share) {
    switch (share) {
        case ShareMode::None:
            return 0;
        case ShareMode::Read:
            return FILE_SHARE_READ;
        case ShareMode::ReadWrite:
            return FILE_SHARE_READ | FILE_SHARE_WRITE;
    }
    return 0;
}

// ReadFile and WriteFile take 32-bit counts; larger requests go in slices of this size.
constexpr DWORD kMaxSlice = 1u << 30;

}  // namespace

bool File::Open(const std::string& nativePath, OpenMode mode, ShareMode share) {
    Close();
    DWORD access = GENERIC_READ;
    DWORD disposition = OPEN_EXISTING;
    switch (mode) {
        case OpenMode::Read:
            break;
        case OpenMode::CreateTruncate:
            access |= GENERIC_WRITE;
            disposition = CREATE_ALWAYS;
            break;
        case OpenMode::ReadWrite:
            access |= GENERIC_WRITE;
            break;
        case OpenMode::CreateNew:
            access |= GENERIC_WRITE;
            disposition = CREATE_NEW;
            break;
    }
    // Without FILE_FLAG_BACKUP_SEMANTICS a directory does not open, as on POSIX here.
    const HANDLE handle = ::CreateFileA(nativePath.c_str(), access, ShareFlags(share), nullptr,
                                        disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    // Names such as "CON", "NUL", "COM1" or "aux.dat" open devices in any folder. A list or a
    // package that names one must not make the updater write to a serial port or the
    // console: only files on disk count, as on POSIX, where these are ordinary names.
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        ::CloseHandle(handle);
        ::SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    m_handle = Stored(handle);
    return true;
}

std::int64_t File::Size() const {
    LARGE_INTEGER size;
    if (!IsOpen() || !::GetFileSizeEx(Handle(m_handle), &size)) {
        return -1;
    }
    return size.QuadPart;
}

bool File::Seek(std::int64_t offset) {
    LARGE_INTEGER target;
    target.QuadPart = offset;
    return IsOpen() && offset >= 0 &&
           ::SetFilePointerEx(Handle(m_handle), target, nullptr, FILE_BEGIN);
}

std::int64_t File::Read(void* buffer, std::size_t count) {
    if (!IsOpen()) {
        return -1;
    }
    // One slice at most: a short count is a valid answer, as from POSIX read().
    const DWORD slice = static_cast<DWORD>(std::min<std::size_t>(count, kMaxSlice));
    DWORD done = 0;
    if (!::ReadFile(Handle(m_handle), buffer, slice, &done, nullptr)) {
        return -1;
    }
    return done;
}

bool File::Write(const void* buffer, std::size_t count) {
    if (!IsOpen()) {
        return false;
    }
    const char* p = static_cast<const char*>(buffer);
    while (count > 0) {
        const DWORD slice = static_cast<DWORD>(std::min<std::size_t>(count, kMaxSlice));
        DWORD done = 0;
        if (!::WriteFile(Handle(m_handle), p, slice, &done, nullptr) || done == 0) {
            return false;
        }
        p += done;
        count -= done;
    }
    return true;
}

bool File::Truncate(std::int64_t length) {
    if (!IsOpen() || length < 0) {
        return false;
    }
    // SetEndOfFile cuts at the position: go there, cut, and come back.
    const HANDLE handle = Handle(m_handle);
    LARGE_INTEGER zero{};
    LARGE_INTEGER position;
    if (!::SetFilePointerEx(handle, zero, &position, FILE_CURRENT)) {
        return false;
    }
    LARGE_INTEGER target;
    target.QuadPart = length;
    const bool cut =
        ::SetFilePointerEx(handle, target, nullptr, FILE_BEGIN) && ::SetEndOfFile(handle);
    const bool back = ::SetFilePointerEx(handle, position, nullptr, FILE_BEGIN);
    return cut && back;
}

bool File::Sync() {
    return IsOpen() && ::FlushFileBuffers(Handle(m_handle)) != 0;
}

bool File::Close() {
    if (!IsOpen()) {
        return true;
    }
    return ::CloseHandle(Handle(std::exchange(m_handle, kInvalid))) != 0;
}

bool FileExists(const std::string& nativePath) {
    const DWORD attributes = ::GetFileAttributesA(nativePath.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DirectoryExists(const std::string& nativePath) {
    const DWORD attributes = ::GetFileAttributesA(nativePath.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool MakeDirectory(const std::string& nativePath) {
    return ::CreateDirectoryA(nativePath.c_str(), nullptr) != 0;
}

bool RemoveFile(const std::string& nativePath) {
    return ::DeleteFileA(nativePath.c_str()) != 0;
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
    // MoveFile fails with ERROR_ALREADY_EXISTS when `to` exists, in one step.
    return ::MoveFileA(from.c_str(), to.c_str()) != 0;
}

bool RenameReplace(const std::string& from, const std::string& to) {
    return ::MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

bool SyncParentDirectory(const std::string&) {
    return true;
}

}  // namespace orvane::platform
