#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvane::test {

// A scripted HTTP server on 127.0.0.1 and a free port, on its own thread. Each connection
// reads the request (up to its empty line) and records its exact bytes, then plays the next
// script of the queue; a connection without a script left is closed at once. The server
// closes the connection at the end of a script (that is how an HTTP/1.0 body ends).
class FakeHttpServer {
public:
    struct Step {
        enum class Kind {
            Send,         // send `bytes`
            SendSlowly,   // send `bytes` one byte at a time, `ms` between bytes
            Pause,        // wait `ms`
            Stall,        // send nothing until the client closes the connection
            Reset,        // abort the connection (RST), ending the script
            SendForever,  // send `bytes` again and again until the client closes
        };
        Kind kind = Kind::Send;
        std::string bytes;
        int ms = 0;
    };
    using Script = std::vector<Step>;

    static Step Send(std::string bytes) { return {Step::Kind::Send, std::move(bytes), 0}; }
    static Step SendSlowly(std::string bytes, int msPerByte) {
        return {Step::Kind::SendSlowly, std::move(bytes), msPerByte};
    }
    static Step Pause(int ms) { return {Step::Kind::Pause, {}, ms}; }
    static Step Stall() { return {Step::Kind::Stall, {}, 0}; }
    static Step Reset() { return {Step::Kind::Reset, {}, 0}; }
    static Step SendForever(std::string bytes) {
        return {Step::Kind::SendForever, std::move(bytes), 0};
    }

    // A whole reply as one script: status line, header lines (each given without CR LF),
    // the empty line and the body.
    static Script Reply(const std::string& statusLine, const std::vector<std::string>& headers,
                        const std::string& body);
    // "200 OK" with the body and its Content-Length.
    static Script Ok(const std::string& body) {
        return Reply("HTTP/1.0 200 OK", {"Content-Length: " + std::to_string(body.size())}, body);
    }

    // Binds a free port; with `listening` false, connections to it are refused until
    // StartListening (a server that comes up while the client is trying).
    explicit FakeHttpServer(bool listening = true);
    ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    std::uint16_t Port() const { return m_port; }

    void StartListening();

    // Queues the script for the next connection that has none yet.
    void Push(Script script);
    // Queues the script for the next request of `path` (as its request line names it, "/a.gz"),
    // whatever the order the requests arrive in; such scripts are taken before Push's.
    void PushFor(std::string path, Script script);

    // The requests received so far, one per connection, in arrival order.
    std::vector<std::string> Requests() const;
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
