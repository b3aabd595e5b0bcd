/*
 * Gets many files from under one base URL at the same time, holds them in memory and hands over a
 * body only when it came whole. GetAll takes a list of names and returns when all have ended or a
 * stop is asked for; PoolStream gives a ticket for each get, to be waited for and taken singly.
 * Both pump the platform's events while they wait. Streams also enter themselves in a shared list,
 * so that one that waits moves the others along. That list and its flag have no lock, so streams
 * belong on one thread.
 */
#include "app/parallel_gets.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "net/http_fetch_pool.h"
#include "platform/pump.h"

namespace orvane::app {
namespace {

// A body kept in memory, given up past its bound (the pool also refuses a longer reply).
struct StringSink final : net::FetchSink {
    std::string bytes;
    std::uint64_t limit = 0;
    bool tooLong = false;
    // A get that starts over must not append to the first try's bytes; the limit stays.
    void Restart() override {
        bytes.clear();
        tooLong = false;
    }
    // With a limit of 10 and 8 bytes held, a piece of 3 is dropped whole and sets `tooLong`. Later
    // pieces are dropped as well, even ones that would fit, so no body with a gap can pass
    // CameWhole.
    void Body(std::string_view piece) override {
        if (tooLong || bytes.size() + piece.size() > limit) {
            tooLong = true;
            return;
        }
        bytes.append(piece);
    }
};

// A get's body is taken when it came whole: as announced, and no more than its bound.
bool CameWhole(const net::FetchResult& result, const StringSink& sink) {
    // A `byteTotal` of 0 is taken as no announced length; then only the received count is compared
    // with the bytes held.
    return result.succeeded && !sink.tooLong && result.bytesReceived == sink.bytes.size() &&
           (result.byteTotal == 0 || result.byteTotal == sink.bytes.size());
}

// `connections`: kept connections to the server at most.
std::unique_ptr<net::FetchPool> MakePool(const ParallelGetSettings& settings,
                                         std::size_t connections) {
    // A pool from the settings is used as it comes: the time-out, attempts and connection count
    // are not applied to it here.
    if (settings.makePool) {
        return settings.makePool();
    }
    auto http = std::make_unique<net::HttpFetchPool>(settings.timeOutMs, settings.attempts);
    // Many small chunks: a kept connection saves a round trip each.
    http->SetPersistent(true, std::max<std::size_t>(1, connections));
    return http;
}

// What a side poll may take of a wait's slice: the ready reads and writes, a few at most.
constexpr auto kSidePollBudget = std::chrono::milliseconds(1);

std::vector<const SideFetch*>& SideFetches() {
    static std::vector<const SideFetch*> fetches;
    return fetches;
}
// True while PollOthers runs its loop.
bool g_sidePolling = false;

// A ticket is an index into both `m_sinks` and `m_ids`. They grow together and never shrink, so a
// ticket stays valid for the stream's life.
class PoolStream final : public update::GetStream {
public:
    explicit PoolStream(const ParallelGetSettings& settings)
        : m_settings(settings),
          m_pool(MakePool(settings, StreamConnections(settings.parallel))),
          m_side([this] { m_pool->PollReady(kSidePollBudget); }) {}
    // Members go in reverse order, the sinks before the pool, so transfers that write to the sinks
    // are cancelled first.
    ~PoolStream() override { m_pool->CancelAll(); }

    Ticket Start(const std::string& name, std::uint64_t maxBody) override {
        auto sink = std::make_unique<StringSink>();
        sink->limit = maxBody;
        // The pool keeps writing to this object, which lives on the heap and so stays put when
        // `m_sinks` grows.
        StringSink& held = *sink;
        const Ticket ticket = m_sinks.size();
        m_sinks.push_back(std::move(sink));
        m_ids.push_back(m_pool->Start(m_settings.baseUrl + name, held, maxBody));
        return ticket;
    }

    void Poll() override { m_pool->PollReady(kSidePollBudget); }

    bool Ended(Ticket ticket) const override { return m_pool->Result(m_ids.at(ticket)).done; }

    // Returns when the get has ended or a stop was asked for, without telling which. A stop
    // cancels every get of the stream, not just this one.
    void Wait(Ticket ticket) override {
        const auto slice = std::chrono::milliseconds(platform::kPumpIntervalMs);
        while (!Ended(ticket)) {
            if (m_settings.stopped && m_settings.stopped()) {
                m_pool->CancelAll();
                return;
            }
            m_pool->PollFor(m_ids[ticket], slice);
            m_side.PollOthers();
            platform::Pump();
        }
    }

    // Gives a body once: the sink is dropped afterwards, and a second call for the ticket returns
    // nothing and counts nothing. A get still on its way is cancelled, not waited for.
    std::optional<std::string> Take(Ticket ticket) override {
        std::optional<std::string> body;
        std::unique_ptr<StringSink>& sink = m_sinks.at(ticket);
        if (!sink) {
            return body;
        }
        if (!Ended(ticket)) {
            m_pool->Cancel(m_ids[ticket]);
        }
        const net::FetchResult& result = m_pool->Result(m_ids[ticket]);
        if (CameWhole(result, *sink)) {
            body = std::move(sink->bytes);
        }
        // Bytes of a failed get are counted too, since they did cross the network.
        if (m_holding) {
            m_held += result.bytesReceived;
        } else if (m_settings.arrived) {
            m_settings.arrived(result.bytesReceived);
        }
        sink.reset();
        return body;
    }

    // Releasing the hold reports the sum in one call: takes of 300 and 200 bytes while held give a
    // single `arrived` with 500.
    void HoldCounts(bool hold) override {
        m_holding = hold;
        if (!hold && m_held > 0 && m_settings.arrived) {
            m_settings.arrived(m_held);
        }
        if (!hold) {
            m_held = 0;
        }
    }

private:
    ParallelGetSettings m_settings;
    std::unique_ptr<net::FetchPool> m_pool;
    std::vector<std::unique_ptr<StringSink>> m_sinks;  // by ticket; none once taken
    std::vector<net::FetchPool::Id> m_ids;
    bool m_holding = false;
    std::uint64_t m_held = 0;  // bytes taken while counts were held
    // Declared last, so it leaves the shared list before the pool its poll uses is destroyed.
    SideFetch m_side;
};

}  // namespace

// The lower bound gives one connection even when `parallel` is 0.
std::size_t StreamConnections(std::size_t parallel) {
    return std::clamp<std::size_t>(parallel * kStreamConnectionsPerGet, 1, kMostStreamConnections);
}

// The list keeps this object's address until the destructor removes it, so the object must not
// move meanwhile.
SideFetch::SideFetch(std::function<void()> poll) : m_poll(std::move(poll)) {
    SideFetches().push_back(this);
}

SideFetch::~SideFetch() {
    auto& fetches = SideFetches();
    fetches.erase(std::remove(fetches.begin(), fetches.end(), this), fetches.end());
}

// A poll that gets back here returns at once, so side fetches cannot call each other without end.
void SideFetch::PollOthers() const {
    if (g_sidePolling) {
        return;
    }
    g_sidePolling = true;
    // The destructor clears the flag even when a poll throws; otherwise side polling would stay
    // off for good.
    struct Done {
        ~Done() { g_sidePolling = false; }
    } done;
    // A copy: a poll may end a side fetch's life no more than it may start one, but the list
    // must not move under the loop either way.
    const std::vector<const SideFetch*> fetches = SideFetches();
    for (const SideFetch* fetch : fetches) {
        if (fetch != this && fetch->m_poll) {
            fetch->m_poll();
        }
    }
}

std::unique_ptr<update::GetStream> ParallelGets::OpenStream() {
    return std::make_unique<PoolStream>(m_settings);
}

// Results stand in the order of `names`, whatever order the gets end in, with nothing for a failed
// one. After a stop, the bodies that already came are still returned.
std::vector<std::optional<std::string>> ParallelGets::GetAll(const std::vector<std::string>& names,
                                                             std::uint64_t maxBody) {
    std::vector<std::optional<std::string>> bodies(names.size());
    const std::unique_ptr<net::FetchPool> made = MakePool(m_settings, m_settings.parallel);
    net::FetchPool& pool = *made;
    pool.SetMaxBody(maxBody);
    std::vector<std::unique_ptr<StringSink>> sinks(names.size());
    std::vector<net::FetchPool::Id> ids(names.size());
    std::vector<bool> started(names.size(), false);
    std::vector<bool> counted(names.size(), false);
    std::size_t next = 0;
    std::size_t left = names.size();
    const auto slice = std::chrono::milliseconds(platform::kPumpIntervalMs);
    while (left > 0) {
        if (m_settings.stopped && m_settings.stopped()) {
            pool.CancelAll();
            return bodies;
        }
        // Tops the pool up as gets end. The minimum of 1 matters: with `parallel` at 0 nothing
        // would start and the loop would never finish.
        while (next < names.size() &&
               pool.Running() < std::max<std::size_t>(1, m_settings.parallel)) {
            sinks[next] = std::make_unique<StringSink>();
            sinks[next]->limit = maxBody;
            ids[next] = pool.Start(m_settings.baseUrl + names[next], *sinks[next], maxBody);
            started[next] = true;
            ++next;
        }
        pool.Poll(slice);
        for (std::size_t n = 0; n < next; ++n) {
            const net::FetchResult& result = pool.Result(ids[n]);
            if (!started[n] || counted[n] || !result.done) {
                continue;
            }
            // Each get is settled once; the flag also keeps later rounds away from its sink, which
            // is released below.
            counted[n] = true;
            --left;
            if (CameWhole(result, *sinks[n])) {
                bodies[n] = std::move(sinks[n]->bytes);
            }
            if (m_settings.arrived) {
                m_settings.arrived(result.bytesReceived);
            }
            sinks[n].reset();
        }
        platform::Pump();
    }
    return bodies;
}

}  // namespace orvane::app
