#include "tests/support/fake_http_server.h"
#include "tests/support/polled_socket.h"

#include <map>

#include <asio.hpp>

#include <chrono>
#include <stdexcept>

namespace orvane::test {
namespace {

using asio::ip::tcp;

// Everything polls in small steps so that the server can be stopped at any moment.
constexpr auto kPollStep = std::chrono::milliseconds(1);

// Both codes mean "nothing to do yet, poll again"; other errors end the read or write that met
// them.
bool WouldBlock(const asio::error_code& error) {
    return error == asio::error::would_block || error == asio::error::try_again;
}

}  // namespace

struct FakeHttpServer::Impl {
    asio::io_context context;
    tcp::acceptor acceptor{context};
    mutable std::mutex mutex;
    std::deque<Script> scripts;
    std::map<std::string, std::deque<Script>> scriptsByPath;
    std::vector<std::string> requests;
    int connections = 0;
    // Atomic because the polling loops read it without taking the mutex.
    std::atomic<bool> stopping{false};

    // Sleeps `ms` in small steps; false when the server is stopping.
    bool Sleep(int ms) {
        // A fixed deadline, so that sleeps that overrun their step don't add up over a long wait.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            if (stopping) {
                return false;
            }
            std::this_thread::sleep_for(kPollStep);
        }
        return !stopping;
    }

    bool Write(tcp::socket& socket, std::string_view data) {
        return WriteAll(socket, data, stopping);
    }

    // Reads until the client closes; what it sends is dropped.
    void WaitForClose(tcp::socket& socket) {
        char buffer[4096];
        while (!stopping) {
            asio::error_code error;
            socket.read_some(asio::buffer(buffer), error);
            if (WouldBlock(error)) {
                std::this_thread::sleep_for(kPollStep);
                continue;
            }
            // An orderly close arrives here as an end-of-file error, so it ends the wait just as a
            // reset does.
            if (error) {
                return;
            }
        }
    }

    void Serve(tcp::socket& socket) {
        asio::error_code ignored;
        socket.non_blocking(true, ignored);
        std::string request = ReadRequestHead(socket, stopping);
        Script script;
        bool haveScript = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            const std::string path = RequestPath(request);
            requests.push_back(std::move(request));
            auto routed = scriptsByPath.find(path);
            if (routed != scriptsByPath.end() && !routed->second.empty()) {
                script = std::move(routed->second.front());
                routed->second.pop_front();
                haveScript = true;
            } else if (!scripts.empty()) {
                script = std::move(scripts.front());
                scripts.pop_front();
                haveScript = true;
            }
        }
        if (haveScript) {
            for (const Step& step : script) {
                bool more = true;
                switch (step.kind) {
                    case Step::Kind::Send:
                        more = Write(socket, step.bytes);
                        break;
                    case Step::Kind::SendSlowly:
                        for (std::size_t i = 0; more && i < step.bytes.size(); ++i) {
                            more = Write(socket, std::string_view(step.bytes).substr(i, 1)) &&
                                   Sleep(step.ms);
                        }
                        break;
                    case Step::Kind::Pause:
                        more = Sleep(step.ms);
                        break;
                    case Step::Kind::Stall:
                        WaitForClose(socket);
                        more = false;
                        break;
                    case Step::Kind::Reset:
                        socket.set_option(asio::socket_base::linger(true, 0), ignored);
                        socket.close(ignored);
                        return;
                    case Step::Kind::SendForever: {
                        // In blocks of about 16 KiB: a write per few bytes is slow where
                        // sockets are emulated (Wine), and the client would time out first.
                        std::string block = step.bytes;
                        while (!step.bytes.empty() && block.size() < 16384) {
                            block += step.bytes;
                        }
                        while (Write(socket, block)) {
                        }
                        more = false;
                        break;
                    }
                }
                if (!more) {
                    break;
                }
            }
        }
        socket.shutdown(tcp::socket::shutdown_send, ignored);
        socket.close(ignored);
    }
};

// Adds no headers of its own: a test that wants a Content-Length passes it, right or wrong.
// Otherwise the body ends when the connection closes.
FakeHttpServer::Script FakeHttpServer::Reply(const std::string& statusLine,
                                             const std::vector<std::string>& headers,
                                             const std::string& body) {
    std::string bytes = statusLine + "\r\n";
    for (const std::string& header : headers) {
        bytes += header + "\r\n";
    }
    bytes += "\r\n";
    bytes += body;
    return {Send(std::move(bytes))};
}

FakeHttpServer::FakeHttpServer(bool listening) : m_impl(new Impl) {
    // Port 0 lets the system choose. The choice is fixed by bind, so Port() is valid even before
    // the server listens.
    const tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), 0);
    m_impl->acceptor.open(endpoint.protocol());
    m_impl->acceptor.bind(endpoint);
    if (listening) {
        m_impl->acceptor.listen();
    }
    m_impl->acceptor.non_blocking(true);
    m_port = m_impl->acceptor.local_endpoint().port();
    // Started last, since Run uses the acceptor at once.
    m_thread = std::thread([this] { Run(); });
}

// The thread uses m_impl until Run returns, so it must be joined before the delete.
FakeHttpServer::~FakeHttpServer() {
    m_impl->stopping = true;
    m_thread.join();
    delete m_impl;
}

void FakeHttpServer::StartListening() {
    // The server thread only polls accept, which fails harmlessly until now.
    m_impl->acceptor.listen();
}

// Scripts for the same path queue up and play in the order pushed. Once they are used up, requests
// for that path take from the general queue.
void FakeHttpServer::PushFor(std::string path, Script script) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->scriptsByPath[std::move(path)].push_back(std::move(script));
}

void FakeHttpServer::Push(Script script) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->scripts.push_back(std::move(script));
}

std::vector<std::string> FakeHttpServer::Requests() const {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->requests;
}

// Counted on accept, before the request is read, so it can be one ahead of the number of
// Requests().
int FakeHttpServer::Connections() const {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->connections;
}

void FakeHttpServer::Run() {
    while (!m_impl->stopping) {
        tcp::socket socket(m_impl->context);
        asio::error_code error;
        m_impl->acceptor.accept(socket, error);
        if (error) {
            // Nothing waiting, or not listening yet.
            std::this_thread::sleep_for(kPollStep);
            continue;
        }
        {
            std::lock_guard<std::mutex> lock(m_impl->mutex);
            ++m_impl->connections;
        }
        m_impl->Serve(socket);
    }
}

}  // namespace orvane::test
