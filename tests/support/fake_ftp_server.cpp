#include "tests/support/fake_ftp_server.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>

namespace orvane::test {
namespace {

using asio::ip::tcp;

// Upper-cases the text before the first blank or line end, so "retr a.dat" is looked up as RETR. A
// line with none of these is taken whole.
std::string VerbOf(const std::string& line) {
    std::string verb = line.substr(0, line.find_first_of(" \r\n"));
    for (char& c : verb) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return verb;
}

// "PORT h1,h2,h3,h4,p1,p2" names the client's listener.
bool ParsePort(const std::string& line, tcp::endpoint& target) {
    unsigned v[6] = {};
    if (std::sscanf(line.c_str(), "PORT %u,%u,%u,%u,%u,%u", &v[0], &v[1], &v[2], &v[3], &v[4],
                    &v[5]) != 6) {
        return false;
    }
    const asio::ip::address_v4::bytes_type bytes{
        static_cast<unsigned char>(v[0]), static_cast<unsigned char>(v[1]),
        static_cast<unsigned char>(v[2]), static_cast<unsigned char>(v[3])};
    target =
        tcp::endpoint(asio::ip::address_v4(bytes), static_cast<std::uint16_t>((v[4] << 8) | v[5]));
    return true;
}

}  // namespace

FakeFtpServer::FakeFtpServer(const std::string& address) : FakeFtpServer(address, 0) {}

FakeFtpServer::FakeFtpServer(const std::string& address, std::uint16_t port)
    : m_address(address), m_acceptor(m_context) {
    const tcp::endpoint endpoint(asio::ip::make_address(address), port);
    m_acceptor.open(endpoint.protocol());
    if (port != 0) {
        // A fixed port may still have connections of an earlier server in TIME-WAIT.
        m_acceptor.set_option(tcp::acceptor::reuse_address(true));
    }
    m_acceptor.bind(endpoint);
    m_acceptor.listen();
    m_port = m_acceptor.local_endpoint().port();
    m_greeting.reply = "220 Fake FTP ready\r\n";
}

FakeFtpServer::~FakeFtpServer() {
    {
        // Run checks m_stopping and registers its control socket under this same lock, so that
        // socket is either in m_live and shut down here, or never served. The shutdown ends a
        // blocking read on the session thread.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        for (tcp::socket* socket : m_live) {
            asio::error_code ignored;
            socket->shutdown(tcp::socket::shutdown_both, ignored);
        }
    }
    m_changed.notify_all();
    if (m_thread.joinable()) {
        // Wake the accept with a connection of our own.
        asio::io_context context;
        tcp::socket wake(context);
        asio::error_code ignored;
        wake.connect(m_acceptor.local_endpoint(ignored), ignored);
        m_thread.join();
    }
}

void FakeFtpServer::Greeting(Response response) {
    m_greeting = std::move(response);
}

// Responses to one verb queue up in call order. Run's thread reads the script and the greeting
// without the lock, so both must be complete before Start.
void FakeFtpServer::On(const std::string& verb, Response response) {
    m_script[verb].push_back(std::move(response));
}

void FakeFtpServer::Start() {
    m_thread = std::thread([this] { Run(); });
}

std::string FakeFtpServer::Recorded() {
    std::unique_lock<std::mutex> lock(m_mutex);
    // Waits until each accepted session has ended, so the text is whole. After five seconds it
    // returns what has arrived by then; a connection not yet accepted isn't waited for.
    m_changed.wait_for(lock, std::chrono::seconds(5),
                       [this] { return m_sessionsEnded == m_sessions; });
    return m_received;
}

std::string FakeFtpServer::ReceivedSoFar() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

int FakeFtpServer::Sessions() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sessions;
}

asio::ip::tcp::endpoint FakeFtpServer::LastDataTarget() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_dataTarget;
}

asio::ip::tcp::endpoint FakeFtpServer::ControlPeer() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_controlPeer;
}

int FakeFtpServer::StrayConnections() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_strays;
}

bool FakeFtpServer::StraysRefused() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_straysRefused;
}

// Pauses the session thread, yet wakes at once when the destructor sets m_stopping. True means the
// full time passed, false that the caller should give up.
bool FakeFtpServer::Sleep(int milliseconds) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return !m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds),
                               [this] { return m_stopping; });
}

FakeFtpServer::Response FakeFtpServer::Next(const std::string& verb) {
    const auto found = m_script.find(verb);
    if (found == m_script.end() || found->second.empty()) {
        Response response;
        response.reply = verb == "PORT" ? "200 OK\r\n" : "502 Not scripted\r\n";
        return response;
    }
    // The last response repeats once the queue is used up: with two scripted, the uses get index
    // 0, 1, 1 and so on.
    std::size_t& used = m_used[verb];
    const std::size_t index = std::min(used, found->second.size() - 1);
    ++used;
    return found->second[index];
}

void FakeFtpServer::Run() {
    for (;;) {
        tcp::socket control(m_context);
        asio::error_code error;
        m_acceptor.accept(control, error);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The destructor's wake-up connection ends here, before it could count as a session.
            if (m_stopping || error) {
                return;
            }
            ++m_sessions;
            m_live.push_back(&control);
            m_controlPeer = control.remote_endpoint(error);
        }
        // Without this, the system could merge the single bytes of a slow reply into larger
        // packets.
        control.set_option(tcp::no_delay(true), error);
        Serve(control);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The list holds a pointer to a local socket, so it must go before the socket does.
            m_live.erase(std::remove(m_live.begin(), m_live.end(), &control), m_live.end());
            ++m_sessionsEnded;
        }
        m_changed.notify_all();
    }
}

bool FakeFtpServer::SendSlowly(tcp::socket& socket, const std::string& bytes, int dripMs) {
    asio::error_code error;
    if (dripMs <= 0) {
        asio::write(socket, asio::buffer(bytes), error);
        return !error;
    }
    // A pause follows each byte, the last included: four bytes at 10 ms take at least 40 ms.
    for (char c : bytes) {
        asio::write(socket, asio::buffer(&c, 1), error);
        if (error || !Sleep(dripMs)) {
            return false;
        }
    }
    return true;
}

void FakeFtpServer::Serve(tcp::socket& control) {
    Respond(control, m_greeting);
    if (m_greeting.hangUp) {
        return;
    }
    asio::streambuf input;
    for (;;) {
        asio::error_code error;
        // One read may bring several lines, but length ends at the first newline. If "USER a" and
        // "PASS b" arrive together, 8 bytes are consumed with CR LF, and the rest stays in input
        // for the next round.
        const std::size_t length = asio::read_until(control, input, "\n", error);
        if (error) {
            return;
        }
        std::string line(asio::buffers_begin(input.data()),
                         asio::buffers_begin(input.data()) + static_cast<std::ptrdiff_t>(length));
        input.consume(length);
        {
            // Recorded before the reply goes out, so a client that has its answer finds the
            // command in ReceivedSoFar.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_received += line;
        }
        const std::string verb = VerbOf(line);
        if (verb == "PORT") {
            std::lock_guard<std::mutex> lock(m_mutex);
            ParsePort(line, m_dataTarget);
        }
        const Response response = Next(verb);
        Respond(control, response);
        if (response.hangUp) {
            return;
        }
    }
}

// Runs in a fixed order: reply, then hang-up or transfer, then the final reply. A failed or
// interrupted reply drops all that follows. finalDelayMs counts only without a transfer; with one,
// the final reply follows as soon as SendData returns, even if no data connection came about.
void FakeFtpServer::Respond(tcp::socket& control, const Response& response) {
    if (!response.reply.empty() && !SendSlowly(control, response.reply, response.dripMs)) {
        return;
    }
    if (response.hangUp) {
        asio::error_code ignored;
        control.shutdown(tcp::socket::shutdown_both, ignored);
        return;
    }
    if (response.transfer) {
        SendData(control, *response.transfer);
        if (!response.finalReply.empty()) {
            asio::error_code ignored;
            asio::write(control, asio::buffer(response.finalReply), ignored);
        }
    } else if (!response.finalReply.empty()) {
        if (Sleep(response.finalDelayMs)) {
            asio::error_code ignored;
            asio::write(control, asio::buffer(response.finalReply), ignored);
        }
    }
}

void FakeFtpServer::SendStrays(const Transfer& transfer) {
    // At most a minute of strays, should a client never give up.
    constexpr int kMostStrays = 6000;
    for (int i = 0; i < (transfer.straysKeepComing ? kMostStrays : 1); ++i) {
        asio::error_code error;
        tcp::socket stray(m_context);
        // Binding to strayAddress makes the client see a peer other than the server's own address.
        const tcp::endpoint from(asio::ip::make_address(transfer.strayAddress), 0);
        stray.open(from.protocol(), error);
        stray.bind(from, error);
        stray.connect(m_dataTarget, error);
        if (error) {
            std::lock_guard<std::mutex> lock(m_mutex);
            // A refused connection shows that nothing listens on the client's data port any more.
            m_straysRefused = error == asio::error::connection_refused;
            return;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Counts connections the client's system completed, whether or not the client goes on
            // to accept them.
            ++m_strays;
        }
        asio::write(stray, asio::buffer(std::string("STRAY DATA")), error);
        stray.close(error);
        if (transfer.straysKeepComing && !Sleep(10)) {
            return;
        }
    }
}

// Runs on the session thread, so no further command is read until the transfer is over. Strays go
// first, to reach the client's listener ahead of the genuine connection.
void FakeFtpServer::SendData(tcp::socket& control, const Transfer& transfer) {
    asio::error_code error;
    if (!transfer.strayAddress.empty()) {
        SendStrays(transfer);
    }
    if (!transfer.serverConnects) {
        return;
    }
    tcp::socket data(m_context);
    const tcp::endpoint from(asio::ip::make_address(m_address), 0);
    data.open(from.protocol(), error);
    data.bind(from, error);
    data.connect(m_dataTarget, error);
    if (error) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_live.push_back(&data);
    }
    const std::size_t count = std::min(transfer.sendOnly, transfer.data.size());
    // A blockSize of 0 sends everything in one write. Otherwise 10 bytes in blocks of 4 go out as
    // 4, 4 and 2, with a gap before the second and the third.
    const std::size_t block = transfer.blockSize > 0 ? transfer.blockSize : count;
    for (std::size_t at = 0; at < count && !error; at += block) {
        if (at > 0 && !Sleep(transfer.blockGapMs)) {
            break;
        }
        asio::write(data, asio::buffer(transfer.data.data() + at, std::min(block, count - at)),
                    error);
    }
    if (!transfer.controlReplyWhileOpen.empty()) {
        asio::error_code ignored;
        asio::write(control, asio::buffer(transfer.controlReplyWhileOpen), ignored);
    }
    switch (transfer.end) {
        case Transfer::End::Close:
            // The client reads the end of the stream after the last byte sent.
            data.shutdown(tcp::socket::shutdown_send, error);
            break;
        case Transfer::End::Reset:
            // With a linger time of zero, the close below resets the connection instead of ending
            // it in order.
            data.set_option(asio::socket_base::linger(true, 0), error);
            break;
        case Transfer::End::Stall: {
            // Hold the connection open until the client gives up on it.
            char byte;
            // Returns when the client closes or sends something, or when the destructor shuts the
            // socket down through m_live.
            data.read_some(asio::buffer(&byte, 1), error);
            break;
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_live.erase(std::remove(m_live.begin(), m_live.end(), &data), m_live.end());
    }
    data.close(error);
}

}  // namespace orvane::test
