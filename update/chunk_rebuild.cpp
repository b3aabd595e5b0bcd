/*
 * Rebuilds an installed file from chunks, copying those the old file already holds and fetching
 * the others. A plan comes first: the index is fetched and checked against its digest, the
 * installed file is cut with the sizes that index gives, and the two are compared to count bytes
 * reused and bytes to fetch. The rebuild then walks the index in order, writes a new file and lets
 * it replace the old one once the digest of the whole matches. Failures come back as a reason text
 * with an empty or unsuccessful result, and a run that ends midway is flagged apart from them.
 */
#include "update/chunk_rebuild.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "update/chunk_store.h"
#include "update/file_routines.h"
#include "update/gzip_stream.h"
#include "update/serial_work.h"

namespace orvane::update {
namespace {

// Installed files are cut in blocks of this size.
constexpr std::size_t kCutBlock = 1 << 20;
// Chunks fetched together with several gets at once: at most this many wait in memory
// (some 8 MiB of served chunks at the largest size).
constexpr std::size_t kParallelWindow = 32;
// A rebuild syncs what it wrote every this many slices (32 MiB).
constexpr std::size_t kSlicesPerSync = 16;
// A fetched chunk over FTP lands here, beside the file being rebuilt, until it is checked.
constexpr std::string_view kChunkDownloadSuffix = ".orvane-chunk";

}  // namespace

// Returns the served bytes, or nothing with the reason set. Over HTTP they go straight to memory;
// otherwise they pass through a temporary file beside `besidePath`, which is removed again on
// success and failure alike. `reason` must arrive empty, because the download path takes any text
// in it as a failure.
std::optional<std::string> FetchServedFile(Transfer& transfer, const std::string& served,
                                           std::uint64_t limit, const std::string& besidePath,
                                           std::string& reason) {
    std::string bytes;
    const std::string tooLarge =
        served + " has more than the " + std::to_string(limit) + " bytes it may have";
    if (transfer.HttpMode()) {
        const HttpGetResult got = transfer.Get(served, bytes, limit);
        // Tested before GetSucceeded, so a get cut off at the bound is reported as too large and
        // not as something the server did not send.
        if (got.ByteTotal > limit || got.BytesReceived > limit) {
            reason = tooLarge;  // stopped at the bound, unread past it
            return std::nullopt;
        }
        if (!got.GetSucceeded) {
            reason = "the server did not send " + served;
            return std::nullopt;
        }
        // A total of 0 is accepted as no size announced. With 500 bytes received, a total of 0 or
        // 500 passes and a total of 600 counts as incomplete.
        if (got.BytesReceived != bytes.size() ||
            (got.ByteTotal != 0 && got.ByteTotal != got.BytesReceived)) {
            reason = served + " arrived incomplete";
            return std::nullopt;
        }
    } else {
        const std::string native =
            platform::NativePath(besidePath + std::string(kChunkDownloadSuffix));
        std::int64_t arrived = 0;
        try {
            arrived =
                transfer.Download(served, besidePath + std::string(kChunkDownloadSuffix), limit);
        } catch (const Error& e) {
            // A failed download may leave part of a file behind, so it is removed before
            // returning.
            platform::RemoveFile(native);
            reason = "the server did not send " + served + ": " + e.what();
            return std::nullopt;
        }
        platform::File file;
        // A size of -1 stands for a file that could not be opened, which keeps it apart from an
        // empty download of size 0.
        const std::int64_t size =
            file.Open(native, platform::OpenMode::Read, platform::ShareMode::Read) ? file.Size()
                                                                                   : -1;
        if (arrived > 0 && static_cast<std::uint64_t>(arrived) > limit) {
            reason = tooLarge;
        } else if (size >= 0 && static_cast<std::uint64_t>(size) <= limit) {
            bytes.resize(static_cast<std::size_t>(size));
            if (!ReadFully(file, bytes)) {
                reason = "cannot read the download of " + served;
            }
        } else {
            reason = size < 0 ? "cannot read the download of " + served : tooLarge;
        }
        // Closed before the removal, since Windows may refuse to delete a file that is still open.
        file.Close();
        platform::RemoveFile(native);
        if (!reason.empty()) {
            return std::nullopt;
        }
    }
    if (bytes.size() > limit) {
        reason = tooLarge;
        return std::nullopt;
    }
    return bytes;
}

// Unpacks one gzip member and returns it only when both length and SHA-256 match the record, so
// callers can write the result without checking it again.
std::optional<std::string> DecodeServedChunk(std::string_view member, const ChunkRecord& record,
                                             const std::string& served, std::string& reason) {
    if (member.size() < 2 || static_cast<unsigned char>(member[0]) != 0x1F ||
        static_cast<unsigned char>(member[1]) != 0x8B) {
        reason = served + " is no gzip member";
        return std::nullopt;
    }
    std::string bytes;
    bytes.reserve(record.length);
    try {
        GzipStreamDecoder decoder([&](std::string_view piece) {
            // Checked before the append, so the output never grows past the record's length
            // however far the member would expand. With a length of 65,536 and 65,000 bytes held,
            // a piece of 1,000 throws, and the catch below turns that into a reason.
            if (bytes.size() + piece.size() > record.length) {
                throw Error(served + " decodes to more than its " + std::to_string(record.length) +
                            " bytes");
            }
            bytes.append(piece);
        });
        decoder.Feed(member);
        decoder.Finish();
    } catch (const Error& e) {
        reason = served + ": " + e.what();
        return std::nullopt;
    }
    // The check inside the decoder stops only output that is too long; output that is too short,
    // or of the right length with other bytes, is caught here.
    if (bytes.size() != record.length || Sha256Of(bytes) != record.digest) {
        reason = served + " does not hold the bytes its name says";
        return std::nullopt;
    }
    return bytes;
}

// Fills `bytes` to the size the caller gave it, looping because one read may return less than
// asked. End of file before that size is a failure, and an empty string succeeds without a read.
bool ReadFully(platform::File& file, std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::int64_t got = file.Read(bytes.data() + done, bytes.size() - done);
        if (got <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// Takes the first bytes of the digest as the hash value. They are copied with memcpy because the
// digest's bytes need not be aligned for a size_t.
std::size_t DigestHash::operator()(const Sha256Digest& digest) const {
    std::size_t value = 0;
    std::memcpy(&value, digest.data(), sizeof value);  // the digest is uniform already
    return value;
}

// One limit serves all chunks of a file: it follows from the largest size in the index, not from a
// single record's length.
std::uint64_t MaxServedChunkSize(const ChunkSizes& sizes) {
    return MaxServedBytesOf(sizes.max);
}

// Upper bound for the gzip form of `length` bytes, even when they do not compress. For 65,536
// bytes it gives 65,536 + 64 + 1,024 = 66,624, while two stored blocks with header and trailer
// need 65,564.
std::uint64_t MaxServedBytesOf(std::uint64_t length) {
    // Stored deflate blocks cost 5 bytes per 65535; the member's header and trailer 18.
    return length + length / 1024 + 1024;
}

// Maps the digest of each chunk in the installed file to its place there. `sizes` must be those of
// the index, or the cuts fall elsewhere and few chunks match. A file that cannot be opened or read
// gives an empty map, which means fetching everything; `stopped` is set only when `breathe` ends
// the cut, so the caller can tell the two apart.
LocalChunks CutLocalFile(const std::string& nativePath, const ChunkSizes& sizes,
                         const std::function<bool()>& breathe, bool* stopped) {
    LocalChunks chunks;
    platform::File file;
    if (!file.Open(nativePath, platform::OpenMode::Read, platform::ShareMode::Read)) {
        return chunks;
    }
    Chunker chunker(sizes);
    std::string block(kCutBlock, '\0');
    std::optional<Sha256> digest;
    digest.emplace();
    std::uint64_t start = 0;
    std::uint64_t length = 0;
    // Records the chunk that ends here and starts a fresh digest for the next. Chunks of 70,000
    // and 50,000 bytes get the offsets 0 and 70,000, and `start` then stands at 120,000.
    const auto finishChunk = [&] {
        chunks.emplace(digest->Final(), ChunkPlace{start, static_cast<std::uint32_t>(length)});
        digest.emplace();
        start += length;
        length = 0;
    };
    std::size_t sinceBreath = 0;
    for (;;) {
        if (breathe && sinceBreath >= kBreathSliceBytes) {
            sinceBreath = 0;
            if (breathe()) {
                if (stopped != nullptr) {
                    *stopped = true;
                }
                return {};
            }
        }
        const std::int64_t got = file.Read(block.data(), block.size());
        // A read error drops the chunks found so far as well, so the plan does not count on a file
        // that cannot be read through.
        if (got < 0) {
            return {};
        }
        sinceBreath += static_cast<std::size_t>(got);
        if (got == 0) {
            break;
        }
        std::string_view rest(block.data(), static_cast<std::size_t>(got));
        // One block can hold several chunks and one chunk can span several blocks, so the chunker,
        // the digest and `length` carry over from read to read.
        while (!rest.empty()) {
            bool ends = false;
            const std::size_t used = chunker.Scan(rest, ends);
            digest->Update(rest.substr(0, used));
            length += used;
            rest.remove_prefix(used);
            if (ends) {
                finishChunk();
            }
        }
    }
    // The end of the file closes the last chunk even where the chunker saw no boundary. When a
    // boundary fell exactly at the end, `length` is 0 and no empty chunk is added.
    if (length > 0) {
        finishChunk();
    }
    return chunks;
}

// Plans a single file from nothing, fetching its index under the general size limit before handing
// it to PlanFromIndex.
std::optional<ChunkPlan> PlanChunkRebuild(Transfer& transfer, const Sha256Digest& digest,
                                          const std::string& localPath, std::string& reason,
                                          bool* stopped) {
    const std::optional<std::string> bytes = FetchServedFile(transfer, ServedChunkIndexPath(digest),
                                                             kMaxChunkIndexSize, localPath, reason);
    if (!bytes) {
        return std::nullopt;
    }
    return PlanFromIndex(transfer, *bytes, digest, localPath, reason, stopped);
}

// Checks and parses an index without touching the installed file. The plan it returns is half
// done: `local` has to be filled by CutLocalFile and CountPlan run after that before its figures
// mean anything. This split lets RunChunkPlans do the cutting on other threads.
std::optional<ChunkPlan> PlanOfIndex(std::string_view bytes, const Sha256Digest& digest,
                                     std::string& reason) {
    const std::string served = ServedChunkIndexPath(digest);
    if (Sha256Of(bytes) != digest) {
        reason = served + " does not hold the bytes its name says";
        return std::nullopt;
    }
    ChunkPlan plan;
    try {
        plan.index = ParseChunkIndex(bytes);
    } catch (const Error& e) {
        reason = served + ": " + e.what();
        return std::nullopt;
    }
    plan.indexBytes = bytes.size();
    return plan;
}

// Adds to the plan's figures without resetting them, so it must run once, after `local` is filled.
// Reused bytes count at every occurrence, fetched bytes once per digest. If A (70,000) is
// installed and B (50,000) is not, the index A, B, B, A gives 140,000 reused, 50,000 to fetch and
// one chunk to fetch.
void CountPlan(ChunkPlan& plan) {
    std::unordered_set<Sha256Digest, DigestHash> fetched;
    for (const ChunkRecord& record : plan.index.chunks) {
        if (plan.local.count(record.digest) != 0) {
            plan.bytesReused += record.length;
        } else if (fetched.insert(record.digest).second) {
            plan.bytesToFetch += record.length;
            ++plan.chunksToFetch;
        }
    }
}

// Does the cut on the calling thread, with Breathe called between slices. A missing installed file
// is no failure here; it gives a plan that fetches all its chunks.
std::optional<ChunkPlan> PlanFromIndex(Transfer& transfer, std::string_view bytes,
                                       const Sha256Digest& digest, const std::string& localPath,
                                       std::string& reason, bool* stopped) {
    std::optional<ChunkPlan> plan = PlanOfIndex(bytes, digest, reason);
    if (!plan) {
        return std::nullopt;
    }
    bool cutStopped = false;
    plan->local = CutLocalFile(
        platform::NativePath(localPath), plan->index.sizes, [&] { return transfer.Breathe(); },
        &cutStopped);
    if (cutStopped) {
        reason = "the run ended while " + localPath + " was cut";
        if (stopped != nullptr) {
            *stopped = true;
        }
        return std::nullopt;
    }
    CountPlan(*plan);
    return plan;
}

// Writes the chunks in index order, taking each from the installed file, from the part of the new
// file already written, or from the store or server. `plan.local` must describe the file now at
// `localPath`, because its offsets are read from there.
ChunkRebuildResult RebuildFromChunks(Transfer& transfer, const ChunkPlan& plan,
                                     const std::string& localPath,
                                     const Sha256Digest& installedDigest) {
    ChunkRebuildResult result;
    const std::string native = platform::NativePath(localPath);
    platform::File installed;
    // With no local chunks the installed file is not opened, so a file that does not exist yet can
    // still be built.
    if (!plan.local.empty() &&
        !installed.Open(native, platform::OpenMode::Read, platform::ShareMode::Read)) {
        result.reason = "cannot read " + localPath;
        return result;
    }
    const std::uint64_t servedLimit = MaxServedChunkSize(plan.index.sizes);
    // Chunks fetched once and met again further on are read back from the new file.
    LocalChunks written;
    // With several gets at once, the next chunks to fetch are fetched together, a window at a
    // time, and wait here (served, at most kParallelWindow of them) until their turn.
    ParallelGet* const parallel = plan.store == nullptr ? transfer.Parallel() : nullptr;
    std::unordered_map<Sha256Digest, std::string, DigestHash> ahead;
    std::size_t scanned = 0;  // records before this one have been looked at for the window
    // Gathers the next chunks that are neither installed, written, waiting nor already chosen, and
    // gets them together. `scanned` only moves forward: with 40 new chunks the first call takes 32
    // and the call for the 33rd takes the other 8. A chunk whose body did not come is therefore
    // not asked for again, and the rebuild fails at its turn.
    const auto fetchWindow = [&](std::size_t from) {
        std::vector<Sha256Digest> digests;
        std::vector<std::string> names;
        std::unordered_set<Sha256Digest, DigestHash> chosen;
        for (scanned = std::max(scanned, from);
             scanned < plan.index.chunks.size() && names.size() < kParallelWindow; ++scanned) {
            const Sha256Digest& digest = plan.index.chunks[scanned].digest;
            if (plan.local.count(digest) == 0 && written.count(digest) == 0 &&
                ahead.count(digest) == 0 && chosen.insert(digest).second) {
                digests.push_back(digest);
                names.push_back(ServedChunkPath(digest));
            }
        }
        std::vector<std::optional<std::string>> bodies = parallel->GetAll(names, servedLimit);
        for (std::size_t n = 0; n < digests.size() && n < bodies.size(); ++n) {
            if (bodies[n]) {
                ahead.emplace(digests[n], std::move(*bodies[n]));
            }
        }
    };
    // One chunk not in the installed file, from the run's kept chunks or the server.
    const auto fetchChunk = [&](std::size_t at, const ChunkRecord& record) {
        if (plan.store != nullptr) {
            return plan.store->Get(transfer, record, servedLimit, localPath, result.reason,
                                   result.bytesFetched);
        }
        const std::string served = ServedChunkPath(record.digest);
        std::optional<std::string> member;
        if (parallel != nullptr) {
            if (ahead.count(record.digest) == 0) {
                fetchWindow(at);
            }
            const auto got = ahead.find(record.digest);
            if (got == ahead.end()) {
                result.reason = "the server did not send " + served;
                return std::optional<std::string>();
            }
            member = std::move(got->second);
            ahead.erase(got);
            // Bodies from GetAll are measured here, as they did not pass through FetchServedFile
            // and its checks.
            if (member->size() > servedLimit) {
                result.reason = served + " has more than the " + std::to_string(servedLimit) +
                                " bytes it may have";
                return std::optional<std::string>();
            }
        } else {
            member = FetchServedFile(transfer, served, servedLimit, localPath, result.reason);
        }
        if (!member) {
            return std::optional<std::string>();
        }
        // Counts the bytes as served, still compressed, unlike the plan's `bytesToFetch`, which
        // counts them decoded.
        result.bytesFetched += member->size();
        return DecodeServedChunk(*member, record, served, result.reason);
    };
    std::string buffer;
    const auto readAt = [&](platform::File& file, const ChunkPlace& place) {
        buffer.resize(place.length);
        return file.Seek(static_cast<std::int64_t>(place.offset)) && ReadFully(file, buffer);
    };
    const bool replaced = ReplaceFileWith(localPath, [&](platform::File& out) {
        // The new file's digest is taken on a worker while this thread copies and fetches.
        Sha256 whole;
        // Declared after `whole`, so on an early return the worker is destroyed before the digest
        // it updates.
        SerialWork hashing([&whole](std::string_view block) { whole.Update(block); });
        std::uint64_t offset = 0;
        std::size_t sinceBreath = 0;
        std::size_t slices = 0;
        for (std::size_t at = 0; at < plan.index.chunks.size(); ++at) {
            // Copying a large file's chunks takes seconds: the window is let breathe between
            // slices, and a run that ends meanwhile stops here.
            if (sinceBreath >= kBreathSliceBytes) {
                sinceBreath = 0;
                // What was written reaches the disk as the rebuild goes, so the sync before the
                // rename has little left to do and stalls nothing for long.
                if (++slices % kSlicesPerSync == 0 && !out.Sync()) {
                    result.reason = "cannot write " + localPath + std::string(kTemporarySuffix) +
                                    " (is the disk full?)";
                    return false;
                }
                // Keeps the store's stream moving through long stretches of local copying, when no
                // chunk is asked of it.
                if (plan.store != nullptr) {
                    plan.store->Poll();
                }
                if (transfer.Breathe()) {
                    result.stopped = true;
                    result.reason = "the run ended while " + localPath + " was rebuilt";
                    return false;
                }
            }
            const ChunkRecord& record = plan.index.chunks[at];
            const auto local = plan.local.find(record.digest);
            const auto again = written.find(record.digest);
            // The installed file is tried first, as in CountPlan, so the bytes reused here add up
            // to the planned figure.
            if (local != plan.local.end()) {
                if (!readAt(installed, local->second)) {
                    result.reason = "cannot read " + localPath;
                    return false;
                }
                result.bytesReused += record.length;
            } else if (again != written.end()) {
                // Reading back moves the position in the file being written. Without the seek to
                // `offset`, the next write would land just after the chunk read back and overwrite
                // earlier data.
                if (!readAt(out, again->second) || !out.Seek(static_cast<std::int64_t>(offset))) {
                    result.reason = "cannot read back " + localPath + std::string(kTemporarySuffix);
                    return false;
                }
            } else {
                std::optional<std::string> bytes = fetchChunk(at, record);
                if (!bytes) {
                    return false;
                }
                buffer = std::move(*bytes);
                // Noted before the write below, so `offset` is still where this chunk will start.
                // Installed chunks are not noted, as `plan.local` finds them again.
                written.emplace(record.digest, ChunkPlace{offset, record.length});
            }
            hashing.Push(buffer);
            if (!out.Write(buffer.data(), buffer.size())) {
                result.reason = "cannot write " + localPath + std::string(kTemporarySuffix) +
                                " (is the disk full?)";
                return false;
            }
            offset += record.length;
            sinceBreath += record.length;
        }
        installed.Close();  // Windows renames nothing over a file that is open
        // The worker must have taken in all pushed blocks before `whole` is finalised on this
        // thread.
        hashing.Wait();
        // Chunks copied from the installed file are not checked one by one, so this is what
        // catches a file that changed after it was cut. Returning false keeps the new file from
        // replacing the old one.
        if (whole.Final() != installedDigest) {
            result.reason = "the file rebuilt from chunks is not the one the list names";
            return false;
        }
        return true;
    });
    // An empty reason means the callback reported no failure, so the replacement itself went
    // wrong.
    if (!replaced && result.reason.empty()) {
        result.reason = "cannot put the rebuilt " + localPath + " in place";
    }
    // The rename must reach the disk too. If the directory cannot be synced, the result says not
    // rebuilt although the new file is already in place.
    result.rebuilt = replaced && platform::SyncParentDirectory(native);
    if (replaced && !result.rebuilt) {
        result.reason = "cannot make the rebuilt " + localPath + " durable";
    }
    // Kept for a later run unless the file is rebuilt: a run cut by a close or a dropped
    // connection fetches none of them again.
    if (plan.store != nullptr && result.rebuilt) {
        plan.store->Done(plan);
    }
    return result;
}

}  // namespace orvane::update
