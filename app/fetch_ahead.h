#pragma once

// The update run's fetch-ahead over HTTP: while the run applies one entry, the files of the
// next entries are already being fetched, each on its own connection with the single get's
// request bytes, into a temporary file beside its target. A fetch holds its connection only
// while its bytes arrive; files fetched and waiting for their turn are bounded by the disk
// their temporaries take. The run still applies the entries one after the other, in order; a
// file whose turn never comes is dropped with its temporary.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/parallel_gets.h"
#include "net/fetch_pool.h"
#include "update/fetched_file.h"

namespace orvane::app {

// Whether a failed fetch says the server had too many connections at once (503, 429, a
// refused connection, a reset, or a close before any status line): fewer at once may
// succeed where this one failed.
bool ServerWasBusy(const net::FetchResult& result);

// The most files fetched ahead of the current entry at once, whatever their sizes: each holds
// an open temporary file and a decoder until its turn.
inline constexpr std::size_t kMostFilesAhead = 256;

// Removes the temporaries ("<name>.orvane-fetch<n>") a killed run left beside the targets of
// `todo` and in `appDir`.
void RemoveStaleFetches(const std::vector<std::string>& todo, const std::string& appDir);

struct FetchAheadSettings {
    std::string baseUrl;       // put before each remote name: HttpBaseUrl, "http://host/"
    std::string appDir;        // AppDir, ending with its separator
    std::size_t parallel = 8;  // fetches running at once, the current entry's included
    // The most the files fetched ahead of the current entry may take on disk together, running
    // or waiting for their turn. A fetch begins only while they take less, so one file larger
    // than the budget may still wait beyond the current entry.
    std::uint64_t aheadBytes = std::uint64_t{256} << 20;
    int timeOutMs = 0;              // the bound of every single wait of a fetch
    int attempts = 3;               // gets per file, as the single get tries
    std::uint64_t maxBody = 0;      // the largest body a get takes ([LIMITS] MAXFILEMB)
    std::uint64_t decodeLimit = 0;  // without an installed size, the most a file may decode to
    net::RateFloor minRate;         // the slowest fetch kept up ([LIMITS] MINRATE, RATETIME)
    // When set, the entries it is true for are not fetched: the run keeps their installed
    // files (a repair's files that already match).
    std::function<bool(std::string_view entry)> keeps;
    // Makes the pool the files are fetched by; without it, an HTTP pool of the time-out and
    // attempts above.
    std::function<std::unique_ptr<net::FetchPool>()> makePool;
    // When set ("host:port"), a file that cannot be fetched at all (not one past its size)
    // ends the run with a net::ServerError naming this server, as a failed single download
    // over FTP does, so the face says its cause in the player's language.
    std::string failingServer;
};

// Byte counts of the whole run so far, for the overall progress.
struct FetchAheadTotals {
    std::uint64_t bytesReceived = 0;  // body bytes of every fetch so far (of its last attempt)
};

// A fetch's body goes into an entry's sink.
struct ToEntrySink : net::FetchSink {
    update::EntryFileSink* sink = nullptr;
    void Restart() override { sink->Restart(); }
    void Body(std::string_view bytes) override { sink->Body(bytes); }
    // What the sink picked up of an earlier fetch, for the pool to skip.
    std::uint64_t HeldBytes() const override { return sink->HeldBytes(); }
};

class FetchAhead : public update::FetchedFiles {
public:
    // `todo`: the run's to-do entries, in order. `stopped` tells when the run must end (the
    // lists are gone): a wait gives up as soon as it is true.
    FetchAhead(std::vector<std::string> todo, FetchAheadSettings settings,
               std::function<bool()> stopped);
    // Stops every fetch and removes every temporary file.
    ~FetchAhead() override;
    FetchAhead(const FetchAhead&) = delete;
    FetchAhead& operator=(const FetchAhead&) = delete;

    // The run is at entry `index`: the fetches of earlier entries are dropped, and those of
    // `index` and the entries after it are started, up to `parallel` at once.
    void Advance(std::size_t index);

    update::FetchedFile* Take(std::string_view remoteName) override;

    // Called while the run waits for the current entry's file, whenever bytes arrived for it
    // or for any other fetch: its bytes received and the size its reply announced (0 until
    // known).
    void SetProgress(std::function<void(std::uint64_t received, std::uint64_t total)> progress) {
        m_progress = std::move(progress);
    }
    // Called once a wait ends, with whether the get succeeded.
    void SetFinished(std::function<void(bool succeeded)> finished) {
        m_finished = std::move(finished);
    }

    // Body bytes received over all fetches so far, and the current speed's sample source.
    std::uint64_t BytesReceived() const;

    // Stops every fetch at once and removes their temporary files; nothing is fetched after.
    void StopAll();

    // Connections allowed at once now: `parallel` until a busy server lowers it (never below 1).
    std::size_t ConnectionLimit() const { return m_limit; }

    // Of the entries after the current one: fetches started (running, or done and waiting for
    // their turn), those done, and the disk they are counted for.
    struct Ahead {
        std::size_t started = 0;
        std::size_t done = 0;
        std::uint64_t bytes = 0;
    };
    Ahead Beyond() const;

private:
    struct Slot {
        std::size_t index = 0;
        ToEntrySink toSink;
        std::string remoteName;
        std::string url;
        std::uint64_t size = 0;       // the entry's SIZE: no attempt reads past it
        std::uint64_t diskBytes = 0;  // what its temporary is expected to come to
        std::unique_ptr<update::EntryFileSink> sink;
        bool started = false;
        bool pending = false;          // refused by a busy server, waiting to be tried again
        bool settled = false;          // fetched whole and finished while waiting for its turn
        std::size_t limitAtStart = 0;  // the connection limit when its fetch began
        net::FetchPool::Id id = 0;
        update::FetchedFile file;
    };
    void Start(Slot& slot);
    void Launch(Slot& slot);
    bool ResumedFileChecks(Slot& slot);  // resume
    std::size_t Running() const;
    void BackOff();
    void Fill();

    std::vector<std::string> m_todo;
    FetchAheadSettings m_settings;
    std::function<bool()> m_stopped;
    std::function<void(std::uint64_t, std::uint64_t)> m_progress;
    std::function<void(bool)> m_finished;
    std::unique_ptr<net::FetchPool> m_poolOwned;
    net::FetchPool& m_pool;
    std::vector<std::unique_ptr<Slot>> m_slots;  // the current entry's first, in order
    std::size_t m_limit = 1;                     // connections allowed at once now
    std::size_t m_current = 0;                   // the entry being applied
    std::size_t m_next = 0;                      // the first entry not yet looked at
    std::uint64_t m_bytesDone = 0;               // of fetches already dropped
    bool m_stoppedAll = false;
    // The chunk stream's waits run the files fetched ahead too, and this one's waits the stream.
    SideFetch m_side{[this] { m_pool.PollReady(std::chrono::milliseconds(1)); }};
};

}  // namespace orvane::app
