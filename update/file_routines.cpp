#include "update/file_routines.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/codepage.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "platform/pump.h"
#include "update/list_line.h"

namespace orvane::update {
namespace {

using platform::File;
using platform::OpenMode;
using platform::ShareMode;

bool LoadOnce(const std::string& nativePath, std::string& buffer) try {
    File file;
    if (!file.Open(nativePath, OpenMode::Read, ShareMode::Read)) {
        return false;
    }
    const std::int64_t size = file.Size();
    std::string data;
    if (size < 0 || static_cast<std::uint64_t>(size) > data.max_size()) {
        return false;
    }
    data.resize(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (done < data.size()) {
        const std::int64_t n = file.Read(data.data() + done, data.size() - done);
        if (n <= 0) {
            return false;  // shorter than its size or unreadable: count as a failed attempt
        }
        done += static_cast<std::size_t>(n);
    }
    buffer = std::move(data);
    return true;
} catch (const std::exception&) {
    return false;  // a file too large for memory fails the attempt like any other failure
}

bool WriteWhole(const std::string& nativePath, std::string_view bytes, OpenMode mode,
                ShareMode share) {
    File file;
    if (!file.Open(nativePath, mode, share)) {
        return false;
    }
    const bool written = file.Write(bytes.data(), bytes.size()) &&
                         file.Truncate(static_cast<std::int64_t>(bytes.size()));
    return file.Close() && written;
}

// The part of a path up to and including its last separator of either kind (or the ':' of a
// drive). A backslash that is the second byte of a double-byte character is no separator.
std::string DirectoryPart(const std::string& path) {
    const std::size_t cut = platform::FindLastOf(path, "\\/:");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

}  // namespace

bool OpenTemporaryBeside(const std::string& nativePath, platform::File& file,
                         std::string& temporary) {
    // One name per target: a file of that name can only be a temporary a killed run left
    // behind (a target has one temporary at a time), so it is removed and the name reused,
    // and a crash never leaves more than one stale file beside a target.
    temporary = nativePath + std::string(kTemporarySuffix);
    // Twice: a run's cached lookup may not know of a leftover until the create meets it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (platform::FileExists(temporary)) {
            platform::RemoveFile(temporary);
        }
        if (file.Open(temporary, OpenMode::CreateNew, ShareMode::None)) {
            return true;
        }
    }
    return false;
}

bool LoadFile(const std::string& path, std::string& buffer) {
    return LoadOnce(platform::NativePath(path), buffer);
}

bool LoadFileWithRetries(const std::string& path, std::string& buffer) {
    for (int attempt = 0; attempt < kLoadAttempts; ++attempt) {
        platform::Pump();
        // Resolved afresh each time: the file may appear meanwhile, spelt in another case.
        if (LoadOnce(platform::NativePath(path), buffer)) {
            return true;
        }
        platform::WaitPumping(kLoadRetryWaitMs);
    }
    return false;
}

namespace {

void LoadAttempt(std::shared_ptr<const std::string> path, int attempt, LoadedFile done) {
    std::string bytes;
    // Resolved afresh each time, as LoadFileWithRetries does.
    if (LoadOnce(platform::NativePath(*path), bytes)) {
        done(std::move(bytes));
        return;
    }
    // The last attempt's wait too, as LoadFileWithRetries has it: the result comes after it.
    platform::PostCallAfter(kLoadRetryWaitMs,
                            [path = std::move(path), attempt, done = std::move(done)]() mutable {
                                if (attempt + 1 < kLoadAttempts) {
                                    LoadAttempt(std::move(path), attempt + 1, std::move(done));
                                } else {
                                    done(std::nullopt);
                                }
                            });
}

}  // namespace

void LoadFileRetrying(const std::string& path, LoadedFile done) {
    platform::PostCall(
        [path = std::make_shared<const std::string>(path), done = std::move(done)]() mutable {
            LoadAttempt(std::move(path), 0, std::move(done));
        });
}

bool LoadListWithRetries(std::vector<std::string>& list, const std::string& path) {
    std::string text;
    if (!LoadFileWithRetries(path, text)) {
        return false;
    }
    list = SplitLines(text);
    return true;
}

bool LoadListWithRetries(LineList& list, const std::string& path) {
    std::string text;
    if (!LoadFileWithRetries(path, text)) {
        return false;
    }
    try {
        list = LineList::FromText(text);
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

namespace {

// The text of a list file: every line followed by CR LF.
std::string ListText(const LineList& list) {
    std::size_t size = 0;
    for (const std::string_view line : list) {
        size += line.size() + 2;
    }
    std::string text;
    text.reserve(size);
    for (const std::string_view line : list) {
        text += line;
        text += "\r\n";
    }
    return text;
}

bool SaveText(const std::string& text, const std::string& path);

}  // namespace

bool SaveList(const LineList& list, const std::string& path) {
    return SaveText(ListText(list), path);
}

namespace {

bool SaveText(const std::string& text, const std::string& path) {
    if (text.empty()) {
        return false;
    }
    const bool saved =
        ReplaceFileWith(path, [&text](File& file) { return file.Write(text.data(), text.size()); });
    // The rename itself must survive a power cut as well, or the old list could come back.
    return saved && platform::SyncParentDirectory(platform::NativePath(path));
}

}  // namespace

bool ReplaceFileWith(const std::string& path, const std::function<bool(File&)>& write) {
    const std::string target = platform::NativePath(path);
    File file;
    std::string temporary;
    if (!OpenTemporaryBeside(target, file, temporary)) {
        return false;
    }
    bool written = false;
    try {
        written = write(file);
    } catch (...) {
        file.Close();
        platform::RemoveFile(temporary);
        throw;
    }
    written = written && file.Sync();
    if (!file.Close() || !written || !platform::RenameReplace(temporary, target)) {
        platform::RemoveFile(temporary);
        return false;
    }
    return true;
}

bool WriteNewFile(const std::string& path, std::string_view bytes) {
    // Written aside and renamed over the target: a run killed while it writes leaves either
    // no file or the whole one. An empty update2.dat, which is what writing in place can
    // leave, reads as a list with no lines and would report the game up to date.
    const bool written = ReplaceFileWith(
        path, [bytes](File& file) { return file.Write(bytes.data(), bytes.size()); });
    return written && platform::SyncParentDirectory(platform::NativePath(path));
}

void MakeDirs(const std::string& path) {
    const std::string dir = DirectoryPart(path);
    if (dir.empty()) {
        return;
    }
    // The common case, a directory that is there already, costs one lookup.
    const std::string nativeDir = platform::NativePath(dir);
    if (platform::DirectoryExists(nativeDir) || platform::MakeDirectory(nativeDir)) {
        return;
    }
    // Create each level in turn, shortest first; existing ones fail harmlessly. Neither the
    // file-system root ("/", "\\") nor a drive root ("C:\") is ever created.
    for (std::size_t i = platform::NextCharPos(dir, 0); i < dir.size();
         i = platform::NextCharPos(dir, i)) {
        if (dir[i] != '\\' && dir[i] != '/') {
            continue;
        }
        const bool driveRoot = i == 2 && dir[1] == ':';
        if (!driveRoot) {
            platform::MakeDirectory(platform::NativePath(dir.substr(0, i + 1)));
        }
    }
}

void EnsureFileExists(const std::string& path) {
    const std::string nativePath = platform::NativePath(path);
    if (platform::FileExists(nativePath)) {
        return;
    }
    File file;
    if (file.Open(nativePath, OpenMode::CreateTruncate, ShareMode::ReadWrite)) {
        file.Close();
    }
}

bool OverwriteFile(const std::string& path, std::string_view bytes) {
    EnsureFileExists(path);
    return WriteWhole(platform::NativePath(path), bytes, OpenMode::ReadWrite, ShareMode::ReadWrite);
}

}  // namespace orvane::update
