#include "app/parallel_gets.h"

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
    void Restart() override {
        bytes.clear();
        tooLong = false;
    }
    void Body(std::string_view piece) override {
        if (tooLong || bytes.size() + piece.size() > limit) {
            tooLong = true;
            return;
        }
        bytes.append(piece);
    }
};

}  // namespace

std::vector<std::optional<std::string>> ParallelGets::GetAll(const std::vector<std::string>& names,
                                                             std::uint64_t maxBody) {
    std::vector<std::optional<std::string>> bodies(names.size());
    const std::unique_ptr<net::FetchPool> made =
        m_settings.makePool ? m_settings.makePool() : [this]() -> std::unique_ptr<net::FetchPool> {
        auto http = std::make_unique<net::HttpFetchPool>(m_settings.timeOutMs, m_settings.attempts);
        http->SetPersistent(true);  // many small chunks: a kept connection saves a round trip each
        return http;
    }();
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
            counted[n] = true;
            --left;
            const StringSink& sink = *sinks[n];
            const bool whole = result.succeeded && !sink.tooLong &&
                               result.bytesReceived == sink.bytes.size() &&
                               (result.byteTotal == 0 || result.byteTotal == sink.bytes.size());
            if (whole) {
                bodies[n] = sink.bytes;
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
