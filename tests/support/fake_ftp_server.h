#pragma once

#include <asio.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace orvane::test {

// A scripted FTP server on a loopback address and a port of the system's choice, running on
// a thread of its own. It answers each command with the next scripted response for its verb
// (the last one repeats), opens active-mode data connections to the address of the last
// PORT, and records every byte the client sends, so a test can assert the exact dialogue.
// Script it completely, then Start().
class FakeFtpServer {
public:
    // How a data connection goes.
    struct Transfer {
        std::string data;                                         // sent on the data connection
        std::size_t sendOnly = std::string::npos;                 // send only this much of `data`
        enum class End { Close, Reset, Stall } end = End::Close;  // after sending
        // When set, a connection from this address (say 127.0.0.2) reaches the client's
        // listener first, sends "STRAY DATA" and closes; then the real one follows.
        std::string strayAddress;
        // Strays keep coming, about every 10 ms, until the client's listener refuses them
        // (it has closed) or the server stops.
        bool straysKeepComing = false;
        // False: the server itself never connects (only the strays do).
        bool serverConnects = true;
        // Sent on the control connection once the data is out, before the data connection
        // ends (then `end` follows: with Stall it stays open until the client closes it).
        std::string controlReplyWhileOpen;
        // Send `data` in blocks of this many bytes, `blockGapMs` apart (0: all at once).
        std::size_t blockSize = 0;
        int blockGapMs = 0;
    };

    // What the server does on a command.
    struct Response {
        std::string reply;                 // sent at once; empty sends nothing (a stall)
        std::optional<Transfer> transfer;  // a data connection after `reply`
        std::string finalReply;            // sent once the data connection has ended, or
                                           // `finalDelayMs` after `reply` without a transfer
        int finalDelayMs = 0;
        int dripMs = 0;       // send `reply` one byte at a time, this far apart
        bool hangUp = false;  // close the control connection after `reply`
    };

    // A response that only sends `reply`.
    static Response Replying(std::string reply) {
        Response response;
        response.reply = std::move(reply);
        return response;
    }

    explicit FakeFtpServer(const std::string& address = "127.0.0.1");
    // On a given port: 21 makes a server the patcher's check takes for FTP (binding it needs
    // root; the constructor throws otherwise).
    FakeFtpServer(const std::string& address, std::uint16_t port);
    ~FakeFtpServer();
    FakeFtpServer(const FakeFtpServer&) = delete;
    FakeFtpServer& operator=(const FakeFtpServer&) = delete;

    // The greeting; by default "220 Fake FTP ready\r\n".
    void Greeting(Response response);
    // Appends a response for commands of `verb` ("USER", "PORT", "RETR", ...). Unscripted
    // verbs get "200 OK" for PORT and "502 Not scripted" otherwise.
    void On(const std::string& verb, Response response);
    void Start();

    std::string Address() const { return m_address; }
    std::uint16_t Port() const { return m_port; }

    // Everything the client sent, once the client has closed the control connection of
    // every session so far (waits up to a few seconds for that).
    std::string Recorded();
    // Everything received so far, without waiting.
    std::string ReceivedSoFar();
    // Control connections accepted so far.
    int Sessions();
    // Where the last PORT command told the server to connect.
    asio::ip::tcp::endpoint LastDataTarget();
    // The client's end of the last control connection, as the server sees it.
    asio::ip::tcp::endpoint ControlPeer();
    // Stray connections that reached the client, and whether the last run of strays that
    // keep coming ended because the client's listener refused them.
    int StrayConnections();
    bool StraysRefused();

private:
    void Run();
    void Serve(asio::ip::tcp::socket& control);
    void Respond(asio::ip::tcp::socket& control, const Response& response);
    void SendData(asio::ip::tcp::socket& control, const Transfer& transfer);
    void SendStrays(const Transfer& transfer);
    bool SendSlowly(asio::ip::tcp::socket& socket, const std::string& bytes, int dripMs);
    bool Sleep(int milliseconds);  // false when the server is stopping
    Response Next(const std::string& verb);

    std::string m_address;
    asio::io_context m_context;
    asio::ip::tcp::acceptor m_acceptor;
    std::uint16_t m_port = 0;
    Response m_greeting;
    std::map<std::string, std::vector<Response>> m_script;
    std::map<std::string, std::size_t> m_used;
    asio::ip::tcp::endpoint m_dataTarget;
    asio::ip::tcp::endpoint m_controlPeer;
    int m_strays = 0;
    bool m_straysRefused = false;

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stopping = false;
    std::string m_received;
    int m_sessions = 0;
    int m_sessionsEnded = 0;
    std::vector<asio::ip::tcp::socket*> m_live;  // sockets to shut down when stopping
};

}  // namespace orvane::test
