#include "tests/support/file_ftp_server.h"

#include <algorithm>
#include <chrono>

namespace orvane::test {

using asio::ip::tcp;

namespace {

bool SendLine(tcp::socket& socket, const std::string& line) {
    asio::error_code error;
    asio::write(socket, asio::buffer(line + "\r\n"), error);
    return !error;
}

// One command line without its CR LF; false when the client has gone.
bool ReadCommand(tcp::socket& socket, std::string& pending, std::string& line) {
    for (;;) {
        const std::size_t lf = pending.find('\n');
        if (lf != std::string::npos) {
            line = pending.substr(0, lf);
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            pending.erase(0, lf + 1);
            return true;
        }
        char block[1024];
        asio::error_code error;
        const std::size_t count = socket.read_some(asio::buffer(block), error);
        if (error) {
            return false;
        }
        pending.append(block, count);
    }
}

// "h1,h2,h3,h4,p1,p2" as an endpoint; false when it is not one.
bool ParsePort(const std::string& argument, tcp::endpoint& target) {
    unsigned v[6] = {};
    std::size_t at = 0;
    for (int i = 0; i < 6; ++i) {
        std::size_t used = 0;
        try {
            v[i] = static_cast<unsigned>(std::stoul(argument.substr(at), &used));
        } catch (...) {
            return false;
        }
        at += used + 1;
    }
    const asio::ip::address_v4 address(asio::ip::address_v4::bytes_type{
        static_cast<unsigned char>(v[0]), static_cast<unsigned char>(v[1]),
        static_cast<unsigned char>(v[2]), static_cast<unsigned char>(v[3])});
    target = tcp::endpoint(address, static_cast<unsigned short>(v[4] * 256 + v[5]));
    return true;
}

}  // namespace

FileFtpServer::FileFtpServer(const std::string& address)
    : m_address(address), m_acceptor(m_context) {
    const tcp::endpoint endpoint(asio::ip::make_address(address), 0);
    m_acceptor.open(endpoint.protocol());
    m_acceptor.set_option(tcp::acceptor::reuse_address(true));
    m_acceptor.bind(endpoint);
    m_acceptor.listen();
    m_port = m_acceptor.local_endpoint().port();
}

FileFtpServer::~FileFtpServer() {
    m_stopping = true;
    asio::error_code ignored;
    // A blocking accept does not end when its acceptor is closed: a connection wakes it.
    {
        tcp::socket wake(m_context);
        wake.connect(m_acceptor.local_endpoint(ignored), ignored);
        if (m_acceptThread.joinable()) {
            m_acceptThread.join();
        }
    }
    m_acceptor.close(ignored);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& socket : m_live) {
            socket->shutdown(tcp::socket::shutdown_both, ignored);
        }
    }
    for (std::thread& thread : m_threads) {
        thread.join();
    }
}

void FileFtpServer::CutFile(const std::string& name, std::uint64_t offset, int times) {
    m_cuts[name] = Cut{offset, times};
}

void FileFtpServer::Start() {
    m_acceptThread = std::thread([this] { Accept(); });
}

void FileFtpServer::Accept() {
    for (;;) {
        auto control = std::make_shared<tcp::socket>(m_context);
        asio::error_code error;
        m_acceptor.accept(*control, error);
        if (error || m_stopping) {
            return;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_live.push_back(control);
        const std::size_t index = m_sessions.size();
        m_sessions.emplace_back();
        m_threads.emplace_back([this, index, control] { Serve(index, control); });
    }
}

void FileFtpServer::Record(std::size_t index, const std::string& line) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sessions[index].push_back(line);
}

void FileFtpServer::Serve(std::size_t index, std::shared_ptr<tcp::socket> control) {
    bool counted = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_maxSessions > 0 && m_open >= m_maxSessions) {
            ++m_refused;
        } else {
            ++m_open;
            counted = true;
        }
    }
    struct Leave {
        FileFtpServer& server;
        bool counted;
        bool loggedIn = false;
        ~Leave() {
            std::lock_guard<std::mutex> lock(server.m_mutex);
            server.m_open -= counted ? 1 : 0;
            server.m_loggedIn -= loggedIn ? 1 : 0;
        }
    } leave{*this, counted};
    if (!counted) {
        SendLine(*control, "421 Too many connections from your address.");
        asio::error_code ignored;
        control->shutdown(tcp::socket::shutdown_both, ignored);
        control->close(ignored);
        return;
    }
    SendLine(*control, "220 File FTP ready");
    std::string pending;
    std::string line;
    tcp::endpoint target;
    std::uint64_t restart = 0;
    auto loggedIn = [&] {
        std::lock_guard<std::mutex> lock(m_mutex);
        leave.loggedIn = true;
        m_mostAtOnce = std::max(m_mostAtOnce, ++m_loggedIn);
    };
    while (!m_stopping && ReadCommand(*control, pending, line)) {
        Record(index, line);
        const std::string verb = line.substr(0, line.find(' '));
        const std::string argument = line.size() > verb.size() ? line.substr(verb.size() + 1) : "";
        if (verb == "USER") {
            if (m_askPassword) {
                SendLine(*control, "331 Please specify the password.");
            } else {
                loggedIn();
                SendLine(*control, "230 Login successful.");
            }
        } else if (verb == "PASS") {
            loggedIn();
            SendLine(*control, "230 Login successful.");
        } else if (verb == "PORT") {
            SendLine(*control, ParsePort(argument, target) ? "200 PORT command successful."
                                                           : "500 Illegal PORT command.");
        } else if (verb == "REST") {
            if (m_refuseRest) {
                SendLine(*control, "502 REST not implemented.");
            } else {
                restart = std::stoull(argument);
                SendLine(*control, "350 Restart position accepted (" + argument + ").");
            }
        } else if (verb == "RETR") {
            const bool sent = Transfer(*control, target, argument, restart);
            restart = 0;
            if (!sent) {
                break;
            }
        } else if (verb == "QUIT") {
            SendLine(*control, "221 Goodbye.");
            break;
        } else {
            SendLine(*control, "502 Not implemented.");
        }
    }
    asio::error_code ignored;
    control->close(ignored);
}

bool FileFtpServer::Transfer(tcp::socket& control, const tcp::endpoint& target,
                             const std::string& name, std::uint64_t from) {
    const auto found = m_files.find(name);
    if (found == m_files.end()) {
        return SendLine(control, "550 Failed to open file.");
    }
    const std::string& bytes = found->second;
    std::uint64_t end = bytes.size();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto cut = m_cuts.find(name);
        if (cut != m_cuts.end() && cut->second.times > 0) {
            --cut->second.times;
            end = std::min<std::uint64_t>(end, cut->second.offset);
        }
    }
    const bool cut = end < bytes.size();
    from = std::min<std::uint64_t>(from, bytes.size());
    tcp::socket data(control.get_executor());
    asio::error_code error;
    data.connect(target, error);
    if (error) {
        return SendLine(control, "425 Failed to establish connection.");
    }
    const std::string size = m_announce ? " (" + std::to_string(bytes.size()) + " bytes)." : ".";
    if (!SendLine(control, "150 Opening BINARY mode data connection for " + name + size)) {
        return false;
    }
    std::uint64_t at = from;
    while (at < end && !m_stopping) {
        const std::uint64_t step =
            m_blockSize > 0 ? std::min<std::uint64_t>(m_blockSize, end - at) : end - at;
        asio::write(data, asio::buffer(bytes.data() + at, step), error);
        if (error) {
            break;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_sent[name] += step;
        }
        at += step;
        if (m_gapMs > 0 && at < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(m_gapMs));
        }
    }
    data.shutdown(tcp::socket::shutdown_both, error);
    data.close(error);
    return SendLine(control, cut || at < end ? "426 Connection closed; transfer aborted."
                                             : "226 Transfer complete.");
}

std::vector<std::vector<std::string>> FileFtpServer::Sessions() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sessions;
}

std::uint64_t FileFtpServer::BytesSent(const std::string& name) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_sent.find(name);
    return found == m_sent.end() ? 0 : found->second;
}

std::uint64_t FileFtpServer::BytesSent() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::uint64_t total = 0;
    for (const auto& [name, bytes] : m_sent) {
        total += bytes;
    }
    return total;
}

int FileFtpServer::MostAtOnce() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mostAtOnce;
}

int FileFtpServer::Refused() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_refused;
}

}  // namespace orvane::test
