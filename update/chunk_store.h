#pragma once

// Chunks fetched for the rebuilds of a run, kept in a folder beside the game until the file
// that needs them is rebuilt: a run cut short (window closed, connection dropped, process
// killed) leaves them there, and the next run reads them back instead of fetching them again.
// The chunks the run will need go out as one stream across files from the moment each file is
// planned, several at once, and wait in the folder for their file's turn; a transfer that
// cannot stream fetches them a window at a time instead.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "update/chunk_index.h"
#include "update/chunk_rebuild.h"
#include "update/chunk_stream.h"
#include "update/serial_work.h"
#include "update/transfer.h"

namespace orvane::update {

// The folder below AppDir; one file per chunk, named by the chunk's SHA-256 in hex and
// holding its bytes as the file has them (not as served).
inline constexpr std::string_view kKeptChunkFolder = "orvane-kept-chunks";
// The most the folder holds: past it a fetched chunk is used and not kept.
inline constexpr std::uint64_t kMaxKeptChunkBytes = std::uint64_t{512} << 20;
// One fetch of several chunks at once holds at most this many served bytes in memory (each
// counted at the most a served chunk of its window may have) and names at most this many.
inline constexpr std::uint64_t kMaxFetchWindowBytes = std::uint64_t{64} << 20;
inline constexpr std::size_t kMaxFetchWindowChunks = 256;
// Chunks the stream brought are decoded, checked and written on this many worker queues.
inline constexpr std::size_t kChunkDecoders = 4;

using DigestSet = std::unordered_set<Sha256Digest, DigestHash>;

// The chunks of a plan that are not in the installed file, each once, in the order the new
// file needs them.
std::vector<ChunkRecord> ChunksToFetch(const ChunkPlan& plan);

class ChunkStore {
public:
    // `folder`: a program path ending in a backslash. Reads what the folder holds: a file
    // that is no kept chunk (a temporary of a run that was killed) is removed.
    explicit ChunkStore(std::string folder, std::uint64_t maxBytes = kMaxKeptChunkBytes);
    // What the stream brought is checked and kept first; an empty folder goes with the store.
    ~ChunkStore();
    ChunkStore(const ChunkStore&) = delete;
    ChunkStore& operator=(const ChunkStore&) = delete;

    // Removes every kept chunk not in `named` (no longer named by the list).
    void KeepOnly(const DigestSet& named);

    // A rebuild of the run will fetch these chunks, in this order, after those given before.
    void Plan(const ChunkPlan& plan);
    // Starts the planned chunks not kept yet on the transfer's stream, when it offers one, in
    // their order, while the bounds allow: at most kMaxFetchWindowChunks gets and
    // kMaxFetchWindowBytes of served bytes (each counted at its most) at once, and no more
    // than the folder has room for. Without a stream it does nothing.
    void Stream(Transfer& transfer);
    // Keeps the chunks the stream has brought and starts the next ones; waits for nothing.
    void Poll();
    // Planning is over: what the stream brought so far is counted in the run's progress at
    // the store's next use, which comes once the progress has begun.
    void EndPlanning() { m_planningEnded = true; }
    // The stream Stream opened, for other gets of the run; nullptr without one.
    GetStream* Streaming() const { return m_stream.get(); }
    // That rebuild is over (done or given up): its chunks no later one needs are removed.
    void Done(const ChunkPlan& plan);

    // The bytes of chunk `record`: read back when kept (checked against its name; a damaged
    // one is removed and fetched again), fetched through `transfer` otherwise, together with
    // the next planned chunks not kept yet when several gets at once are offered, each checked
    // and kept while the bound allows. `besidePath` is where an FTP download of it may land
    // for a moment. Nothing, with `reason` set, when it cannot be had; `fetchedBytes` grows
    // by the served bytes of every chunk fetched.
    std::optional<std::string> Get(Transfer& transfer, const ChunkRecord& record,
                                   std::uint64_t servedLimit, const std::string& besidePath,
                                   std::string& reason, std::uint64_t& fetchedBytes);

    // Whether the chunk is kept (as the folder was read or written, not checked again).
    bool Holds(const Sha256Digest& digest) const { return m_kept.count(digest) != 0; }
    // Kept, or brought by the stream and being checked and written.
    bool HoldsOrChecks(const Sha256Digest& digest) const {
        return Holds(digest) || m_decoding.count(digest) != 0;
    }
    std::uint64_t Bytes() const { return m_bytes; }
    std::size_t Count() const { return m_kept.size(); }

private:
    std::string PathOf(const Sha256Digest& digest) const;
    std::optional<std::string> Read(const ChunkRecord& record);
    bool Keep(const ChunkRecord& record, std::string_view bytes);
    void Drop(const Sha256Digest& digest);
    void Fill();
    void Collect();
    void CountStreamed(const Sha256Digest& digest, std::uint64_t& fetchedBytes);
    std::optional<std::string> FetchStreamed(const ChunkRecord& record, std::uint64_t servedLimit,
                                             std::string& reason, std::uint64_t& fetchedBytes);
    std::optional<std::string> FetchWindow(Transfer& transfer, ParallelGet& parallel,
                                           const ChunkRecord& record, std::uint64_t servedLimit,
                                           std::string& reason, std::uint64_t& fetchedBytes);

    std::string m_folder;  // native, ending in its separator
    std::uint64_t m_maxBytes;
    std::uint64_t m_bytes = 0;
    std::unordered_map<Sha256Digest, std::uint32_t, DigestHash> m_kept;  // lengths
    std::vector<ChunkRecord> m_wanted;  // every planned fetch of the run, in order
    std::unordered_map<Sha256Digest, std::size_t, DigestHash> m_wantedAt;  // first place
    std::unordered_map<Sha256Digest, std::size_t, DigestHash> m_uses;      // rebuilds left

    // The stream, once opened; its gets in the order started, and what they hold.
    struct InFlight {
        GetStream::Ticket ticket = 0;
        ChunkRecord record;
        std::uint64_t limit = 0;  // its served bytes at most
    };
    std::unique_ptr<GetStream> m_stream;
    bool m_streamAsked = false;
    bool m_streamStopped = false;
    bool m_planningEnded = false;
    void CountFromNow();  // the folder kept nothing: no more ahead of their turn
    std::deque<InFlight> m_inFlight;
    DigestSet m_flying;
    std::uint64_t m_flyingLimits = 0;  // served bytes the gets in flight may hold
    std::uint64_t m_flyingRoom = 0;    // folder room set aside for them
    std::size_t m_nextStreamed = 0;    // of m_wanted: the first not looked at by the stream
    // Chunks of the stream on a worker: decoded, checked and written there, kept here once
    // drained. Their served bytes and folder room stay counted as in flight until then.
    struct Decoded {
        InFlight got;
        std::uint64_t served = 0;
        bool good = false;     // its bytes are the chunk its name says
        bool written = false;  // and in the folder under its name
    };
    void Decode(InFlight got, std::string member);
    void Drain();
    void WaitDecoded(const Sha256Digest& digest);
    DigestSet m_decoding;
    DigestSet m_checked;  // kept by this run after their check: not hashed again when read
    std::mutex m_decodedMutex;
    std::condition_variable m_decodedChanged;
    std::vector<Decoded> m_decoded;  // guarded by m_decodedMutex
    std::size_t m_nextDecoder = 0;
    // Last, so that their work is over before anything it touches goes.
    std::vector<std::unique_ptr<SerialWork>> m_decoders;
    // Served sizes of the chunks the stream kept, counted as fetched when taken.
    std::unordered_map<Sha256Digest, std::uint64_t, DigestHash> m_streamedBytes;
};

}  // namespace orvane::update
