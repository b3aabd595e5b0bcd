#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"
#include "update/line_list.h"

namespace orvane::update {

// File routines over program paths: AppDir followed by a relative name that may use
// backslashes (platform::NativePath maps them). Byte buffers are std::string throughout.
//
// None of them throws; as the program's file routines always have, the writers swallow
// their failures. Their bool results are extra information for callers that want it.

// Number of attempts of the loading routines, and the wait after each failed one.
inline constexpr int kLoadAttempts = 10;
inline constexpr int kLoadRetryWaitMs = 100;

// One attempt of the loaders below, without the pump: reads the whole file into `buffer`
// (others may read the file meanwhile, not write it). `buffer` is changed only on success.
bool LoadFile(const std::string& path, std::string& buffer);

// Reads the whole file into `buffer` (others may read the file meanwhile, not write it).
// Up to 10 attempts, the pump before each, a 100 ms wait after each failure (the tenth
// included) that keeps pumping. `buffer` is changed only by a successful attempt. Anything
// the caller holds may be changed by a handler that the pump runs.
bool LoadFileWithRetries(const std::string& path, std::string& buffer);

// The same attempts and waits without a loop on the stack: each attempt is a posted call
// (platform::PostCall), the one after a failure posted once kLoadRetryWaitMs have passed
// (platform::PostCallAfter), so the window's loop runs its events between them and no
// handler runs inside a read. `done` is given the bytes (nothing after the last attempt
// failed) from a posted call, never from inside this call. It is called even when its
// owner has gone meanwhile: a `done` that touches an owner holds it weakly.
using LoadedFile = std::function<void(std::optional<std::string> bytes)>;
void LoadFileRetrying(const std::string& path, LoadedFile done);

// Replaces `list` by the lines of the file (SplitLines), with the same retry loop. `list`
// is touched only after a successful read, but must outlive the pump calls.
bool LoadListWithRetries(std::vector<std::string>& list, const std::string& path);
bool LoadListWithRetries(LineList& list, const std::string& path);

// Writes every line followed by CR LF. An empty list writes nothing and leaves the file
// untouched. The text goes to a temporary file beside the target, which reaches the disk
// before it is renamed over the target, and the rename is made durable too (on POSIX by
// syncing the folder), so a crash, a power cut or a full disk leaves either the old file or
// the new one, never an empty or truncated list. Returns whether the file now holds the text
// (false for an empty list).
bool SaveList(const LineList& list, const std::string& path);

// Creates the temporary file of the file at `nativePath`: "<name>.orvane-new" beside it. A
// file already of that name is a temporary that a killed run left behind and is removed
// first; anything else of that name (a folder) makes it fail. Opened for writing with
// exclusive access; its name goes to `temporary`. False when it could not be made.
inline constexpr std::string_view kTemporarySuffix = ".orvane-new";
bool OpenTemporaryBeside(const std::string& nativePath, platform::File& file,
                         std::string& temporary);

// Writes a whole file through a temporary file beside it (opened with exclusive access):
// `write` fills the temporary, which is made durable and then renamed over the file at
// `path` only when everything succeeded; otherwise the temporary is removed and the file at
// `path` is left as it was, so a full disk or a cut transfer never leaves a truncated file
// in place of a good one. False when the file was not replaced.
bool ReplaceFileWith(const std::string& path, const std::function<bool(platform::File&)>& write);

// Makes the bytes the whole content of the file, creating it when missing. They are written
// to a temporary beside it and renamed over it, so the file is never seen half written; false
// (and the file as it was) when any step fails, also when another program holds it open.
bool WriteNewFile(const std::string& path, std::string_view bytes);

// Creates every missing directory of a file path (the part up to its last separator),
// level by level; a drive root such as "C:\" is never created. Reports nothing.
void MakeDirs(const std::string& path);

// Creates an empty file where none exists.
void EnsureFileExists(const std::string& path);

// Writes the bytes as the whole content of the file (created when missing), opened so that
// others may read and write it meanwhile.
bool OverwriteFile(const std::string& path, std::string_view bytes);

}  // namespace orvane::update
