#include "update/chunk_store.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "platform/file.h"
#include "platform/paths.h"
#include "update/file_routines.h"

namespace orvane::update {
namespace {

// Written beside its name and renamed: a name only ever holds a whole chunk. Not synced: a
// chunk torn by a power cut fails its digest and is fetched again.
bool WriteChunkFile(const std::string& path, std::string_view bytes) {
    const std::string temporary = path + std::string(kTemporarySuffix);
    platform::File file;
    bool good =
        file.Open(temporary, platform::OpenMode::CreateTruncate, platform::ShareMode::None) &&
        file.Write(bytes.data(), bytes.size());
    good = file.Close() && good && platform::RenameReplace(temporary, path);
    if (!good) {
        platform::RemoveFile(temporary);
    }
    return good;
}

}  // namespace

std::vector<ChunkRecord> ChunksToFetch(const ChunkPlan& plan) {
    std::vector<ChunkRecord> records;
    DigestSet seen;
    for (const ChunkRecord& record : plan.index.chunks) {
        if (plan.local.count(record.digest) == 0 && seen.insert(record.digest).second) {
            records.push_back(record);
        }
    }
    return records;
}

ChunkStore::ChunkStore(std::string folder, std::uint64_t maxBytes)
    : m_folder(platform::NativePath(folder)), m_maxBytes(maxBytes) {
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(m_folder, error)) {
        const std::string name = item.path().filename().string();
        const std::string path = m_folder + name;
        const std::optional<std::string> raw = ParseHex(name, kSha256Size);
        const std::uintmax_t size = item.is_regular_file(error) ? item.file_size(error) : 0;
        if (!raw || !IsHexDigest(name) || error || size == 0 || size > kMaxChunkSize) {
            if (item.is_regular_file(error)) {
                platform::RemoveFile(path);
            }
            error.clear();
            continue;
        }
        Sha256Digest digest{};
        std::copy(raw->begin(), raw->end(), digest.begin());
        m_kept.emplace(digest, static_cast<std::uint32_t>(size));
        m_bytes += size;
    }
}

ChunkStore::~ChunkStore() {
    // What the stream brought is written before the store goes, for the next run to find.
    if (m_stream) {
        Collect();
    }
    for (const std::unique_ptr<SerialWork>& decoder : m_decoders) {
        decoder->Wait();
    }
    m_decoders.clear();
    Drain();
    if (m_kept.empty()) {
        std::error_code error;
        std::filesystem::remove(m_folder, error);  // only when empty; a folder of other files stays
    }
}

std::string ChunkStore::PathOf(const Sha256Digest& digest) const {
    return m_folder + ToHex(digest);
}

void ChunkStore::KeepOnly(const DigestSet& named) {
    std::vector<Sha256Digest> gone;
    for (const auto& [digest, length] : m_kept) {
        if (named.count(digest) == 0) {
            gone.push_back(digest);
        }
    }
    for (const Sha256Digest& digest : gone) {
        Drop(digest);
    }
}

void ChunkStore::Plan(const ChunkPlan& plan) {
    for (const ChunkRecord& record : ChunksToFetch(plan)) {
        if (m_wantedAt.emplace(record.digest, m_wanted.size()).second) {
            m_wanted.push_back(record);
        }
        ++m_uses[record.digest];
    }
}

void ChunkStore::Done(const ChunkPlan& plan) {
    for (const ChunkRecord& record : ChunksToFetch(plan)) {
        const auto uses = m_uses.find(record.digest);
        if (uses != m_uses.end() && --uses->second > 0) {
            continue;  // a later rebuild of the run fetches it too
        }
        if (uses != m_uses.end()) {
            m_uses.erase(uses);
        }
        Drop(record.digest);
    }
}

std::optional<std::string> ChunkStore::Read(const ChunkRecord& record) {
    const auto kept = m_kept.find(record.digest);
    if (kept == m_kept.end()) {
        return std::nullopt;
    }

    std::string bytes;
    platform::File file;
    bool good =
        kept->second == record.length &&
        file.Open(PathOf(record.digest), platform::OpenMode::Read, platform::ShareMode::Read) &&
        file.Size() == static_cast<std::int64_t>(record.length);
    if (good) {
        bytes.resize(record.length);
        good = ReadFully(file, bytes) &&
               (m_checked.count(record.digest) != 0 || Sha256Of(bytes) == record.digest);
    }
    file.Close();
    if (!good) {
        Drop(record.digest);  // damaged on disk: fetched again
        return std::nullopt;
    }
    return bytes;
}

bool ChunkStore::Keep(const ChunkRecord& record, std::string_view bytes) {
    if (m_kept.count(record.digest) != 0) {
        return true;
    }
    if (m_bytes + bytes.size() > m_maxBytes) {
        return false;
    }
    if (m_kept.empty()) {
        MakeDirs(m_folder);
    }
    if (!WriteChunkFile(PathOf(record.digest), bytes)) {
        return false;
    }
    m_kept.emplace(record.digest, static_cast<std::uint32_t>(bytes.size()));
    m_bytes += bytes.size();
    return true;
}

void ChunkStore::Drop(const Sha256Digest& digest) {
    const auto kept = m_kept.find(digest);
    if (kept == m_kept.end()) {
        return;
    }
    platform::RemoveFile(PathOf(digest));
    m_bytes -= kept->second;
    m_kept.erase(kept);
    m_streamedBytes.erase(digest);
    m_checked.erase(digest);
}

void ChunkStore::CountStreamed(const Sha256Digest& digest, std::uint64_t& fetchedBytes) {
    const auto streamed = m_streamedBytes.find(digest);
    if (streamed != m_streamedBytes.end()) {
        fetchedBytes += streamed->second;  // fetched by this run, ahead of its turn
        m_streamedBytes.erase(streamed);
    }
}

void ChunkStore::Stream(Transfer& transfer) {
    if (!m_streamAsked) {
        m_streamAsked = true;
        if (auto* streaming = dynamic_cast<StreamingGet*>(transfer.Parallel())) {
            m_stream = streaming->OpenStream();
            m_stream->HoldCounts(!m_planningEnded);
            MakeDirs(m_folder);  // the workers write into it
        }
    }
    Fill();
}

void ChunkStore::CountFromNow() {
    if (m_planningEnded && m_stream) {
        m_stream->HoldCounts(false);
    }
}

void ChunkStore::Poll() {
    if (m_stream) {
        CountFromNow();
        m_stream->Poll();
        Collect();
        Fill();
    }
}

void ChunkStore::Fill() {
    while (m_stream && !m_streamStopped && m_nextStreamed < m_wanted.size() &&
           m_inFlight.size() < kMaxFetchWindowChunks) {
        const ChunkRecord& next = m_wanted[m_nextStreamed];
        // Kept already, on its way, or no rebuild left that needs it.
        if (m_kept.count(next.digest) != 0 || m_flying.count(next.digest) != 0 ||
            m_uses.count(next.digest) == 0) {
            ++m_nextStreamed;
            continue;
        }
        const std::uint64_t limit = MaxServedBytesOf(next.length);
        if (m_bytes + m_flyingRoom + next.length > m_maxBytes ||
            (!m_inFlight.empty() && m_flyingLimits + limit > kMaxFetchWindowBytes)) {
            return;  // until rebuilds free room or the gets in flight end
        }
        const GetStream::Ticket ticket = m_stream->Start(ServedChunkPath(next.digest), limit);
        m_inFlight.push_back({ticket, next, limit});
        m_flying.insert(next.digest);
        m_flyingLimits += limit;
        m_flyingRoom += next.length;
        ++m_nextStreamed;
    }
}

void ChunkStore::Collect() {
    for (auto at = m_inFlight.begin(); at != m_inFlight.end();) {
        if (!m_stream->Ended(at->ticket)) {
            ++at;
            continue;
        }
        const InFlight got = *at;
        at = m_inFlight.erase(at);
        std::optional<std::string> member = m_stream->Take(got.ticket);
        if (!member) {
            Decoded none;  // asked again on its own at its turn
            none.got = got;
            std::lock_guard lock(m_decodedMutex);
            m_decoded.push_back(none);
        } else {
            Decode(got, std::move(*member));
        }
        m_decoding.insert(got.record.digest);
    }
    Drain();
}

void ChunkStore::Decode(InFlight got, std::string member) {
    if (m_decoders.size() < kChunkDecoders) {
        m_decoders.push_back(std::make_unique<SerialWork>([](std::string_view) {}));
    }
    SerialWork& decoder = *m_decoders[m_nextDecoder++ % m_decoders.size()];
    decoder.PushTask([this, got, member = std::move(member), path = PathOf(got.record.digest)] {
        Decoded done;
        done.got = got;
        done.served = member.size();
        std::string why;
        const std::optional<std::string> bytes =
            DecodeServedChunk(member, got.record, ServedChunkPath(got.record.digest), why);
        done.good = bytes.has_value();
        done.written = done.good && WriteChunkFile(path, *bytes);
        {
            std::lock_guard lock(m_decodedMutex);
            m_decoded.push_back(done);
        }
        m_decodedChanged.notify_all();
    });
}

void ChunkStore::Drain() {
    std::vector<Decoded> decoded;
    {
        std::lock_guard lock(m_decodedMutex);
        decoded.swap(m_decoded);
    }
    for (const Decoded& done : decoded) {
        const ChunkRecord& record = done.got.record;
        m_decoding.erase(record.digest);
        m_flying.erase(record.digest);
        m_flyingLimits -= done.got.limit;
        m_flyingRoom -= record.length;
        if (done.good && !done.written) {
            // The folder takes nothing (a full disk, no rights): what the stream brought would
            // be lost and fetched again, so the chunks are fetched at their turn instead.
            m_streamStopped = true;
        }
        if (!done.written) {
            continue;
        }
        if (m_kept.emplace(record.digest, record.length).second) {
            m_bytes += record.length;
        }
        m_checked.insert(record.digest);
        m_streamedBytes[record.digest] = done.served;
    }
}

void ChunkStore::WaitDecoded(const Sha256Digest& digest) {
    Drain();
    while (m_decoding.count(digest) != 0) {
        {
            std::unique_lock lock(m_decodedMutex);
            m_decodedChanged.wait_for(lock, std::chrono::milliseconds(1),
                                      [this] { return !m_decoded.empty(); });
        }
        Drain();
    }
}

std::optional<std::string> ChunkStore::FetchStreamed(const ChunkRecord& record,
                                                     std::uint64_t servedLimit, std::string& reason,
                                                     std::uint64_t& fetchedBytes) {
    const auto flying = std::find_if(m_inFlight.begin(), m_inFlight.end(), [&](const auto& f) {
        return f.record.digest == record.digest;
    });
    if (flying != m_inFlight.end()) {
        m_stream->Wait(flying->ticket);
        Collect();
    }
    if (m_decoding.count(record.digest) != 0) {
        WaitDecoded(record.digest);
    }
    if (std::optional<std::string> kept = Read(record)) {
        CountStreamed(record.digest, fetchedBytes);
        return kept;
    }
    // Not streamed, or it did not come whole: asked once more on its own, so a chunk the
    // connection lost is not the whole file's fall-back.
    const std::string served = ServedChunkPath(record.digest);
    const GetStream::Ticket ticket =
        m_stream->Start(served, std::min(servedLimit, MaxServedBytesOf(record.length)));
    m_stream->Wait(ticket);
    const std::optional<std::string> member = m_stream->Take(ticket);
    if (!member) {
        reason = "the server did not send " + served;
        return std::nullopt;
    }
    fetchedBytes += member->size();
    std::optional<std::string> bytes = DecodeServedChunk(*member, record, served, reason);
    if (bytes) {
        Keep(record, *bytes);
    }
    Fill();
    return bytes;
}

std::optional<std::string> ChunkStore::Get(Transfer& transfer, const ChunkRecord& record,
                                           std::uint64_t servedLimit, const std::string& besidePath,
                                           std::string& reason, std::uint64_t& fetchedBytes) {
    Poll();
    if (std::optional<std::string> kept = Read(record)) {
        CountStreamed(record.digest, fetchedBytes);
        return kept;
    }
    if (m_stream) {
        return FetchStreamed(record, servedLimit, reason, fetchedBytes);
    }
    if (ParallelGet* parallel = transfer.Parallel()) {
        return FetchWindow(transfer, *parallel, record, servedLimit, reason, fetchedBytes);
    }
    const std::string served = ServedChunkPath(record.digest);
    const std::optional<std::string> member =
        FetchServedFile(transfer, served, servedLimit, besidePath, reason);
    if (!member) {
        return std::nullopt;
    }
    fetchedBytes += member->size();
    std::optional<std::string> bytes = DecodeServedChunk(*member, record, served, reason);
    if (bytes) {
        Keep(record, *bytes);
    }
    return bytes;
}

std::optional<std::string> ChunkStore::FetchWindow(Transfer&, ParallelGet& parallel,
                                                   const ChunkRecord& record,
                                                   std::uint64_t servedLimit, std::string& reason,
                                                   std::uint64_t& fetchedBytes) {
    // The chunk asked for first, then the run's next planned chunks not kept yet, while the
    // window's memory and the folder's room allow.
    std::vector<ChunkRecord> window{record};
    std::uint64_t room = m_maxBytes > m_bytes ? m_maxBytes - m_bytes : 0;
    const auto at = m_wantedAt.find(record.digest);
    if (at != m_wantedAt.end() && room >= record.length) {
        room -= record.length;
        std::uint64_t largest = record.length;
        for (std::size_t n = at->second + 1;
             n < m_wanted.size() && window.size() < kMaxFetchWindowChunks; ++n) {
            const ChunkRecord& next = m_wanted[n];
            if (m_kept.count(next.digest) != 0) {
                continue;
            }
            const std::uint64_t widest = std::max<std::uint64_t>(largest, next.length);
            const std::uint64_t limit = std::min(servedLimit, MaxServedBytesOf(widest));
            if (next.length > room || (window.size() + 1) * limit > kMaxFetchWindowBytes) {
                break;
            }
            window.push_back(next);
            room -= next.length;
            largest = widest;
        }
    }
    std::uint64_t largest = 0;
    std::vector<std::string> names;
    for (const ChunkRecord& chunk : window) {
        largest = std::max<std::uint64_t>(largest, chunk.length);
        names.push_back(ServedChunkPath(chunk.digest));
    }
    // No chunk's member needs more than the largest chunk of the window may take.
    const std::uint64_t limit = std::min(servedLimit, MaxServedBytesOf(largest));
    std::vector<std::optional<std::string>> bodies = parallel.GetAll(names, limit);
    std::optional<std::string> wanted;
    for (std::size_t n = 0; n < window.size(); ++n) {
        std::string why;
        if (n >= bodies.size() || !bodies[n]) {
            why = "the server did not send " + names[n];
        } else if (bodies[n]->size() > limit) {
            why = names[n] + " has more than the " + std::to_string(limit) + " bytes it may have";
        }
        std::optional<std::string> bytes;
        if (why.empty()) {
            fetchedBytes += bodies[n]->size();
            bytes = DecodeServedChunk(*bodies[n], window[n], names[n], why);
            bodies[n].reset();
        }
        if (n == 0) {
            reason = why;
            wanted = std::move(bytes);
            if (wanted) {
                Keep(window[n], *wanted);
            }
        } else if (bytes) {
            Keep(window[n], *bytes);
        }
    }
    return wanted;
}

}  // namespace orvane::update
