#include <string>

#include "platform/ascii.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/permissions.h"
#include "update/entry_bounds.h"
#include "update/entry_digests.h"
#include "update/fetched_file.h"
#include "update/file_routines.h"
#include "update/package.h"

namespace orvane::update {

std::string SizeMismatchText(std::int64_t expected, std::uint64_t received) {
    return "the server sent " + std::to_string(received) + " bytes where the update list gives " +
           std::to_string(expected);
}

std::optional<std::string> HttpGetFault(const HttpGetResult& got, std::int64_t size,
                                        std::string_view remoteName, std::uint64_t bodySize) {
    if (!got.GetSucceeded) {
        // Stopped at the entry's size: the server announced or sent more.
        if (size >= 0 && (got.ByteTotal > static_cast<std::uint64_t>(size) ||
                          got.BytesReceived > static_cast<std::uint64_t>(size))) {
            return "the server sent more than the " + std::to_string(size) +
                   " bytes the update list gives for " + std::string(remoteName) +
                   "; the transfer was stopped there. Tell the server's operator";
        }
        if (!got.Failure.empty()) {
            return "the server did not deliver " + std::string(remoteName) + ": " + got.Failure;
        }
        return "the server did not deliver " + std::string(remoteName);
    }
    if (got.ByteTotal != got.BytesReceived) {
        return "the server announced " + std::to_string(got.ByteTotal) + " bytes of " +
               std::string(remoteName) + " and sent " + std::to_string(got.BytesReceived);
    }
    if (size < 0 || got.ByteTotal != static_cast<std::uint64_t>(size) ||
        bodySize != got.BytesReceived) {
        return SizeMismatchText(size, got.BytesReceived);
    }
    return std::nullopt;
}

std::string ServedDigestFault(std::string_view remoteName) {
    return "the bytes the server sent for " + std::string(remoteName) +
           " are not the ones the update list names (their SHA-256 differs)";
}

EntryFileSink::Kind FetchedKind(std::string_view typeLetter) {
    const bool plain = typeLetter.size() == 1 && platform::FoldAscii(typeLetter.front()) == 'O';
    return plain ? EntryFileSink::Kind::Copy : EntryFileSink::Kind::Decode;
}

std::optional<EntryResult> PlaceFetchedFile(const FetchedEntry& fetched, FetchedFile& file,
                                            const UpdateTarget& target) {
    const TodoEntry& entry = *fetched.entry;
    EntryFileSink& sink = *file.sink;
    auto notApplied = [&](const std::string& why) {
        sink.Discard();
        return EntryResult{EntryOutcome::NotApplied, entry.localName + ": " + why};
    };
    // A plain file's folder is made before its get, as the single get does; the others' only
    // once the sizes are right.
    if (!fetched.package && FetchedKind(entry.type) == EntryFileSink::Kind::Copy) {
        MakeDirs(fetched.localPath);
    }
    // The sink took every body byte of the last attempt, so its size is the body's.
    if (auto fault =
            HttpGetFault(file.got, fetched.size, entry.remoteName, file.got.BytesReceived)) {
        return notApplied(*fault);
    }
    const EntryFileSink::Outcome outcome = sink.Finish();
    if (!ServedDigestMatches(fetched.line, sink.ServedDigest())) {
        return notApplied(ServedDigestFault(entry.remoteName));
    }
    if (target.localList() == nullptr) {
        sink.Discard();
        return EntryResult{EntryOutcome::ListGone, entry.localName + ": the lists are closed"};
    }
    MakeDirs(fetched.localPath);
    // The in-memory decoding raises here, once the sizes are known to be right; so does this.
    if (outcome.decodeError) {
        sink.Discard();
        throw Error(*outcome.decodeError);
    }
    if (!fetched.package) {
        if (outcome.writeFailed) {
            return notApplied(fetched.localPath + " could not be written");
        }
        // The new file keeps what the old one allowed (on POSIX: a program stays executable).
        if (const auto bits = platform::FilePermissions(platform::NativePath(fetched.localPath))) {
            platform::SetFilePermissions(platform::NativePath(sink.TemporaryPath()), *bits);
        }
        if (!sink.ReplaceTarget()) {
            return notApplied(fetched.localPath + " could not be written");
        }
        return std::nullopt;
    }
    if (outcome.writeFailed) {
        return notApplied("a file of the package could not be written");
    }
    bool allWritten = false;
    try {
        const DecodeBound bound =
            DecodeBoundOf(fetched.line, entry.localName, target.gunzipLimitBytes, false);
        allWritten = UnpackFile(target.appDir, sink.TemporaryPath(), bound.bytes, bound.overText);
    } catch (...) {
        sink.Discard();
        throw;
    }
    if (!allWritten) {
        return notApplied("a file of the package could not be written");
    }
    sink.Discard();
    return std::nullopt;
}

}  // namespace orvane::update
