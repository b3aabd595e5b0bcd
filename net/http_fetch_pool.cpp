#include "net/http_fetch_pool.h"

#include <algorithm>
#include <utility>

#include "net/http_client.h"
#include "net/http_error.h"
#include "net/http_protocol.h"
#include "platform/pump.h"

namespace orvane::net {
namespace {

// Each fetch reads in blocks of this size: with several fetches at once, memory stays at a
// few hundred KiB in all.
constexpr std::size_t kFetchBlock = 64 * 1024;
// Reply codes up to this one are a success, as for the single gets.
constexpr int kLastSuccessCode = 298;

using Clock = std::chrono::steady_clock;

}  // namespace

struct HttpFetchPool::Fetch {
    Fetch(asio::io_context& context, FetchSink& s)
        : socket(context), timer(context), resolver(context), sink(&s) {}

    HttpUrl parts;
    std::string request;
    tcp::socket socket;
    asio::steady_timer timer;
    tcp::resolver resolver;
    FetchSink* sink;
    FetchResult result;
    HttpReplyHeadParser parser;
    std::string head;  // header bytes not consumed yet
    // The read block, while the fetch runs; a read in flight holds it too, so it is freed
    // once both let go (a finished fetch keeps only its result).
    std::shared_ptr<std::vector<char>> block;
    std::uint64_t sizeLimit = kNoSizeLimit;
    std::uint64_t bound = 0;                    // the most the body of this attempt may carry
    HttpError over = HttpError::BodyOverLimit;  // the failure past it
    RateFloor rate;
    Clock::time_point waitEnd = Clock::time_point::max();  // of the single wait that runs
    bool inBody = false;
    // Why the timer closed the connection (a time-out, too slow), read by the handler of the
    // operation that the close completes.
    std::error_code stopped;
    bool cancelled = false;
    unsigned generation = 0;  // the attempt a handler belongs to; older ones are ignored
};

HttpFetchPool::HttpFetchPool(int timeOutMs, int attempts)
    : m_timeOutMs(timeOutMs), m_attempts(std::max(1, attempts)), m_maxBody(kDefaultMaxHttpBody) {}

HttpFetchPool::~HttpFetchPool() {
    CancelAll();
}

HttpFetchPool::Id HttpFetchPool::Start(std::string url, FetchSink& sink, std::uint64_t sizeLimit) {
    auto fetch = std::make_shared<Fetch>(m_context, sink);
    fetch->sizeLimit = sizeLimit;
    fetch->rate = m_rate;
    const Id id = m_fetches.size();
    m_fetches.push_back(fetch);
    if (const std::error_code error = SplitHttpUrl(url, fetch->parts)) {
        fetch->result.error = error;
        fetch->result.done = true;
        return id;
    }
    fetch->request = BuildHttpRequest(fetch->parts);
    BeginAttempt(fetch);
    return id;
}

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
    // Whatever else is ready runs too, without waiting.
    if (m_context.stopped())
        m_context.restart();
    m_context.poll();
}

void HttpFetchPool::Wait(Id id) {
    const auto slice = std::chrono::milliseconds(platform::kPumpIntervalMs);
    while (!m_fetches.at(id)->result.done) {
        Poll(slice);
        platform::Pump();
    }
}

void HttpFetchPool::Cancel(Id id) {
    const std::shared_ptr<Fetch>& fetch = m_fetches.at(id);
    if (fetch->result.done)
        return;
    fetch->cancelled = true;
    ++fetch->generation;
    asio::error_code ignored;
    fetch->timer.cancel();
    fetch->resolver.cancel();
    fetch->socket.close(ignored);
    fetch->result.error = asio::error::operation_aborted;
    Finished(*fetch);
}

void HttpFetchPool::CancelAll() {
    for (Id id = 0; id < m_fetches.size(); ++id)
        Cancel(id);
}

void HttpFetchPool::ArmTimer(const std::shared_ptr<Fetch>& fetch) {
    fetch->waitEnd = m_timeOutMs > 0 ? Clock::now() + std::chrono::milliseconds(m_timeOutMs)
                                     : Clock::time_point::max();
    ArmWake(fetch);
}

void HttpFetchPool::ArmWake(const std::shared_ptr<Fetch>& fetch) {
    // The timer wakes at the end of the wait or of the rate's window, whichever comes first.
    const Clock::time_point wake = std::min(fetch->waitEnd, fetch->rate.WindowEnd());
    if (wake == Clock::time_point::max()) {
        fetch->timer.cancel();
        return;
    }
    fetch->timer.expires_at(wake);
    const unsigned generation = fetch->generation;
    fetch->timer.async_wait([this, fetch, generation](const asio::error_code& error) {
        if (error || fetch->generation != generation || fetch->result.done)
            return;
        const Clock::time_point now = Clock::now();
        if (!fetch->rate.Check(now)) {
            fetch->stopped = make_error_code(NetError::TooSlow);
        } else if (now >= fetch->waitEnd) {
            fetch->stopped = make_error_code(NetError::TimedOut);
        } else {
            ArmWake(fetch);
            return;
        }
        // Closing the connection completes its operation with an error, which its handler
        // reads as the reason above.
        asio::error_code ignored;
        fetch->resolver.cancel();
        fetch->socket.close(ignored);
    });
}

void HttpFetchPool::BeginAttempt(const std::shared_ptr<Fetch>& fetch) {
    ++fetch->generation;
    ++fetch->result.attempts;
    fetch->result.byteTotal = 0;
    fetch->result.bytesReceived = 0;
    fetch->result.error = {};
    fetch->parser.Reset();
    fetch->head.clear();
    fetch->inBody = false;
    fetch->stopped = {};
    fetch->rate = m_rate;  // measured again from the new connection on
    asio::error_code ignored;
    fetch->socket.close(ignored);
    fetch->sink->Restart();

    const unsigned generation = fetch->generation;
    auto connect = [this, fetch, generation](std::vector<tcp::endpoint> endpoints) {
        ArmTimer(fetch);
        asio::async_connect(
            fetch->socket, endpoints,
            [this, fetch, generation](const asio::error_code& error, const tcp::endpoint&) {
                if (fetch->generation != generation || fetch->cancelled)
                    return;
                if (error) {
                    EndAttempt(fetch, fetch->stopped ? fetch->stopped : error);
                    return;
                }
                Connected(fetch);
            });
    };
    asio::error_code error;
    const asio::ip::address_v4 direct = asio::ip::make_address_v4(fetch->parts.host, error);
    if (!error) {
        connect({tcp::endpoint(direct, fetch->parts.port)});
        return;
    }
    ArmTimer(fetch);
    fetch->resolver.async_resolve(
        fetch->parts.host, std::to_string(fetch->parts.port), tcp::resolver::numeric_service,
        [this, fetch, generation, connect](const asio::error_code& e,
                                           tcp::resolver::results_type results) {
            if (fetch->generation != generation || fetch->cancelled)
                return;
            if (e || results.empty()) {
                EndAttempt(fetch, fetch->stopped
                                      ? fetch->stopped
                                      : (e ? e : make_error_code(asio::error::host_not_found)));
                return;
            }
            std::vector<tcp::endpoint> endpoints;
            for (const auto& entry : results)
                endpoints.push_back(entry.endpoint());
            connect(std::move(endpoints));
        });
}

void HttpFetchPool::Connected(const std::shared_ptr<Fetch>& fetch) {
    const unsigned generation = fetch->generation;
    fetch->rate.Start(Clock::now());
    ArmTimer(fetch);
    asio::async_write(fetch->socket, asio::buffer(fetch->request),
                      [this, fetch, generation](const asio::error_code& error, std::size_t) {
                          if (fetch->generation != generation || fetch->cancelled)
                              return;
                          if (error) {
                              EndAttempt(fetch, fetch->stopped ? fetch->stopped : error);
                              return;
                          }
                          // The time-out bounds each header line from its first byte on and
                          // each gap between body blocks: armed here, re-armed per line and
                          // per block.
                          ArmTimer(fetch);
                          ReadMore(fetch);
                      });
}

void HttpFetchPool::ReadMore(const std::shared_ptr<Fetch>& fetch) {
    const unsigned generation = fetch->generation;
    if (!fetch->block)
        fetch->block = std::make_shared<std::vector<char>>(kFetchBlock);
    std::shared_ptr<std::vector<char>> block = fetch->block;
    fetch->socket.async_read_some(
        asio::buffer(*block),
        [this, fetch, generation, block](const asio::error_code& error, std::size_t count) {
            if (fetch->generation != generation || fetch->cancelled)
                return;
            if (fetch->stopped) {
                EndAttempt(fetch, fetch->stopped);
                return;
            }
            if (!fetch->rate.Add(count, Clock::now())) {
                EndAttempt(fetch, make_error_code(NetError::TooSlow));
                return;
            }
            if (count > 0)
                Received(fetch, std::string_view(block->data(), count));
            if (fetch->result.done || fetch->generation != generation)
                return;
            if (error == asio::error::eof) {
                // The body ends where the server closes; inside the header that is a cut.
                EndAttempt(fetch, fetch->inBody ? std::error_code()
                                                : make_error_code(HttpError::HeaderCut));
                return;
            }
            if (error) {
                EndAttempt(fetch, error);
                return;
            }
            ReadMore(fetch);
        });
}

void HttpFetchPool::Received(const std::shared_ptr<Fetch>& fetch, std::string_view data) {
    if (!fetch->inBody) {
        fetch->head.append(data);
        std::size_t consumed = 0;
        const auto result = fetch->parser.Parse(fetch->head, consumed);
        fetch->head.erase(0, consumed);
        if (fetch->parser.StatusSeen())
            fetch->result.replyCode = fetch->parser.Code();
        if (result == HttpReplyHeadParser::Result::Bad) {
            EndAttempt(fetch, fetch->parser.Error());
            return;
        }
        if (result == HttpReplyHeadParser::Result::NeedMore) {
            if (consumed > 0)
                ArmTimer(fetch);  // a new header line starts its own wait
            return;
        }
        fetch->inBody = true;
        fetch->result.byteTotal = fetch->parser.ContentLength();
        // The bounds of HttpClient: past them the attempt fails, as a single get's would.
        fetch->bound = m_maxBody;
        fetch->over = HttpError::BodyOverLimit;
        if (fetch->sizeLimit != kNoSizeLimit) {
            fetch->bound = fetch->sizeLimit;
            fetch->over = HttpError::BodyOverSize;
        }
        if (fetch->parser.HasContentLength()) {
            if (fetch->result.byteTotal > fetch->bound) {
                EndAttempt(fetch, make_error_code(fetch->over));
                return;
            }
            if (fetch->result.byteTotal + kHttpBodyMargin < fetch->bound) {
                fetch->bound = fetch->result.byteTotal + kHttpBodyMargin;
                fetch->over = HttpError::BodyOverAnnounced;
            }
        }
        data = fetch->head;
    }
    ArmTimer(fetch);
    if (!data.empty()) {
        if (fetch->result.bytesReceived + data.size() > fetch->bound) {
            fetch->result.bytesReceived += data.size();
            EndAttempt(fetch, make_error_code(fetch->over));
            return;
        }
        fetch->result.bytesReceived += data.size();
        fetch->sink->Body(data);
    }
    fetch->head.clear();
}

void HttpFetchPool::EndAttempt(const std::shared_ptr<Fetch>& fetch, std::error_code error) {
    asio::error_code ignored;
    fetch->timer.cancel();
    fetch->socket.shutdown(tcp::socket::shutdown_both, ignored);
    fetch->socket.close(ignored);
    if (!error && fetch->result.replyCode == 0) {
        error = make_error_code(HttpError::NotHttpReply);  // no status code: no success
    }
    fetch->result.error = error;
    if (!error && fetch->result.replyCode <= kLastSuccessCode) {
        fetch->result.succeeded = true;
        Finished(*fetch);
        return;
    }
    if (fetch->result.attempts < m_attempts) {
        BeginAttempt(fetch);
        return;
    }
    Finished(*fetch);
}

void HttpFetchPool::Finished(Fetch& fetch) {
    fetch.result.done = true;
    fetch.block.reset();
    std::string().swap(fetch.head);
}

}  // namespace orvane::net
