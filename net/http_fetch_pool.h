#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "net/fetch_pool.h"
#include "net/socket_io.h"

namespace orvane::net {

// How many connections a persistent pool keeps to one server at most (chosen by measurement
// over a link of 50 ms round trip; see docs/behaviour.md).
inline constexpr std::size_t kPersistentConnections = 32;
// How often a server may break keep-alive (close a reused connection before replying, answer
// HTTP/1.0 or "Connection: close", send more than announced) before a persistent pool opens
// one connection per request for the rest of its life.
inline constexpr int kKeepAliveStrikes = 3;

// Several HTTP gets at once on one io_context that runs on the calling thread. By default each
// get has its own connection with exactly the request bytes of HttpClient; in persistent mode
// the gets to one server share a few HTTP/1.1 connections, one request after the other on each,
// and the others wait for a free one. A get is tried up to `attempts` times until one succeeds,
// as the update run's single gets are. Every wait of a get (the connect, each header line, the
// gap between body blocks) is bounded by the time-out. A get whose sink holds the start of
// its file asks for the rest (Range) and continues it when the server sends just that.
// Nothing runs unless the caller polls or waits; waits keep the window alive.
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
    // with HttpError::BodyOverSize (the bytes that arrived stay counted). With a size, an
    // attempt whose sink holds N bytes (0 < N < size) asks for the file from byte N on; a
    // reply continuing there counts the held bytes in its result (byteTotal is the file's
    // size, bytesReceived includes the N).
    Id Start(std::string url, FetchSink& sink, std::uint64_t sizeLimit = kNoSizeLimit) override;

    // Persistent mode: HTTP/1.1 connections kept open for further gets, at most
    // `connectionsPerServer` to one server. Set before the first Start.
    void SetPersistent(bool on, std::size_t connectionsPerServer = kPersistentConnections);
    // True while gets share connections (persistent mode that has not fallen back).
    bool Persistent() const { return m_persistent && !m_fallenBack; }
    // Connections opened so far.
    std::size_t ConnectionsOpened() const { return m_opened; }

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
    void PollReady(std::chrono::milliseconds budget) override;
    // Runs every fetch until `id` is done, pumping the window between slices.
    void Wait(Id id) override;
    // Stops a fetch at once: its connection is closed, its sink is not called again, and it
    // is done with operation_aborted.
    void Cancel(Id id) override;
    void CancelAll() override;

private:
    struct Fetch;
    struct Connection;
    using FetchPtr = std::shared_ptr<Fetch>;
    using ConnectionPtr = std::shared_ptr<Connection>;

    void BeginAttempt(const FetchPtr& fetch, bool counted);
    void Dispatch(const FetchPtr& fetch);
    void Open(const FetchPtr& fetch, bool persistent);
    void Send(const ConnectionPtr& connection, const FetchPtr& fetch);
    void ReadMore(const ConnectionPtr& connection);
    void Received(const ConnectionPtr& connection, std::string_view data);
    bool HeadComplete(const ConnectionPtr& connection);
    void Deliver(const ConnectionPtr& connection, std::string_view data);
    void ReplyDone(const ConnectionPtr& connection, bool reusable);
    void ConnectionFailed(const ConnectionPtr& connection, std::error_code error);
    void Close(const ConnectionPtr& connection);
    void ServeWaiting(const std::string& server);
    void TakeOverConnecting(const ConnectionPtr& idle);
    void Strike();
    void FallBack();
    void EndAttempt(const FetchPtr& fetch, std::error_code error);
    void Finished(Fetch& fetch);
    // A request went out on a connection that already carried one, and no byte of its reply
    // has come yet.
    static bool Reused(const Connection& connection);
    void ArmTimer(const ConnectionPtr& connection);
    void ArmWake(const ConnectionPtr& connection);
    std::size_t OpenTo(const std::string& server) const;
    void Resume();

    asio::io_context m_context{1};
    int m_timeOutMs;
    int m_attempts;
    std::uint64_t m_maxBody;
    RateFloor m_rate;
    bool m_persistent = false;
    bool m_fallenBack = false;
    std::size_t m_perServer = kPersistentConnections;
    int m_strikes = 0;
    std::size_t m_opened = 0;
    std::chrono::steady_clock::time_point m_lastRun = std::chrono::steady_clock::now();
    std::vector<std::shared_ptr<Fetch>> m_fetches;
    std::vector<ConnectionPtr> m_connections;
    std::deque<FetchPtr> m_waiting;  // for a free connection to their server, in start order
};

}  // namespace orvane::net
