#include "tests/support/busy_http_server.h"

#include "tests/support/polled_socket.h"

#include <asio.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace orvane::test {
namespace {

using asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// Everything polls in small steps so that the server can be stopped at any moment.
constexpr auto kPollStep = std::chrono::milliseconds(1);
std::string Reply(const std::string& status, const std::string& body) {
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

}  // namespace

struct BusyHttpServer::Impl {
    std::map<std::string, std::string> files;
    Options options;
    asio::io_context context;
    tcp::acceptor acceptor{context};
    std::uint16_t port = 0;
    std::atomic<bool> stopping{false};
    std::thread acceptThread;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::thread> workers;
    int open = 0;
    int peak = 0;
    int refused = 0;
    int served = 0;
    int holdsMet = 0;

    bool Write(tcp::socket& socket, std::string_view data) {
        return WriteAll(socket, data, stopping);
    }

    void Serve(tcp::socket socket, bool turnedAway) {
        asio::error_code ignored;
        socket.non_blocking(true, ignored);
        const std::string path = RequestPath(ReadRequestHead(socket, stopping));
        if (turnedAway) {
            if (options.refusal == Refusal::Reset) {
                socket.set_option(asio::socket_base::linger(true, 0), ignored);
            } else {
                Write(socket, options.refusal == Refusal::Unavailable
                                  ? Reply("503 Service Unavailable", "busy\n")
                                  : Reply("429 Too Many Requests", "slow down\n"));
            }
            Closing();
        } else {
            if (options.unheld.count(path) == 0) {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait_until(lock, Clock::now() + std::chrono::milliseconds(options.holdMs),
                                   [&] { return stopping || peak >= options.holdUntil; });
            }
            const auto slow = options.holdUntilServed.find(path);
            if (slow != options.holdUntilServed.end()) {
                std::unique_lock<std::mutex> lock(mutex);
                holdsMet += changed.wait_until(
                    lock, Clock::now() + std::chrono::milliseconds(options.holdMs),
                    [&] { return stopping || served >= slow->second; });
            }
            const auto file = files.find(path);
            bool whole = false;
            if (file == files.end()) {
                whole = Write(socket, Reply("404 Not Found", ""));
            } else if (slow == options.holdUntilServed.end()) {
                whole = Write(socket, Reply("200 OK", file->second));
            } else {
                const std::string reply = Reply("200 OK", file->second);
                const std::size_t piece = reply.size() / 10 + 1;
                whole = true;
                for (std::size_t at = 0; whole && at < reply.size(); at += piece) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(options.paceMs));
                    whole = Write(socket, std::string_view(reply).substr(at, piece));
                }
            }
            if (whole && file != files.end()) {
                std::lock_guard<std::mutex> lock(mutex);
                ++served;
            }
            Closing();
            socket.shutdown(tcp::socket::shutdown_send, ignored);
        }
        socket.close(ignored);
    }

    // Counted as closed before the client can see the end, so that the count never runs
    // ahead of the client's own.
    void Closing() {
        std::lock_guard<std::mutex> lock(mutex);
        --open;
        changed.notify_all();
    }

    void Accept() {
        while (!stopping) {
            tcp::socket socket(context);
            asio::error_code error;
            acceptor.accept(socket, error);
            if (error) {
                std::this_thread::sleep_for(kPollStep);
                continue;
            }
            bool turnedAway = false;
            {
                std::lock_guard<std::mutex> lock(mutex);
                ++open;
                peak = std::max(peak, open);
                turnedAway = options.capacity > 0 && open > options.capacity;
                refused += turnedAway ? 1 : 0;
                changed.notify_all();
            }
            workers.emplace_back([this, s = std::move(socket), turnedAway]() mutable {
                Serve(std::move(s), turnedAway);
            });
        }
    }
};

BusyHttpServer::BusyHttpServer(std::map<std::string, std::string> files, Options options)
    : m_impl(std::make_unique<Impl>()) {
    m_impl->files = std::move(files);
    m_impl->options = options;
    const tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), 0);
    m_impl->acceptor.open(endpoint.protocol());
    m_impl->acceptor.bind(endpoint);
    m_impl->acceptor.listen(asio::socket_base::max_listen_connections);
    m_impl->acceptor.non_blocking(true);
    m_impl->port = m_impl->acceptor.local_endpoint().port();
    m_impl->acceptThread = std::thread([this] { m_impl->Accept(); });
}

BusyHttpServer::~BusyHttpServer() {
    m_impl->stopping = true;
    m_impl->changed.notify_all();
    m_impl->acceptThread.join();
    for (std::thread& worker : m_impl->workers) {
        worker.join();
    }
}

std::uint16_t BusyHttpServer::Port() const {
    return m_impl->port;
}

int BusyHttpServer::PeakOpen() const {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->peak;
}

int BusyHttpServer::Refused() const {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->refused;
}

int BusyHttpServer::HoldsMet() const {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->holdsMet;
}

int BusyHttpServer::Served() const {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->served;
}

}  // namespace orvane::test
