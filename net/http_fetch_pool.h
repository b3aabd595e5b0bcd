#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "net/fetch_pool.h"
#include "net/socket_io.h"

namespace orvane::net {

// Several HTTP gets at once, each on its own connection with exactly the request bytes of
// HttpClient, on one io_context that runs on the calling thread. A get is tried up to
// `attempts` times until one succeeds, as the update run's single gets are. Every wait of a
// get (the connect, each header line, the gap between body blocks) is bounded by the
// time-out. Nothing runs unless the caller polls or waits; waits keep the window alive.
class HttpFetchPool final : public FetchPool {
public:
    HttpFetchPool(int timeOutMs, int attempts);
    ~HttpFetchPool() override;
    HttpFetchPool(const HttpFetchPool&) = delete;
    HttpFetchPool& operator=(const HttpFetchPool&) = delete;

    // Starts fetching `url` ("http://host[:port]/path") into `sink`, which must outlive the
    // fetch (until it is done or cancelled). `sizeLimit`, unless kNoSizeLimit, is the size
    // expected of the file: it replaces the body limit, since the body streams to the sink and
    // is never held, and a reply announcing more, or a body running past it, fails the attempt
    // with HttpError::BodyOverSize (the bytes that arrived stay counted).
    Id Start(std::string url, FetchSink& sink, std::uint64_t sizeLimit = kNoSizeLimit) override;

    // The largest body a fetch without a size limit accepts, as HttpClient::SetMaxBody: a
    // reply that announces more fails before its body is read, one without Content-Length as
    // soon as its body passes this; a body that runs kHttpBodyMargin past its Content-Length
    // fails too.
    void SetMaxBody(std::uint64_t bytes) override { m_maxBody = bytes; }

    // The slowest reply an attempt keeps up, as HttpClient::SetMinRate. Time in which the pool
    // was not run at all (its caller was busy applying a file) does not count against it.
    void SetMinRate(const RateFloor& floor) override { m_rate = floor; }

    const FetchResult& Result(Id id) const override;
    // Fetches started and not yet done.
    std::size_t Running() const override;

    // Runs whatever is ready for up to `slice`, without pumping the window.
    void Poll(std::chrono::milliseconds slice) override;
    // Runs whatever is ready until `id` is done or `slice` has passed, without pumping the
    // window; returns at once when `id` is done, after running what else is ready.
    void PollFor(Id id, std::chrono::milliseconds slice) override;
    // Runs every fetch until `id` is done, pumping the window between slices.
    void Wait(Id id) override;
    // Stops a fetch at once: its connection is closed, its sink is not called again, and it
    // is done with operation_aborted.
    void Cancel(Id id) override;
    void CancelAll() override;

private:
    struct Fetch;
    void BeginAttempt(const std::shared_ptr<Fetch>& fetch);
    void Connected(const std::shared_ptr<Fetch>& fetch);
    void ReadMore(const std::shared_ptr<Fetch>& fetch);
    void Received(const std::shared_ptr<Fetch>& fetch, std::string_view data);
    void Finished(Fetch& fetch);
    void EndAttempt(const std::shared_ptr<Fetch>& fetch, std::error_code error);
    void ArmTimer(const std::shared_ptr<Fetch>& fetch);
    void ArmWake(const std::shared_ptr<Fetch>& fetch);
    void Resume();

    asio::io_context m_context{1};
    int m_timeOutMs;
    int m_attempts;
    std::uint64_t m_maxBody;
    RateFloor m_rate;
    std::chrono::steady_clock::time_point m_lastRun = std::chrono::steady_clock::now();
    std::vector<std::shared_ptr<Fetch>> m_fetches;
};

}  // namespace orvane::net
