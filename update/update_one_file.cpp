#include "update/update_one_file.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/ascii.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "platform/permissions.h"
#include "platform/user_prompt.h"
#include "update/chunked_entry.h"
#include "update/entry_bounds.h"
#include "update/entry_digests.h"
#include "update/fetched_file.h"
#include "update/file_routines.h"
#include "update/gzip_buffer.h"
#include "update/gzip_file.h"
#include "update/local_names.h"
#include "update/package.h"
#include "update/update_list.h"

namespace orvane::update {
namespace {

// The kinds of file an update list names, by their type letter.
enum class FileType { GzipFile, PlainFile, Package, Other };

// Type letters match without regard to case, for new and changed entries alike.
FileType TypeOf(std::string_view letter) {
    if (letter.size() != 1) {
        return FileType::Other;
    }
    switch (platform::FoldAscii(letter.front())) {
        case 'E':
            return FileType::GzipFile;
        case 'O':
            return FileType::PlainFile;
        case 'C':
            return FileType::Package;
        default:
            return FileType::Other;
    }
}

// A size or index field as a number; the error names the field and the entry it belongs to.
std::int64_t ParseField(std::string_view field, EntryFieldError::Kind kind,
                        const TodoEntry& entry) {
    try {
        return ParseDecimalField(field);
    } catch (const Error& error) {
        const char* what =
            kind == EntryFieldError::Kind::SizeNotNumber ? "size" : "local list line";
        throw EntryFieldError(kind,
                              std::string(error.what()) + " (the " + what + " of " +
                                  entry.localName +
                                  " in the server's update list update3.dat). The update list "
                                  "is damaged: please try again later.",
                              std::string(field), entry.localName);
    }
}

// The LocalList line a changed-file entry replaces; raises when the entry names no file line.
std::size_t CheckedLocalIndex(const TodoEntry& entry, const LineList& localList) {
    const std::int64_t index =
        ParseField(entry.localIndex, EntryFieldError::Kind::LineNotNumber, entry);
    const auto lines = static_cast<std::int64_t>(localList.size());
    if (index < 1 || index >= lines) {
        throw EntryFieldError(
            EntryFieldError::Kind::LineMissing,
            "The update entry for " + entry.localName + " names line " + std::to_string(index) +
                " of the local version list update2.dat, which has " +
                (lines > 1 ? "lines 1 to " + std::to_string(lines - 1) : "no file lines") +
                ". Close the patcher and start it again to compare the lists afresh.",
            entry.localIndex, entry.localName, index, lines - 1);
    }
    return static_cast<std::size_t>(index);
}

EntryResult Outcome(EntryOutcome outcome, std::string reason) {
    return EntryResult{outcome, std::move(reason)};
}

EntryResult NotApplied(const TodoEntry& entry, EntryReason why) {
    return NotAppliedResult(EntryOutcome::NotApplied, entry.localName, std::move(why));
}

EntryResult InUse(const TodoEntry& entry, const std::string& file) {
    return NotAppliedResult(EntryOutcome::FileInUse, entry.localName, {Reason::InUse, {file}});
}

// The FTP steps after the download of an entry's file into `sink`, with the outcomes the FTP
// run has always had: the size against what arrived, the served digest, the lists, then the
// file decoded and put in place ("E", "O") or the package unpacked ("C"). Nothing when the
// file is in place and the line is to be recorded.
std::optional<EntryResult> PlaceFtpFile(std::string_view entryLine, const TodoEntry& entry,
                                        std::int64_t size, FileType type,
                                        const std::string& localPath, std::int64_t received,
                                        EntryFileSink& sink, const UpdateTarget& target) {
    auto notApplied = [&](EntryReason why) {
        sink.Discard();
        return NotApplied(entry, std::move(why));
    };
    if (received != size) {
        // Not the announced bytes: nothing of them stays in the game folder.
        return notApplied(
            SizeMismatchReason(size, static_cast<std::uint64_t>(received < 0 ? 0 : received)));
    }
    const EntryFileSink::Outcome outcome = sink.Finish();
    if (!ServedDigestMatches(entryLine, sink.ServedDigest())) {
        return notApplied(ServedDigestFault(entry.remoteName));
    }
    if (target.localList() == nullptr) {
        sink.Discard();
        return Outcome(EntryOutcome::ListGone, entry.localName + ": the lists are closed");
    }
    MakeDirs(localPath);
    // The boxes and outcomes of decoding the download to disk (GunzipFile) for the same bytes.
    if (type != FileType::PlainFile && outcome.decodeError) {
        const DecodeBound bound =
            DecodeBoundOf(entryLine, entry.localName, target.gunzipLimitBytes, false);
        if (*outcome.decodeError == bound.overText) {
            return notApplied(bound.over);
        }
        platform::UserPrompt().ShowError(kGunzipCloseError, platform::Charset::Ascii);
        return notApplied({Reason::DownloadDamaged, {entry.remoteName}});
    }
    if (outcome.writeFailed) {
        if (type == FileType::PlainFile) {
            return notApplied({Reason::NotWritten, {localPath}});
        }
        platform::UserPrompt().ShowError(kGunzipCantWrite + localPath, platform::Charset::Ascii);
        return notApplied({Reason::DownloadDamaged, {entry.remoteName}});
    }
    if (type != FileType::Package) {
        // The new file keeps what the old one allowed (on POSIX: a program stays executable).
        if (const auto bits = platform::FilePermissions(platform::NativePath(localPath))) {
            platform::SetFilePermissions(platform::NativePath(sink.TemporaryPath()), *bits);
        }
        if (!sink.ReplaceTarget()) {
            return InUse(entry, localPath);
        }
        return std::nullopt;
    }
    // A package is unpacked from its decoded copy at AppDir + local name, the name its texts
    // give, and that copy is removed again.
    if (!sink.ReplaceTarget()) {
        return InUse(entry, localPath);
    }
    const DecodeBound bound =
        DecodeBoundOf(entryLine, entry.localName, target.gunzipLimitBytes, false);
    bool allWritten = false;
    try {
        allWritten = WithinBound(bound, [&] {
            return UnpackFile(target.appDir, localPath, bound.bytes, bound.overText);
        });
    } catch (...) {
        platform::RemoveFile(platform::NativePath(localPath));
        throw;
    }
    platform::RemoveFile(platform::NativePath(localPath));
    if (!allWritten) {
        return NotAppliedResult(EntryOutcome::FileInUse, entry.localName,
                                {Reason::MemberInUse, {}});
    }
    return std::nullopt;
}

// Records the entry's local line (appended, or put at its index), once its file is in place.
EntryResult RecordLocalLine(const TodoEntry& entry, std::optional<std::size_t> localIndex,
                            const UpdateTarget& target);

}  // namespace

std::int64_t Transfer::DownloadInto(const std::string& remoteName, EntryFileSink& sink,
                                    std::uint64_t sizeLimit) {
    const std::string whole = sink.TemporaryPath() + "-whole";
    struct Gone {
        const std::string& path;
        ~Gone() { platform::RemoveFile(platform::NativePath(path)); }
    } gone{whole};
    const std::int64_t received = Download(remoteName, whole, sizeLimit);
    sink.Restart();
    platform::File file;
    if (file.Open(platform::NativePath(whole), platform::OpenMode::Read,
                  platform::ShareMode::Read)) {
        std::string block(64 * 1024, '\0');
        for (;;) {
            const std::int64_t count = file.Read(block.data(), block.size());
            if (count <= 0) {
                break;
            }
            sink.Body(std::string_view(block.data(), static_cast<std::size_t>(count)));
        }
    }
    return received;
}

EntryResult NotAppliedResult(EntryOutcome outcome, const std::string& localName, EntryReason why) {
    EntryResult result{outcome, localName + ": " + EnglishReason(why)};
    result.why = std::move(why);
    result.localName = localName;
    return result;
}

EntryResult UpdateOneFile(std::string_view entryLine, const UpdateTarget& target) {
    const TodoEntry entry = ParseTodoEntry(entryLine);
    const std::int64_t size = ParseField(entry.size, EntryFieldError::Kind::SizeNotNumber, entry);
    std::optional<std::size_t> localIndex;
    {
        const LineList* localList = target.localList();
        if (localList == nullptr) {
            return Outcome(EntryOutcome::ListGone, entry.localName + ": the lists are closed");
        }
        if (entry.changedFile) {
            localIndex = CheckedLocalIndex(entry, *localList);
        }
    }

    const FileType type = TypeOf(entry.type);
    if (type == FileType::Other) {
        return NotApplied(entry, {Reason::UnknownType, {entry.type}});
    }
    Transfer& transfer = *target.transfer;
    const bool httpMode = transfer.HttpMode();
    // Over FTP a gzip file's or package's remote name once named its download below AppDir: one
    // that climbs out is still refused, as it always was.
    const bool downloadsToRemoteName = !httpMode && type != FileType::PlainFile;
    if (!IsUsableLocalName(entry.localName) ||
        (downloadsToRemoteName && ClimbsOut(entry.remoteName))) {
        return NotAppliedResult(EntryOutcome::Refused, entry.localName, {Reason::NameRefused, {}});
    }

    const std::string localPath = target.appDir + entry.localName;
    // No body may run past the entry's size, whatever the server announces or sends.
    const std::uint64_t sizeLimit = size < 0 ? 0 : static_cast<std::uint64_t>(size);

    if (target.keepMatching && InstalledFileMatches(entryLine, target.appDir)) {
        EntryResult kept = RecordLocalLine(entry, localIndex, target);
        kept.alreadyInstalled = kept.outcome == EntryOutcome::Applied;
        return kept;
    }

    // 0. A changed file whose line names a chunk index is rebuilt from the chunks it already
    //    has and the missing ones; anything wrong there falls back to the whole file (fetched
    //    ahead, such a file is never fetched before its turn, and is fetched whole then).
    std::string chunkFallback;
    if (entry.changedFile && type != FileType::Package) {
        if (target.chunkPlanFailure != nullptr) {
            chunkFallback = entry.localName + ": " + *target.chunkPlanFailure;
        } else if (const auto rebuilt =
                       ApplyChunkedEntry(entryLine, localPath, transfer, target.chunkPlan)) {
            if (rebuilt->rebuilt) {
                EntryResult applied = RecordLocalLine(entry, localIndex, target);
                applied.fromChunks = applied.outcome == EntryOutcome::Applied;
                return applied;
            }
            if (rebuilt->stopped) {  // closed meanwhile: nothing more is fetched
                return Outcome(EntryOutcome::ListGone, entry.localName + ": " + rebuilt->reason);
            }
            chunkFallback = entry.localName + ": " + rebuilt->reason;
        }
    }

    // 1. Fetch, and check what arrived against the sizes before anything is decoded or
    //    written below AppDir.
    if (type == FileType::PlainFile) {
        MakeDirs(localPath);
    }
    if (!httpMode) {
        // The file lands in a temporary file beside its target, counted and hashed as its
        // bytes arrive and a gzip file or package decoded on the way: fetched ahead over
        // sessions of their own, or now over the check's one session.
        EntryFileSink* sink = nullptr;
        std::int64_t received = 0;
        std::unique_ptr<EntryFileSink> now;
        if (target.fetched != nullptr) {
            FetchedFile* file = target.fetched->Take(entry.remoteName);
            if (file == nullptr || target.localList() == nullptr) {
                return Outcome(EntryOutcome::ListGone, entry.localName + ": the lists are closed");
            }
            const HttpGetResult& got = file->got;
            sink = file->sink;
            if (!got.GetSucceeded) {
                sink->Discard();
                // Stopped past the entry's size: a size mismatch, as a short file is.
                const std::uint64_t past = std::max(got.BytesReceived, got.ByteTotal);
                if (past > sizeLimit) {
                    return NotApplied(entry, SizeMismatchReason(size, past));
                }
                // As the single download's failure: the run ends with the server's word.
                throw ReasonError(got.Failure.empty()
                                      ? EntryReason{Reason::NotDelivered, {entry.remoteName}}
                                      : EntryReason{Reason::NotDeliveredBecause,
                                                    {entry.remoteName, got.Failure},
                                                    got.FailureCause});
            }
            received = static_cast<std::int64_t>(got.BytesReceived);
        } else {
            now = MakeEntrySink(entryLine, entry, target.appDir, target.gunzipLimitBytes);
            sink = now.get();
            received = transfer.DownloadInto(entry.remoteName, *sink, sizeLimit);
        }
        if (auto failed =
                PlaceFtpFile(entryLine, entry, size, type, localPath, received, *sink, target)) {
            failed->chunkFallback = std::move(chunkFallback);
            return *failed;
        }
        EntryResult recorded = RecordLocalLine(entry, localIndex, target);
        recorded.chunkFallback = std::move(chunkFallback);
        return recorded;
    }
    {
        // HTTP: fetched ahead, or now, into a temporary file: the same checks either way,
        // then the file put in place.
        std::unique_ptr<EntryFileSink> sink;
        FetchedFile now;
        FetchedFile* file = nullptr;
        if (target.fetched != nullptr) {
            file = target.fetched->Take(entry.remoteName);
        } else {
            sink = MakeEntrySink(entryLine, entry, target.appDir, target.gunzipLimitBytes);
            now.got = transfer.GetInto(entry.remoteName, *sink, sizeLimit);
            now.sink = sink.get();
            file = &now;
        }
        if (file == nullptr || target.localList() == nullptr) {
            return Outcome(EntryOutcome::ListGone, entry.localName + ": the lists are closed");
        }
        if (auto failed = PlaceFetchedFile(
                {entryLine, &entry, size, type == FileType::Package, localPath}, *file, target)) {
            failed->chunkFallback = std::move(chunkFallback);
            return *failed;
        }
        EntryResult recorded = RecordLocalLine(entry, localIndex, target);
        recorded.chunkFallback = std::move(chunkFallback);
        return recorded;
    }
}

namespace {

EntryResult RecordLocalLine(const TodoEntry& entry, std::optional<std::size_t> localIndex,
                            const UpdateTarget& target) {
    LineList* localList = target.localList();
    if (localList == nullptr) {
        return Outcome(EntryOutcome::ListGone, entry.localName + ": the lists are closed");
    }
    const std::string line = MakeLocalLine(entry.localName, entry.version);
    if (localIndex) {
        if (*localIndex >= localList->size()) {
            CheckedLocalIndex(entry, *localList);  // raises: the list shrank meanwhile
        }
        localList->Set(*localIndex, line);
    } else {
        localList->push_back(line);
    }
    return Outcome(EntryOutcome::Applied, {});
}

}  // namespace

}  // namespace orvane::update
