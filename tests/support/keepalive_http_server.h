#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvane::test {

// A scripted HTTP server on 127.0.0.1 and a free port that reads one request after the other
// on each connection, as a server that keeps connections open does, and serves its
// connections at once (a thread each). Every request goes to the handler, which says what to
// send back and whether the connection ends after it; it runs on its connection's thread, so
// on several at once.
class KeepAliveHttpServer {
public:
    struct Request {
        int connection = 0;  // from 1, in the order connections arrived
        int index = 0;       // from 1, on its connection
        std::string path;    // as the request line names it ("/a.gz")
        std::string bytes;   // the request up to its empty line
    };
    struct Answer {
        std::string bytes;
        bool close = false;  // the connection ends once the bytes are sent
        bool reset = false;  // it ends with a reset instead (after the bytes)
    };
    using Handler = std::function<Answer(const Request&)>;

    // A whole reply: status line, header lines (each given without CR LF), the empty line,
    // the body.
    static std::string Reply(const std::string& statusLine, const std::vector<std::string>& headers,
                             const std::string& body);
    // "HTTP/1.1 200 OK" with the body and its Content-Length.
    static std::string Ok(const std::string& body) {
        return Reply("HTTP/1.1 200 OK", {"Content-Length: " + std::to_string(body.size())}, body);
    }

    explicit KeepAliveHttpServer(Handler handler);
    ~KeepAliveHttpServer();
    KeepAliveHttpServer(const KeepAliveHttpServer&) = delete;
    KeepAliveHttpServer& operator=(const KeepAliveHttpServer&) = delete;

    std::uint16_t Port() const { return m_port; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

    // The requests received so far, in arrival order.
    std::vector<Request> Requests() const;
    // Connections accepted so far.
    int Connections() const;

private:
    struct Impl;
    void Run();

    Impl* m_impl;
    std::uint16_t m_port = 0;
    std::thread m_thread;
};

}  // namespace orvane::test
