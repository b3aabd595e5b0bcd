#include "net/http_fetch_pool.h"

#include <algorithm>
#include <utility>

#include "net/http_client.h"
#include "net/http_error.h"
#include "net/http_protocol.h"
#include "platform/pump.h"

namespace orvane::net {
namespace {

// Each connection reads in blocks of this size: with several fetches at once, memory stays at
// a few hundred KiB in all.
constexpr std::size_t kFetchBlock = 64 * 1024;
// The longest a request on a reused connection waits for its reply's first byte before it is
// asked again on a new connection.
constexpr int kReusedReplyWaitMs = 5000;
// Reply codes up to this one are a success, as for the single gets.
constexpr int kLastSuccessCode = 298;
constexpr int kPartialContent = 206;
constexpr int kRangeNotSatisfiable = 416;
constexpr int kNoContent = 204;
constexpr int kNotModified = 304;

using Clock = std::chrono::steady_clock;

}  // namespace

struct HttpFetchPool::Fetch {
    explicit Fetch(FetchSink& s) : sink(&s) {}

    HttpUrl parts;
    std::string server;   // "host:port": the connections it may share
    std::string request;  // of the current attempt
    FetchSink* sink;
    FetchResult result;
    HttpReplyHeadParser parser;
    std::string head;          // header bytes not consumed yet
    ConnectionPtr connection;  // the one serving the current attempt, if any
    std::uint64_t sizeLimit = kNoSizeLimit;
    std::uint64_t bound = 0;                    // the most the body of this attempt may carry
    HttpError over = HttpError::BodyOverLimit;  // the failure past it
    RateFloor rate;
    bool inBody = false;
    bool replyStarted = false;    // a byte of the reply arrived
    bool deliver = true;          // body bytes go to the sink (not those of a refusal)
    bool byLength = false;        // the body ends at its Content-Length, not at the close
    std::uint64_t bodyLeft = 0;   // of a body read by its length
    std::uint64_t rangeFrom = 0;  // the byte the current attempt asked to start at
    bool noRange = false;         // the server answered a Range wrongly: ask for whole files
    int counted = 0;              // attempts that count against the pool's number
    bool waiting = false;         // in the queue for a connection
    bool cancelled = false;
};

struct HttpFetchPool::Connection {
    explicit Connection(asio::io_context& context)
        : socket(context), timer(context), resolver(context) {}

    std::string server;
    tcp::socket socket;
    asio::steady_timer timer;
    tcp::resolver resolver;
    std::vector<char> block;
    FetchPtr fetch;           // the fetch it serves; none while idle
    bool persistent = false;  // may carry another request after this one
    bool open = false;        // connected
    bool closed = false;
    int served = 0;  // replies read to their end on it
    // Why the timer closed the connection (a time-out, too slow), read by the handler of the
    // operation that the close completes.
    std::error_code stopped;
    Clock::time_point waitEnd = Clock::time_point::max();  // of the single wait that runs
    unsigned timerGeneration = 0;
};

// At least one attempt is made: an `attempts` of 0 or -2 becomes 1.
HttpFetchPool::HttpFetchPool(int timeOutMs, int attempts)
    : m_timeOutMs(timeOutMs), m_attempts(std::max(1, attempts)), m_maxBody(kDefaultMaxHttpBody) {}

HttpFetchPool::~HttpFetchPool() {
    CancelAll();
    while (!m_connections.empty())
        Close(m_connections.back());
}

void HttpFetchPool::SetPersistent(bool on, std::size_t connectionsPerServer) {
    m_persistent = on;
    m_perServer = std::max<std::size_t>(1, connectionsPerServer);
}

HttpFetchPool::Id HttpFetchPool::Start(std::string url, FetchSink& sink, std::uint64_t sizeLimit) {
    auto fetch = std::make_shared<Fetch>(sink);
    fetch->sizeLimit = sizeLimit;
    fetch->rate = m_rate;
    const Id id = m_fetches.size();
    m_fetches.push_back(fetch);
    if (const std::error_code error = SplitHttpUrl(url, fetch->parts)) {
        fetch->result.error = error;
        fetch->result.done = true;
        return id;
    }
    fetch->server = fetch->parts.host + ":" + std::to_string(fetch->parts.port);
    BeginAttempt(fetch, true);
    return id;
}

// The reference stays valid while the pool lives, even when later starts grow the vector, because
// each Fetch is allocated on its own. An unknown id raises std::out_of_range.
const FetchResult& HttpFetchPool::Result(Id id) const {
    return m_fetches.at(id)->result;
}

std::size_t HttpFetchPool::Running() const {
    return static_cast<std::size_t>(std::count_if(m_fetches.begin(), m_fetches.end(),
                                                  [](const auto& f) { return !f->result.done; }));
}

void HttpFetchPool::Resume() {
    // A pause longer than a few slices is the caller's work, not the server's slowness.
    const auto now = Clock::now();
    const auto pause = now - m_lastRun;
    if (pause > std::chrono::milliseconds(4 * platform::kPumpIntervalMs)) {
        for (const auto& fetch : m_fetches) {
            if (!fetch->result.done)
                fetch->rate.Pause(pause);
        }
    }
}

void HttpFetchPool::Poll(std::chrono::milliseconds slice) {
    Resume();
    if (m_context.stopped())
        m_context.restart();
    m_context.run_for(slice);
    m_lastRun = Clock::now();
}

void HttpFetchPool::PollFor(Id id, std::chrono::milliseconds slice) {
    Resume();
    struct Ran {
        HttpFetchPool& pool;
        ~Ran() { pool.m_lastRun = Clock::now(); }
    } ran{*this};
    const auto end = Clock::now() + slice;
    while (!m_fetches.at(id)->result.done) {
        if (m_context.stopped())
            m_context.restart();
        if (m_context.run_one_until(end) == 0 && Clock::now() >= end)
            return;
        if (m_context.stopped() && !m_fetches.at(id)->result.done)
            return;  // nothing left to run: the fetch cannot end by waiting
    }
    // Whatever else is ready runs too, without waiting, within the slice: on a fast link reads
    // complete as soon as they are asked, and running until nothing is ready would keep the
    // window waiting.
    if (m_context.stopped())
        m_context.restart();
    while (Clock::now() < end && m_context.poll_one() > 0) {
    }
}

void HttpFetchPool::PollReady(std::chrono::milliseconds budget) {
    Resume();
    const auto end = Clock::now() + budget;
    if (m_context.stopped())
        m_context.restart();
    while (m_context.poll_one() > 0 && Clock::now() < end) {
    }
    m_lastRun = Clock::now();
}

void HttpFetchPool::Wait(Id id) {
    const auto slice = std::chrono::milliseconds(platform::kPumpIntervalMs);
    while (!m_fetches.at(id)->result.done) {
        Poll(slice);
        platform::Pump();
    }
}

void HttpFetchPool::Cancel(Id id) {
    const FetchPtr fetch = m_fetches.at(id);
    if (fetch->result.done)
        return;
    fetch->cancelled = true;
    if (fetch->waiting) {
        m_waiting.erase(std::find(m_waiting.begin(), m_waiting.end(), fetch));
        fetch->waiting = false;
    }
    // A reply cut off in its middle leaves the connection unusable.
    if (const ConnectionPtr connection = fetch->connection)
        Close(connection);
    fetch->result.error = asio::error::operation_aborted;
    Finished(*fetch);
}

void HttpFetchPool::CancelAll() {
    // The waiting first, so that no connection a cancel frees is opened for one of them.
    for (Id id = 0; id < m_fetches.size(); ++id) {
        if (m_fetches[id]->waiting)
            Cancel(id);
    }
    for (Id id = 0; id < m_fetches.size(); ++id)
        Cancel(id);
}

std::size_t HttpFetchPool::OpenTo(const std::string& server) const {
    return static_cast<std::size_t>(
        std::count_if(m_connections.begin(), m_connections.end(),
                      [&](const auto& c) { return c->persistent && c->server == server; }));
}

bool HttpFetchPool::Reused(const Connection& connection) {
    return connection.served > 0 && connection.fetch && !connection.fetch->replyStarted;
}

void HttpFetchPool::ArmTimer(const ConnectionPtr& connection) {
    int waitMs = m_timeOutMs;
    // A kept connection whose server stays silent after a request (a middlebox that carries
    // one request a connection, a server that forgot it) is given up soon and the request
    // asked again on a new connection: an answer on a kept connection takes a round trip.
    if (Reused(*connection) && (waitMs <= 0 || waitMs > kReusedReplyWaitMs)) {
        waitMs = kReusedReplyWaitMs;
    }
    connection->waitEnd =
        waitMs > 0 ? Clock::now() + std::chrono::milliseconds(waitMs) : Clock::time_point::max();
    ArmWake(connection);
}

void HttpFetchPool::ArmWake(const ConnectionPtr& connection) {
    // The timer wakes at the end of the wait or of the rate's window, whichever comes first.
    const FetchPtr& fetch = connection->fetch;
    const Clock::time_point wake =
        fetch ? std::min(connection->waitEnd, fetch->rate.WindowEnd()) : Clock::time_point::max();
    const unsigned generation = ++connection->timerGeneration;
    if (wake == Clock::time_point::max()) {
        connection->timer.cancel();
        return;
    }
    connection->timer.expires_at(wake);
    connection->timer.async_wait([this, connection, generation](const asio::error_code& error) {
        if (error || connection->closed || connection->timerGeneration != generation ||
            !connection->fetch)
            return;
        const Clock::time_point now = Clock::now();
        if (!connection->fetch->rate.Check(now)) {
            connection->stopped = make_error_code(NetError::TooSlow);
        } else if (now >= connection->waitEnd) {
            connection->stopped = make_error_code(NetError::TimedOut);
        } else {
            ArmWake(connection);
            return;
        }
        // Closing the socket completes its operation with an error, which its handler reads
        // as the reason above.
        asio::error_code ignored;
        connection->resolver.cancel();
        connection->socket.close(ignored);
    });
}

void HttpFetchPool::BeginAttempt(const FetchPtr& fetch, bool counted) {
    ++fetch->result.attempts;
    if (counted)
        ++fetch->counted;
    fetch->result.byteTotal = 0;
    fetch->result.bytesReceived = 0;
    fetch->result.error = {};
    fetch->parser.Reset();
    fetch->head.clear();
    fetch->inBody = false;
    fetch->replyStarted = false;
    fetch->deliver = true;
    fetch->byLength = false;
    fetch->bodyLeft = 0;
    // The sink is asked afresh each attempt: what an attempt cut off brought stays wanted.
    // Only a file of known size is continued, since the reply must say it is that file's rest.
    fetch->rangeFrom = 0;
    if (!fetch->noRange && fetch->sizeLimit != kNoSizeLimit) {
        const std::uint64_t held = fetch->sink->HeldBytes();
        if (held > 0 && held < fetch->sizeLimit)
            fetch->rangeFrom = held;
    }
    if (fetch->rangeFrom == 0)
        fetch->sink->Restart();
    Dispatch(fetch);
}

void HttpFetchPool::Dispatch(const FetchPtr& fetch) {
    if (!Persistent()) {
        Open(fetch, false);
        return;
    }
    for (const ConnectionPtr& connection : m_connections) {
        if (connection->persistent && connection->open && !connection->fetch &&
            connection->server == fetch->server) {
            Send(connection, fetch);
            return;
        }
    }
    if (OpenTo(fetch->server) < m_perServer) {
        Open(fetch, true);
        return;
    }
    fetch->waiting = true;
    m_waiting.push_back(fetch);
}

void HttpFetchPool::Open(const FetchPtr& fetch, bool persistent) {
    auto connection = std::make_shared<Connection>(m_context);
    connection->server = fetch->server;
    connection->persistent = persistent;
    connection->fetch = fetch;
    fetch->connection = connection;
    m_connections.push_back(connection);
    ++m_opened;

    auto connect = [this, connection](std::vector<tcp::endpoint> endpoints) {
        ArmTimer(connection);
        asio::async_connect(
            connection->socket, endpoints,
            [this, connection](const asio::error_code& error, const tcp::endpoint&) {
                if (connection->closed)
                    return;
                if (error) {
                    ConnectionFailed(connection, connection->stopped ? connection->stopped : error);
                    return;
                }
                connection->open = true;
                // One read runs for as long as the connection is open, also while it is idle,
                // so a server that closes an idle connection or sends bytes unasked is seen.
                ReadMore(connection);
                Send(connection, connection->fetch);
            });
    };
    asio::error_code error;
    const asio::ip::address_v4 direct = asio::ip::make_address_v4(fetch->parts.host, error);
    if (!error) {
        connect({tcp::endpoint(direct, fetch->parts.port)});
        return;
    }
    ArmTimer(connection);
    connection->resolver.async_resolve(
        fetch->parts.host, std::to_string(fetch->parts.port), tcp::resolver::numeric_service,
        [this, connection, connect](const asio::error_code& e,
                                    tcp::resolver::results_type results) {
            if (connection->closed)
                return;
            if (e || results.empty()) {
                ConnectionFailed(connection,
                                 connection->stopped
                                     ? connection->stopped
                                     : (e ? e : make_error_code(asio::error::host_not_found)));
                return;
            }
            std::vector<tcp::endpoint> endpoints;
            for (const auto& entry : results)
                endpoints.push_back(entry.endpoint());
            connect(std::move(endpoints));
        });
}

void HttpFetchPool::Send(const ConnectionPtr& connection, const FetchPtr& fetch) {
    connection->fetch = fetch;
    fetch->connection = connection;
    fetch->request = connection->persistent
                         ? BuildPersistentHttpRequest(fetch->parts, fetch->rangeFrom)
                         : BuildHttpRequest(fetch->parts, fetch->rangeFrom);
    fetch->rate = m_rate;  // measured again from this request on
    fetch->rate.Start(Clock::now());
    ArmTimer(connection);
    asio::async_write(connection->socket, asio::buffer(fetch->request),
                      [this, connection, fetch](const asio::error_code& error, std::size_t) {
                          if (connection->closed || connection->fetch != fetch)
                              return;
                          if (error) {
                              ConnectionFailed(connection,
                                               connection->stopped ? connection->stopped : error);
                              return;
                          }
                          // The time-out bounds each header line from its first byte on and
                          // each gap between body blocks: armed here, re-armed per line and
                          // per block.
                          ArmTimer(connection);
                      });
}

void HttpFetchPool::ReadMore(const ConnectionPtr& connection) {
    if (connection->block.empty())
        connection->block.resize(kFetchBlock);
    connection->socket.async_read_some(
        asio::buffer(connection->block),
        [this, connection](const asio::error_code& error, std::size_t count) {
            if (connection->closed)
                return;
            const FetchPtr fetch = connection->fetch;
            if (!fetch) {
                // Idle: the server closed it, or sent bytes nobody asked for (the tail of a
                // reply longer than it announced), which must never be read as a reply.
                if (count > 0)
                    Strike();
                Close(connection);
                return;
            }
            if (connection->stopped) {
                ConnectionFailed(connection, connection->stopped);
                return;
            }
            if (!fetch->rate.Add(count, Clock::now())) {
                ConnectionFailed(connection, make_error_code(NetError::TooSlow));
                return;
            }
            if (count > 0)
                Received(connection, std::string_view(connection->block.data(), count));
            if (connection->closed)
                return;
            if (connection->fetch != fetch) {
                // The reply ended within these bytes; the connection reads on for the next
                // (a request already sent on it fails as on a dropped connection).
                if (!error) {
                    ReadMore(connection);
                } else {
                    ConnectionFailed(connection, error);
                }
                return;
            }
            if (error == asio::error::eof && fetch->inBody) {
                // The body ends where the server closes (one announced longer was cut).
                ReplyDone(connection, false);
                return;
            }
            if (error) {
                ConnectionFailed(connection, error == asio::error::eof
                                                 ? make_error_code(HttpError::HeaderCut)
                                                 : error);
                return;
            }
            ReadMore(connection);
        });
}

void HttpFetchPool::Received(const ConnectionPtr& connection, std::string_view data) {
    const FetchPtr fetch = connection->fetch;
    fetch->replyStarted = true;
    if (!fetch->inBody) {
        fetch->head.append(data);
        std::size_t consumed = 0;
        const auto result = fetch->parser.Parse(fetch->head, consumed);
        fetch->head.erase(0, consumed);
        if (fetch->parser.StatusSeen())
            fetch->result.replyCode = fetch->parser.Code();
        if (result == HttpReplyHeadParser::Result::Bad) {
            ConnectionFailed(connection, fetch->parser.Error());
            return;
        }
        if (result == HttpReplyHeadParser::Result::NeedMore) {
            if (consumed > 0)
                ArmTimer(connection);  // a new header line starts its own wait
            return;
        }
        if (!HeadComplete(connection))
            return;
        const std::string first = std::move(fetch->head);
        fetch->head.clear();
        ArmTimer(connection);
        Deliver(connection, first);
        return;
    }
    ArmTimer(connection);
    Deliver(connection, data);
}

bool HttpFetchPool::HeadComplete(const ConnectionPtr& connection) {
    const FetchPtr fetch = connection->fetch;
    const HttpReplyHeadParser& parser = fetch->parser;
    const int code = parser.Code();
    fetch->inBody = true;
    if (connection->persistent) {
        if (parser.HasTransferEncoding()) {
            // A body in chunks cannot be read as it stands, and a server that chunks one file
            // chunks the next: every further get asks HTTP/1.0, which the server cannot
            // answer in chunks. This attempt is asked again, not counted.
            FallBack();
            Close(connection);
            BeginAttempt(fetch, false);
            return false;
        }
        const bool bodiless = code == kNoContent || code == kNotModified;
        if (parser.Http11() && !parser.ConnectionClose() && code >= 200 &&
            (parser.HasContentLength() || bodiless)) {
            fetch->byLength = true;
            fetch->bodyLeft = bodiless ? 0 : parser.ContentLength();
        } else {
            // HTTP/1.0, "Connection: close", no length: the body ends at the close, as one
            // request per connection reads it, and the connection is not reused.
            connection->persistent = false;
            Strike();
        }
    }
    fetch->result.byteTotal = parser.ContentLength();
    if (fetch->rangeFrom > 0) {
        HttpContentRange range;
        const bool fits =
            code == kPartialContent && ParseContentRange(parser.ContentRange(), range) &&
            range.first == fetch->rangeFrom && range.total == fetch->sizeLimit &&
            range.last + 1 == range.total &&
            (!parser.HasContentLength() || parser.ContentLength() == range.total - range.first);
        if (fits) {
            // The rest of the file: counted from its first byte, as if it had come whole.
            fetch->result.byteTotal = range.total;
            fetch->result.bytesReceived = range.first;
        } else if (code == kPartialContent || code == kRangeNotSatisfiable) {
            // Another part than the one asked for: nothing of it is taken, and the file is
            // asked whole next, without counting this attempt against the server.
            fetch->noRange = true;
            Close(connection);
            fetch->result.error = make_error_code(HttpError::RangeMismatch);
            BeginAttempt(fetch, false);
            return false;
        } else if (code <= kLastSuccessCode) {
            // The server ignored the Range and sends the whole file.
            fetch->sink->Restart();
            fetch->rangeFrom = 0;
        } else {
            // A refusal's body must not land behind the bytes the sink holds.
            fetch->deliver = false;
        }
    }
    // The bounds of HttpClient: past them the attempt fails, as a single get's would.
    fetch->bound = m_maxBody;
    fetch->over = HttpError::BodyOverLimit;
    if (fetch->sizeLimit != kNoSizeLimit) {
        fetch->bound = fetch->sizeLimit;
        fetch->over = HttpError::BodyOverSize;
    }
    if (parser.HasContentLength() || fetch->result.byteTotal > 0) {
        if (fetch->result.byteTotal > fetch->bound) {
            ConnectionFailed(connection, make_error_code(fetch->over));
            return false;
        }
        if (fetch->result.byteTotal + kHttpBodyMargin < fetch->bound) {
            fetch->bound = fetch->result.byteTotal + kHttpBodyMargin;
            fetch->over = HttpError::BodyOverAnnounced;
        }
    }
    if (fetch->byLength && fetch->bodyLeft == 0) {
        ReplyDone(connection, fetch->head.empty());
        return false;
    }
    return true;
}

void HttpFetchPool::Deliver(const ConnectionPtr& connection, std::string_view data) {
    const FetchPtr fetch = connection->fetch;
    bool ended = false;
    bool beyond = false;
    if (fetch->byLength) {
        if (data.size() >= fetch->bodyLeft) {
            // Bytes past the announced length are no reply to anything: the connection that
            // carried them is not trusted with another request.
            beyond = data.size() > fetch->bodyLeft;
            data = data.substr(0, static_cast<std::size_t>(fetch->bodyLeft));
            ended = true;
        }
        fetch->bodyLeft -= data.size();
    }
    if (!data.empty()) {
        if (fetch->result.bytesReceived + data.size() > fetch->bound) {
            fetch->result.bytesReceived += data.size();
            ConnectionFailed(connection, make_error_code(fetch->over));
            return;
        }
        fetch->result.bytesReceived += data.size();
        if (fetch->deliver)
            fetch->sink->Body(data);
    }
    if (ended) {
        if (beyond)
            Strike();
        ReplyDone(connection, !beyond);
    }
}

void HttpFetchPool::ReplyDone(const ConnectionPtr& connection, bool reusable) {
    const FetchPtr fetch = connection->fetch;
    connection->fetch.reset();
    fetch->connection.reset();
    ++connection->served;
    connection->timer.cancel();
    if (reusable && connection->persistent && Persistent()) {
        ServeWaiting(connection->server);
        if (!connection->fetch) {
            TakeOverConnecting(connection);
        }
    } else {
        Close(connection);
    }
    EndAttempt(fetch, {});
}

void HttpFetchPool::ConnectionFailed(const ConnectionPtr& connection, std::error_code error) {
    const FetchPtr fetch = connection->fetch;
    // A reused connection the server dropped before it answered (it closed it while idle, or
    // closes after each reply without saying so): the request never reached an answer, so it
    // is asked again on another connection without counting against its attempts.
    const bool stale =
        Reused(*connection) &&
        (!connection->stopped || connection->stopped == make_error_code(NetError::TimedOut));
    Close(connection);
    if (!fetch)
        return;
    if (stale) {
        Strike();
        BeginAttempt(fetch, false);
        return;
    }
    EndAttempt(fetch, error);
}

void HttpFetchPool::Close(const ConnectionPtr& connection) {
    if (connection->closed)
        return;
    connection->closed = true;
    asio::error_code ignored;
    connection->timer.cancel();
    connection->resolver.cancel();
    connection->socket.shutdown(tcp::socket::shutdown_both, ignored);
    connection->socket.close(ignored);
    std::vector<char>().swap(connection->block);
    if (connection->fetch) {
        connection->fetch->connection.reset();
        connection->fetch.reset();
    }
    m_connections.erase(std::find(m_connections.begin(), m_connections.end(), connection));
    ServeWaiting(connection->server);
}

void HttpFetchPool::TakeOverConnecting(const ConnectionPtr& idle) {
    // A connection still not open when another has already carried a whole reply has lost its
    // handshake (a dropped SYN is sent again only after a second): its get goes on the one
    // that is free, and the late connection is given up.
    for (const ConnectionPtr& connection : m_connections) {
        if (connection->persistent && !connection->open && connection->fetch &&
            connection->server == idle->server) {
            const FetchPtr fetch = connection->fetch;
            connection->fetch.reset();
            fetch->connection.reset();
            Close(connection);
            if (!idle->fetch) {
                Send(idle, fetch);
            } else {
                Dispatch(fetch);
            }
            return;
        }
    }
}

void HttpFetchPool::ServeWaiting(const std::string& server) {
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        const FetchPtr fetch = *it;
        if (fetch->server != server) {
            ++it;
            continue;
        }
        ConnectionPtr idle;
        for (const ConnectionPtr& connection : m_connections) {
            if (connection->persistent && connection->open && !connection->fetch &&
                connection->server == server) {
                idle = connection;
                break;
            }
        }
        if (!idle && Persistent() && OpenTo(server) >= m_perServer)
            return;
        it = m_waiting.erase(it);
        fetch->waiting = false;
        if (idle) {
            Send(idle, fetch);
        } else {
            Open(fetch, Persistent());
        }
    }
}

void HttpFetchPool::Strike() {
    if (m_fallenBack || ++m_strikes < kKeepAliveStrikes)
        return;
    FallBack();
}

void HttpFetchPool::FallBack() {
    if (m_fallenBack)
        return;
    m_fallenBack = true;
    // Idle connections go; the fetches waiting for one each get their own.
    std::vector<ConnectionPtr> idle;
    for (const ConnectionPtr& connection : m_connections) {
        if (!connection->fetch)
            idle.push_back(connection);
    }
    for (const ConnectionPtr& connection : idle)
        Close(connection);
    std::deque<FetchPtr> waiting;
    waiting.swap(m_waiting);
    for (const FetchPtr& fetch : waiting) {
        fetch->waiting = false;
        Open(fetch, false);
    }
}

void HttpFetchPool::EndAttempt(const FetchPtr& fetch, std::error_code error) {
    if (!error && fetch->result.replyCode == 0) {
        error = make_error_code(HttpError::NotHttpReply);  // no status code: no success
    }
    // A body cut short of its announced size is tried again (and continued, where the sink
    // keeps it); on the last attempt it ends as a short body, which the caller refuses by size.
    const bool last = fetch->counted >= m_attempts;
    const bool cut = fetch->inBody && (fetch->parser.HasContentLength() || fetch->rangeFrom > 0) &&
                     fetch->result.bytesReceived < fetch->result.byteTotal;
    if (!error && cut && !last) {
        error = make_error_code(HttpError::BodyCut);
    }
    fetch->result.error = error;
    if (!error && fetch->result.replyCode <= kLastSuccessCode) {
        fetch->result.succeeded = true;
        Finished(*fetch);
        return;
    }
    if (!last) {
        BeginAttempt(fetch, true);
        return;
    }
    Finished(*fetch);
}

void HttpFetchPool::Finished(Fetch& fetch) {
    // A finished fetch keeps only its result: a run of thousands holds little more.
    fetch.result.done = true;
    std::string().swap(fetch.head);
    std::string().swap(fetch.request);
    fetch.parser = HttpReplyHeadParser();
}

}  // namespace orvane::net
