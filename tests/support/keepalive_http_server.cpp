/*
 * Accepts loopback connections on one thread and gives each accepted socket a thread of its own,
 * which reads a request, records it, asks the handler and writes the answer until one side ends
 * the connection. Sockets are non-blocking and polled, so a single `stopping` flag ends all loops.
 * The destructor sets that flag, then joins the accepting thread before the connection threads.
 */
#include "tests/support/keepalive_http_server.h"

#include <asio.hpp>

#include <chrono>
#include <memory>

#include "tests/support/polled_socket.h"

namespace orvane::test {
namespace {

using asio::ip::tcp;

constexpr auto kPollStep = std::chrono::milliseconds(1);

}  // namespace

struct KeepAliveHttpServer::Impl {
    explicit Impl(Handler h) : handler(std::move(h)) {}

    Handler handler;
    asio::io_context context;
    tcp::acceptor acceptor{context};
    // Guards `requests` and `connections`. `threads` needs no lock: Run() alone adds to it, and
    // the destructor reads it after Run() has been joined.
    mutable std::mutex mutex;
    std::vector<Request> requests;
    std::vector<std::thread> threads;
    int connections = 0;
    std::atomic<bool> stopping{false};

    void Serve(std::shared_ptr<tcp::socket> socket, int connection) {
        asio::error_code ignored;
        // ReadRequestHead and WriteAll look at `stopping` between attempts, so a call that blocked
        // would hold up the destructor's join.
        socket->non_blocking(true, ignored);
        for (int index = 1; !stopping; ++index) {
            Request request;
            request.connection = connection;
            request.index = index;
            request.bytes = ReadRequestHead(*socket, stopping);
            // The empty line is also missing when `stopping` was set or the size limit was
            // reached; such a request is neither recorded nor handed to the handler.
            if (request.bytes.find("\r\n\r\n") == std::string::npos) {
                break;  // the client closed
            }
            request.path = RequestPath(request.bytes);
            {
                // Recorded before the answer is sent, so a client that has its reply finds the
                // request in Requests(). The lock ends before the handler runs, so handlers can
                // overlap and may call Requests() themselves.
                std::lock_guard<std::mutex> lock(mutex);
                requests.push_back(request);
            }
            const Answer answer = handler(request);
            if (!WriteAll(*socket, answer.bytes, stopping)) {
                break;
            }
            if (answer.reset) {
                // Linger with a time of 0 makes close() send a reset instead of the normal end, so
                // it has to be set first. `reset` is tested before `close` and wins when both are
                // set.
                socket->set_option(asio::socket_base::linger(true, 0), ignored);
                socket->close(ignored);
                return;
            }
            if (answer.close) {
                break;
            }
        }
        socket->shutdown(tcp::socket::shutdown_send, ignored);
        socket->close(ignored);
    }
};

std::string KeepAliveHttpServer::Reply(const std::string& statusLine,
                                       const std::vector<std::string>& headers,
                                       const std::string& body) {
    // ("HTTP/1.1 200 OK", {"Content-Length: 2"}, "hi") gives "HTTP/1.1 200 OK\r\nContent-Length:
    // 2\r\n\r\nhi". No header is added here, so the caller supplies the length.
    std::string bytes = statusLine + "\r\n";
    for (const std::string& header : headers) {
        bytes += header + "\r\n";
    }
    return bytes + "\r\n" + body;
}

KeepAliveHttpServer::KeepAliveHttpServer(Handler handler) : m_impl(new Impl(std::move(handler))) {
    const tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), 0);
    m_impl->acceptor.open(endpoint.protocol());
    m_impl->acceptor.bind(endpoint);
    m_impl->acceptor.listen();
    m_impl->acceptor.non_blocking(true);
    // Binding to port 0 lets the system choose, so the real port is known only after bind(). The
    // thread starts last, when the acceptor and the port are ready.
    m_port = m_impl->acceptor.local_endpoint().port();
    m_thread = std::thread([this] { Run(); });
}

KeepAliveHttpServer::~KeepAliveHttpServer() {
    m_impl->stopping = true;
    // Once this join returns, no further thread can be added, so the loop below sees them all.
    // Deleting m_impl has to wait for both joins, as the threads use it.
    m_thread.join();
    for (std::thread& thread : m_impl->threads) {
        thread.join();
    }
    delete m_impl;
}

std::vector<KeepAliveHttpServer::Request> KeepAliveHttpServer::Requests() const {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->requests;
}

int KeepAliveHttpServer::Connections() const {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->connections;
}

void KeepAliveHttpServer::Run() {
    while (!m_impl->stopping) {
        auto socket = std::make_shared<tcp::socket>(m_impl->context);
        asio::error_code error;
        m_impl->acceptor.accept(*socket, error);
        // Having no client waiting is reported as an error too; either way the loop sleeps one
        // step and looks at `stopping` again.
        if (error) {
            std::this_thread::sleep_for(kPollStep);
            continue;
        }
        int connection = 0;
        {
            std::lock_guard<std::mutex> lock(m_impl->mutex);
            connection = ++m_impl->connections;
        }
        m_impl->threads.emplace_back(
            [this, socket, connection] { m_impl->Serve(socket, connection); });
    }
}

}  // namespace orvane::test
