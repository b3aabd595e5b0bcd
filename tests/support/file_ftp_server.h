#pragma once

#include <asio.hpp>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvane::test {

// An FTP server of files on a loopback address and a port of the system's choice that serves
// several sessions at once, each on a thread of its own: USER (331 when a password is asked
// for), PASS, PORT, REST, RETR (active mode: it connects to the last PORT), QUIT. It records
// each session's commands, so a test can assert the exact dialogue of every session, and
// counts the data bytes it sent. Configure it completely, then Start().
class FileFtpServer {
public:
    explicit FileFtpServer(const std::string& address = "127.0.0.1");
    ~FileFtpServer();
    FileFtpServer(const FileFtpServer&) = delete;
    FileFtpServer& operator=(const FileFtpServer&) = delete;

    void AddFile(const std::string& name, std::string bytes) { m_files[name] = std::move(bytes); }
    void RemoveFile(const std::string& name) { m_files.erase(name); }
    // Sessions beyond this many at once are greeted with 421 and closed (0: no bound).
    void SetMaxSessions(int sessions) { m_maxSessions = sessions; }
    // USER answers 331 and PASS 230 (otherwise USER answers 230).
    void SetAskPassword(bool ask) { m_askPassword = ask; }
    // REST is refused with 502.
    void SetRefuseRest(bool refuse) { m_refuseRest = refuse; }
    // The first `times` transfers of `name` stop after `offset` bytes of the file (counted
    // from its start): the data connection is closed and 426 follows.
    void CutFile(const std::string& name, std::uint64_t offset, int times = 1);
    // The announced size of RETR's 150 reply: the whole file (default), or none.
    void SetAnnounceSize(bool announce) { m_announce = announce; }
    // A file is sent in blocks of this size, `gapMs` apart (0: at once).
    void SetPace(std::size_t blockSize, int gapMs) {
        m_blockSize = blockSize;
        m_gapMs = gapMs;
    }
    void Start();

    std::string Address() const { return m_address; }
    std::uint16_t Port() const { return m_port; }

    // The commands of each session so far, in order of their connection, each line without
    // its CR LF.
    std::vector<std::vector<std::string>> Sessions();
    // Data bytes sent for `name` over all transfers, and for every file.
    std::uint64_t BytesSent(const std::string& name);
    std::uint64_t BytesSent();
    // The most sessions that were logged in at once, and how many were turned away with 421.
    int MostAtOnce();
    int Refused();

private:
    struct Cut {
        std::uint64_t offset = 0;
        int times = 0;
    };
    void Accept();
    void Serve(std::size_t index, std::shared_ptr<asio::ip::tcp::socket> control);
    void Record(std::size_t index, const std::string& line);
    bool Transfer(asio::ip::tcp::socket& control, const asio::ip::tcp::endpoint& target,
                  const std::string& name, std::uint64_t from);

    std::string m_address;
    asio::io_context m_context;
    asio::ip::tcp::acceptor m_acceptor;
    std::uint16_t m_port = 0;
    std::map<std::string, std::string> m_files;
    std::map<std::string, Cut> m_cuts;
    int m_maxSessions = 0;
    bool m_askPassword = false;
    bool m_refuseRest = false;
    bool m_announce = true;
    std::size_t m_blockSize = 0;
    int m_gapMs = 0;

    std::thread m_acceptThread;
    std::mutex m_mutex;
    std::vector<std::thread> m_threads;
    std::vector<std::vector<std::string>> m_sessions;
    std::vector<std::shared_ptr<asio::ip::tcp::socket>> m_live;
    std::map<std::string, std::uint64_t> m_sent;
    int m_loggedIn = 0;
    int m_mostAtOnce = 0;
    int m_open = 0;
    int m_refused = 0;
    std::atomic<bool> m_stopping{false};
};

}  // namespace orvane::test
