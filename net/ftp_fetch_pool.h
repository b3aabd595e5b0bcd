#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "net/fetch_pool.h"
#include "net/ftp_session.h"
#include "net/socket_io.h"

namespace orvane::net {

// Tries of each file a pool of the update run makes: a cut session costs a file no more.
inline constexpr int kFtpFetchAttempts = 3;

// Several FTP downloads at once over a few sessions to one server, on one io_context that runs
// on the calling thread. Each session connects and logs in once as FtpClient does (USER, and
// PASS when asked with 331), then fetches one file after the other with FtpClient's commands
// (PORT, then REST when the sink already holds the file's first bytes, then RETR; the server
// opens the data connection to us, from its own address only). A file is tried up to
// `attempts` times; a session that breaks is closed and another one opened for what is
// queued. A server that refuses a further session (421, a refused or reset connection) while
// others are logged in keeps the count at those. Every wait (the connect, each reply line,
// the data connection, the gap between blocks) is bounded by the time-out. Nothing runs unless
// the caller polls or waits; waits keep the window alive.
class FtpFetchPool final : public FetchPool {
public:
    // `server`: the server in use, with its time-out; `sessions`: the most at once.
    FtpFetchPool(thostinfo server, std::size_t sessions, int attempts);
    ~FtpFetchPool() override;
    FtpFetchPool(const FtpFetchPool&) = delete;
    FtpFetchPool& operator=(const FtpFetchPool&) = delete;

    // Queues `remoteName` (as RETR names it) for the next free session. `sizeLimit`, unless
    // kNoSizeLimit, is the size expected of the file: a download announced larger is not
    // read, one running past it fails with NetError::DataOverLimit (the bytes that arrived
    // stay counted).
    Id Start(std::string remoteName, FetchSink& sink,
             std::uint64_t sizeLimit = kNoSizeLimit) override;
    // The largest download a fetch without a size limit accepts.
    void SetMaxBody(std::uint64_t bytes) override { m_maxBody = bytes; }
    // The slowest data connection an attempt keeps up. Time in which the pool was not run at
    // all does not count against it.
    void SetMinRate(const RateFloor& floor) override { m_rate = floor; }

    // `failure` is the text a person sees when the last attempt failed: the server's name,
    // then its reply line or the cause and what to do.
    const FetchResult& Result(Id id) const override;
    std::size_t Running() const override;

    void Poll(std::chrono::milliseconds slice) override;
    void PollFor(Id id, std::chrono::milliseconds slice) override;
    void PollReady(std::chrono::milliseconds budget) override;
    void Wait(Id id) override;
    // Stops a fetch at once: a session that was transferring it is closed (it is out of step
    // with the server), its sink is not called again, and it is done with operation_aborted.
    void Cancel(Id id) override;
    void CancelAll() override;

    // Sessions allowed at once now: `sessions` until the server refuses one more.
    std::size_t SessionLimit() const { return m_limit; }
    // Sessions opened so far (logged in or not), for tests and the bench.
    std::size_t SessionsOpened() const { return m_opened; }

private:
    struct Fetch;
    struct Session;
    using FetchPtr = std::shared_ptr<Fetch>;
    using SessionPtr = std::shared_ptr<Session>;

    void Dispatch();
    void OpenSession(const FetchPtr& fetch);
    void ReadControl(const SessionPtr& session);
    void ControlLines(const SessionPtr& session);
    // The control connection failed or said something that is no reply: the session ends,
    // and with it the login or the attempt that ran on it.
    void Broken(const SessionPtr& session, std::error_code error);
    std::string OverLimitText(const Fetch& fetch) const;
    // A failure the server's reply line says, as a person sees it: after the server's name.
    std::string ReplyText(const std::string& line) const;
    void OnReply(const SessionPtr& session, int code, const std::string& line);
    void Send(const SessionPtr& session, std::string command);
    void LoggedIn(const SessionPtr& session);
    void BeginTransfer(const SessionPtr& session, const FetchPtr& fetch);
    void SendRetr(const SessionPtr& session);
    void AcceptData(const SessionPtr& session);
    void ReadData(const SessionPtr& session);
    void DataEnded(const SessionPtr& session);
    void MaybeComplete(const SessionPtr& session);
    void LoginFailed(const SessionPtr& session, std::error_code error, int code,
                     const std::string& text);
    // The attempt of the session's fetch ended; `inStep`: the control connection may serve
    // the next file.
    void EndAttempt(const SessionPtr& session, std::error_code error, const std::string& text,
                    bool inStep);
    void FailAttempt(const FetchPtr& fetch, std::error_code error, const std::string& text);
    void CloseSession(const SessionPtr& session);
    void ArmTimer(const SessionPtr& session);
    void ArmWake(const SessionPtr& session);
    void Resume();
    std::string Describe(const std::error_code& error) const;

    asio::io_context m_context{1};
    thostinfo m_server;
    std::size_t m_limit;
    int m_attempts;
    std::uint64_t m_maxBody;
    RateFloor m_rate;
    std::size_t m_opened = 0;
    std::chrono::steady_clock::time_point m_lastRun = std::chrono::steady_clock::now();
    std::vector<FetchPtr> m_fetches;
    std::deque<FetchPtr> m_queue;  // waiting for a session, in the order started
    std::vector<SessionPtr> m_sessions;
};

}  // namespace orvane::net
