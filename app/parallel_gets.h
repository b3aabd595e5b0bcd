#pragma once

// Several HTTP gets at once for the chunks of a rebuild, on a fetch pool of their own: the
// transfer's ParallelGet over the server in use.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/fetch_pool.h"
#include "update/chunk_stream.h"

namespace orvane::app {

// The chunk stream's kept connections over HTTP: a chunk is small, so a connection spends most
// of each get waiting a round trip, and more of them at once hide it (a game's 381 chunks over
// a 50 ms link: 1.65 s over 32 connections, about 1.1 s over 64, no better over 128, which
// costs more memory). This many a get at once of the setting, and never more than the most.
inline constexpr std::size_t kStreamConnectionsPerGet = 2;
inline constexpr std::size_t kMostStreamConnections = 128;
std::size_t StreamConnections(std::size_t parallel);

struct ParallelGetSettings {
    std::string baseUrl;            // HttpBaseUrl, "http://host/"
    std::size_t parallel = 8;       // gets at once
    int timeOutMs = 0;              // the bound of every single wait of a get
    int attempts = 3;               // tries per name
    std::function<bool()> stopped;  // the run is over: give up at once
    // Each get that ended whole or not, with its body bytes (for the overall progress).
    std::function<void(std::uint64_t bytes)> arrived;
    // Makes the pool the gets run on; without it, an HTTP pool of the time-out and attempts
    // above.
    std::function<std::unique_ptr<net::FetchPool>()> makePool;
};

class ParallelGets final : public update::StreamingGet {
public:
    explicit ParallelGets(ParallelGetSettings settings) : m_settings(std::move(settings)) {}

    std::vector<std::optional<std::string>> GetAll(const std::vector<std::string>& names,
                                                   std::uint64_t maxBody) override;
    // On a pool of its own, made as GetAll's is, that lives as long as the stream.
    std::unique_ptr<update::GetStream> OpenStream() override;

private:
    ParallelGetSettings m_settings;
};

// The run's fetches that go on while another one is waited for: the chunk stream and the
// fetch-ahead each run what the other has ready during their own waits, so neither stands
// still while the run waits for the other. Everything runs on the window's thread.
class SideFetch {
public:
    // `poll` runs what is ready without waiting; it is called by the other side's waits for
    // as long as this object lives.
    explicit SideFetch(std::function<void()> poll);
    ~SideFetch();
    SideFetch(const SideFetch&) = delete;
    SideFetch& operator=(const SideFetch&) = delete;

    // Runs every other side fetch's poll once (none while one of them runs).
    void PollOthers() const;

private:
    std::function<void()> m_poll;
};

}  // namespace orvane::app
