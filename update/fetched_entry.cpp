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
#include "update/resume_key.h"

namespace orvane::update {

EntryReason SizeMismatchReason(std::int64_t expected, std::uint64_t received) {
    return {Reason::SizeMismatch, {std::to_string(received), std::to_string(expected)}};
}

std::string SizeMismatchText(std::int64_t expected, std::uint64_t received) {
    return EnglishReason(SizeMismatchReason(expected, received));
}

std::optional<EntryReason> HttpGetFault(const HttpGetResult& got, std::int64_t size,
                                        std::string_view remoteName, std::uint64_t bodySize) {
    const std::string remote(remoteName);
    if (!got.GetSucceeded) {
        // Stopped at the entry's size: the server announced or sent more.
        if (size >= 0 && (got.ByteTotal > static_cast<std::uint64_t>(size) ||
                          got.BytesReceived > static_cast<std::uint64_t>(size))) {
            return EntryReason{Reason::SentPastSize, {std::to_string(size), remote}};
        }
        if (!got.Failure.empty()) {
            return EntryReason{
                Reason::NotDeliveredBecause, {remote, got.Failure}, got.FailureCause};
        }
        return EntryReason{Reason::NotDelivered, {remote}};
    }
    if (got.ByteTotal != got.BytesReceived) {
        return EntryReason{
            Reason::AnnouncedOther,
            {std::to_string(got.ByteTotal), remote, std::to_string(got.BytesReceived)}};
    }
    if (size < 0 || got.ByteTotal != static_cast<std::uint64_t>(size) ||
        bodySize != got.BytesReceived) {
        return SizeMismatchReason(size, got.BytesReceived);
    }
    return std::nullopt;
}

EntryReason ServedDigestFault(std::string_view remoteName) {
    return {Reason::DigestDiffers, {std::string(remoteName)}};
}

// The length is tested first because front() needs a non-empty view; an empty or longer text gives
// Decode, as does another letter.
EntryFileSink::Kind FetchedKind(std::string_view typeLetter) {
    const bool plain = typeLetter.size() == 1 && platform::FoldAscii(typeLetter.front()) == 'O';
    return plain ? EntryFileSink::Kind::Copy : EntryFileSink::Kind::Decode;
}

std::unique_ptr<EntryFileSink> MakeEntrySink(std::string_view line, const TodoEntry& entry,
                                             const std::string& appDir, std::uint64_t maxFileBytes,
                                             bool resumable) {
    const std::string localPath = appDir + entry.localName;
    const std::size_t cut = localPath.find_last_of("\\/");
    const bool folderExists =
        cut == std::string::npos ||
        platform::DirectoryExists(platform::NativePath(localPath.substr(0, cut + 1)));
    auto sink = std::make_unique<EntryFileSink>(FetchedKind(entry.type), localPath,
                                                folderExists ? localPath : appDir + "fetched");
    // Streamed to disk, so only the entry's own sizes bound it: its served size the body,
    // its installed size (else MAXFILEMB) the decoding.
    const DecodeBound bound = DecodeBoundOf(line, entry.localName, maxFileBytes, false);
    sink->SetDecodeBound(bound.bytes, bound.overText);
    if (resumable) {
        if (const auto key = ResumeKeyOf(line)) {
            sink->KeepForResume(*key, folderExists ? appDir + "fetched" : "");
        }
    }
    return sink;
}

std::optional<EntryResult> PlaceFetchedFile(const FetchedEntry& fetched, FetchedFile& file,
                                            const UpdateTarget& target) {
    const TodoEntry& entry = *fetched.entry;
    EntryFileSink& sink = *file.sink;
    auto notApplied = [&](EntryReason why) {
        sink.Discard();
        return NotAppliedResult(EntryOutcome::NotApplied, entry.localName, std::move(why));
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
    const DecodeBound bound =
        DecodeBoundOf(fetched.line, entry.localName, target.gunzipLimitBytes, false);
    if (outcome.decodeError) {
        sink.Discard();
        WithinBound(bound, [&] { throw Error(*outcome.decodeError); });
    }
    if (!fetched.package) {
        if (outcome.writeFailed) {
            return notApplied({Reason::NotWritten, {fetched.localPath}});
        }
        // The new file keeps what the old one allowed (on POSIX: a program stays executable).
        if (const auto bits = platform::FilePermissions(platform::NativePath(fetched.localPath))) {
            platform::SetFilePermissions(platform::NativePath(sink.TemporaryPath()), *bits);
        }
        if (!sink.ReplaceTarget()) {
            return notApplied({Reason::NotWritten, {fetched.localPath}});
        }
        return std::nullopt;
    }
    if (outcome.writeFailed) {
        return notApplied({Reason::MemberNotWritten, {}});
    }
    bool allWritten = false;
    try {
        allWritten = WithinBound(bound, [&] {
            return UnpackFile(target.appDir, sink.TemporaryPath(), bound.bytes, bound.overText);
        });
    } catch (...) {
        sink.Discard();
        throw;
    }
    if (!allWritten) {
        return notApplied({Reason::MemberNotWritten, {}});
    }
    sink.Discard();
    return std::nullopt;
}

}  // namespace orvane::update
