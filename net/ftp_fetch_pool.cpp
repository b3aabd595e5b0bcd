#include "net/ftp_fetch_pool.h"

#include <algorithm>
#include <utility>

#include "net/ftp_reply.h"
#include "platform/pump.h"

namespace orvane::net {
namespace {

// Each session reads its data in blocks of this size and its replies in smaller ones.
constexpr std::size_t kDataBlock = 64 * 1024;
constexpr std::size_t kControlBlock = 4 * 1024;

// Replies are judged as FtpClient judges them.
using ftp_codes::kFirstFinalFailure;
using ftp_codes::kFirstLoginFailure;
using ftp_codes::kFirstPreliminary;
using ftp_codes::kFirstStepFailure;
using ftp_codes::kLastFailure;
using ftp_codes::kLastPreliminary;
using ftp_codes::kNeedPassword;
using ftp_codes::kRestAccepted;
using ftp_codes::Within;
// A server that has as many sessions as it takes greets a further one with this and closes.
constexpr int kServiceNotAvailable = 421;

// How a server turns away one session more than it takes.
bool RefusedAsBusy(const std::error_code& error, int code) {
    return code == kServiceNotAvailable || error == asio::error::connection_refused ||
           error == asio::error::connection_reset || error == asio::error::connection_aborted ||
           error == asio::error::eof;
}

asio::ip::address Unmapped(asio::ip::address address) {
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
    }
    return address;
}

using Clock = std::chrono::steady_clock;

}  // namespace

struct FtpFetchPool::Fetch {
    std::string name;
    FetchSink* sink = nullptr;
    std::uint64_t sizeLimit = kNoSizeLimit;
    FetchResult result;
    bool cancelled = false;
};

struct FtpFetchPool::Session {
    explicit Session(asio::io_context& context)
        : control(context), data(context), acceptor(context), timer(context), resolver(context) {}

    enum class Phase { Connecting, Greeting, User, Pass, Idle, Port, Rest, Retr, Transfer };

    tcp::socket control;
    tcp::socket data;
    tcp::acceptor acceptor;
    asio::steady_timer timer;
    tcp::resolver resolver;
    Phase phase = Phase::Connecting;
    bool closed = false;
    asio::ip::address server;  // the address the control connection reaches
    std::string inbox;         // control bytes not yet cut into lines
    int replyLines = 0;        // lines of the reply being read
    std::shared_ptr<std::vector<char>> controlBlock;
    std::shared_ptr<std::vector<char>> dataBlock;
    int served = 0;  // files this session has transferred

    // The file of the current attempt, and how far its transfer has come. `transfer` counts
    // the attempts this session began: a file tried again on the same session is the same
    // fetch, so a data handler of the attempt before it (its socket closed under it, its
    // completion still on its way) knows itself stale by this number.
    FetchPtr fetch;
    std::uint64_t transfer = 0;
    std::uint64_t held = 0;        // what the sink held when the attempt began
    std::uint64_t resumeFrom = 0;  // what the server agreed to skip (REST)
    std::int64_t announced = 0;
    std::uint64_t bound = 0;  // the most the file may come to
    bool portAnswered = false;
    bool dataOpen = false;
    bool dataEnded = false;
    bool finalSeen = false;
    bool controlGone = false;  // the server closed the control connection after its final reply
    RateFloor rate;
    Clock::time_point waitEnd = Clock::time_point::max();
};

FtpFetchPool::FtpFetchPool(thostinfo server, std::size_t sessions, int attempts)
    : m_server(std::move(server)),
      m_limit(std::max<std::size_t>(1, sessions)),
      m_attempts(std::max(1, attempts)),
      m_maxBody(kNoSizeLimit) {}

FtpFetchPool::~FtpFetchPool() {
    CancelAll();
    // No word to the server, as a freed client says none.
    while (!m_sessions.empty()) {
        CloseSession(m_sessions.back());
    }
}

std::string FtpFetchPool::Describe(const std::error_code& error) const {
    return ServerErrorText(error, ServerName(m_server.host, m_server.port));
}

FtpFetchPool::Id FtpFetchPool::Start(std::string remoteName, FetchSink& sink,
                                     std::uint64_t sizeLimit) {
    auto fetch = std::make_shared<Fetch>();
    fetch->name = std::move(remoteName);
    fetch->sink = &sink;
    fetch->sizeLimit = sizeLimit;
    const Id id = m_fetches.size();
    m_fetches.push_back(fetch);
    // A line break would end RETR early and let the rest be read as a command of its own.
    if (fetch->name.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
        fetch->result.error = make_error_code(NetError::LineBreakInCommand);
        fetch->result.failure = Describe(fetch->result.error);
        fetch->result.done = true;
        return id;
    }
    m_queue.push_back(fetch);
    Dispatch();
    return id;
}

const FetchResult& FtpFetchPool::Result(Id id) const {
    return m_fetches.at(id)->result;
}

std::size_t FtpFetchPool::Running() const {
    return static_cast<std::size_t>(std::count_if(m_fetches.begin(), m_fetches.end(),
                                                  [](const auto& f) { return !f->result.done; }));
}

void FtpFetchPool::Dispatch() {
    m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(),
                                 [](const FetchPtr& f) { return f->result.done; }),
                  m_queue.end());
    // Logged-in sessions take the queued files first: no new login for what an idle one can do.
    for (std::size_t i = 0; i < m_sessions.size() && !m_queue.empty(); ++i) {
        const SessionPtr session = m_sessions[i];
        if (session->phase == Session::Phase::Idle && !session->fetch) {
            FetchPtr fetch = m_queue.front();
            m_queue.pop_front();
            BeginTransfer(session, fetch);
        }
    }
    while (!m_queue.empty() && m_sessions.size() < m_limit) {
        FetchPtr fetch = m_queue.front();
        m_queue.pop_front();
        OpenSession(fetch);
    }
}

void FtpFetchPool::OpenSession(const FetchPtr& fetch) {
    auto session = std::make_shared<Session>(m_context);
    session->fetch = fetch;
    m_sessions.push_back(session);
    ++m_opened;
    if (m_server.port < 0 || m_server.port > 65535) {
        LoginFailed(session, asio::error::invalid_argument, 0, {});
        return;
    }
    const auto port = static_cast<std::uint16_t>(m_server.port);
    auto connect = [this, session](std::vector<tcp::endpoint> endpoints) {
        ArmTimer(session);
        asio::async_connect(session->control, endpoints,
                            [this, session](const asio::error_code& error, const tcp::endpoint&) {
                                if (session->closed) {
                                    return;
                                }
                                if (error) {
                                    LoginFailed(session, error, 0, {});
                                    return;
                                }
                                asio::error_code ignored;
                                session->control.set_option(tcp::no_delay(true), ignored);
                                session->server =
                                    Unmapped(session->control.remote_endpoint(ignored).address());
                                session->phase = Session::Phase::Greeting;
                                ArmTimer(session);
                                ReadControl(session);
                            });
    };
    asio::error_code error;
    const asio::ip::address_v4 direct = asio::ip::make_address_v4(m_server.host, error);
    if (!error) {
        connect({tcp::endpoint(direct, port)});
        return;
    }
    ArmTimer(session);
    session->resolver.async_resolve(
        tcp::v4(), m_server.host, std::to_string(port), tcp::resolver::numeric_service,
        [this, session, connect](const asio::error_code& e, tcp::resolver::results_type results) {
            if (session->closed) {
                return;
            }
            if (e || results.empty()) {
                LoginFailed(session, e ? e : make_error_code(asio::error::host_not_found), 0, {});
                return;
            }
            std::vector<tcp::endpoint> endpoints;
            for (const auto& entry : results) {
                endpoints.push_back(entry.endpoint());
            }
            connect(std::move(endpoints));
        });
}

void FtpFetchPool::ReadControl(const SessionPtr& session) {
    if (!session->controlBlock) {
        session->controlBlock = std::make_shared<std::vector<char>>(kControlBlock);
    }
    std::shared_ptr<std::vector<char>> block = session->controlBlock;
    session->control.async_read_some(
        asio::buffer(*block),
        [this, session, block](const asio::error_code& error, std::size_t count) {
            if (session->closed) {
                return;
            }
            if (count > 0) {
                session->inbox.append(block->data(), count);
                ControlLines(session);
                if (session->closed) {
                    return;
                }
            }
            if (!error) {
                ReadControl(session);
                return;
            }
            if (session->phase == Session::Phase::Transfer && session->finalSeen) {
                session->controlGone = true;  // the data may still come to its end
                return;
            }
            Broken(session, error);
        });
}

void FtpFetchPool::Broken(const SessionPtr& session, std::error_code error) {
    using Phase = Session::Phase;
    switch (session->phase) {
        case Phase::Connecting:
        case Phase::Greeting:
        case Phase::User:
        case Phase::Pass:
            LoginFailed(session, error, 0, {});
            return;
        case Phase::Idle:
            // A server that ends an idle session (its own time-out) costs nothing.
            CloseSession(session);
            Dispatch();
            return;
        default:
            EndAttempt(session, error, {}, false);
            return;
    }
}

void FtpFetchPool::ControlLines(const SessionPtr& session) {
    for (;;) {
        const std::size_t lf = session->inbox.find('\n');
        if (lf == std::string::npos) {
            if (session->inbox.size() >= kMaxLineLength) {
                Broken(session, make_error_code(NetError::LineTooLong));
            }
            return;
        }
        if (lf + 1 > kMaxLineLength) {
            Broken(session, make_error_code(NetError::LineTooLong));
            return;
        }
        const std::string raw = session->inbox.substr(0, lf + 1);
        session->inbox.erase(0, lf + 1);
        const std::string line(StripLineEnd(raw));
        if (session->phase == Session::Phase::Idle) {
            continue;  // nothing was asked; whatever the server says now answers nothing
        }
        ArmTimer(session);  // each line of a reply gets the whole time-out
        if (++session->replyLines > kMaxReplyLines) {
            Broken(session, make_error_code(NetError::ReplyTooLong));
            return;
        }
        // The size comes in the preliminary reply, on whichever of its lines names it first.
        if (session->phase == Session::Phase::Retr && session->announced == 0) {
            session->announced = ByteTotalFromLine(line);
        }
        if (IsContinuedLine(line)) {
            continue;
        }
        session->replyLines = 0;
        const int code = ReplyCode(line);
        if (code < 0) {
            Broken(session, make_error_code(NetError::MalformedReply));
            return;
        }
        OnReply(session, code, line);
        if (session->closed) {
            return;
        }
    }
}

void FtpFetchPool::Send(const SessionPtr& session, std::string command) {
    auto line = std::make_shared<std::string>(std::move(command));
    line->append("\r\n");
    ArmTimer(session);
    asio::async_write(session->control, asio::buffer(*line),
                      [this, session, line](const asio::error_code& error, std::size_t) {
                          if (!session->closed && error) {
                              Broken(session, error);
                          }
                      });
}

void FtpFetchPool::OnReply(const SessionPtr& session, int code, const std::string& line) {
    using Phase = Session::Phase;
    if (session->fetch && session->phase >= Phase::Port) {
        session->fetch->result.replyCode = code;
    }
    switch (session->phase) {
        case Phase::Connecting:
        case Phase::Idle:
            return;
        case Phase::Greeting:
            // A server with all the sessions it takes says so in its greeting, then closes.
            if (code == kServiceNotAvailable) {
                LoginFailed(session, {}, code, ReplyText(line));
                return;
            }
            session->phase = Phase::User;
            Send(session, "USER " + m_server.userId);
            return;
        case Phase::User:
            if (Within(code, kFirstLoginFailure, kLastFailure)) {
                LoginFailed(session, {}, code, ReplyText(line));
                return;
            }
            // Only a server that asks for a password gets one.
            if (code == kNeedPassword) {
                session->phase = Phase::Pass;
                Send(session, "PASS " + m_server.password);
                return;
            }
            LoggedIn(session);
            return;
        case Phase::Pass:
            if (Within(code, kFirstLoginFailure, kLastFailure)) {
                LoginFailed(session, {}, code, ReplyText(line));
                return;
            }
            LoggedIn(session);
            return;
        case Phase::Port:
            session->portAnswered = true;
            if (Within(code, kFirstStepFailure, kLastFailure)) {
                EndAttempt(session, {}, ReplyText(line), true);
                return;
            }
            if (session->held > 0) {
                session->phase = Phase::Rest;
                Send(session, "REST " + std::to_string(session->held));
                return;
            }
            SendRetr(session);
            return;
        case Phase::Rest:
            // Anything but 350 means the server sends the file from its start.
            if (code == kRestAccepted) {
                session->resumeFrom = session->held;
                session->fetch->result.bytesReceived = session->held;
            } else {
                session->fetch->sink->Restart();
            }
            SendRetr(session);
            return;
        case Phase::Retr: {
            if (Within(code, kFirstStepFailure, kLastFailure)) {
                EndAttempt(session, {}, ReplyText(line), true);
                return;
            }
            Fetch& fetch = *session->fetch;
            // A server may name the whole file or only what follows the skipped bytes.
            std::uint64_t total =
                session->announced > 0 ? static_cast<std::uint64_t>(session->announced) : 0;
            if (session->resumeFrom > 0 && total > 0 && fetch.sizeLimit != kNoSizeLimit &&
                total + session->resumeFrom == fetch.sizeLimit) {
                total = fetch.sizeLimit;
            }
            fetch.result.byteTotal = total;
            session->phase = Phase::Transfer;
            session->finalSeen = !Within(code, kFirstPreliminary, kLastPreliminary);
            // A file announced larger than expected is not read at all.
            if (total > session->bound) {
                EndAttempt(session, make_error_code(NetError::DataOverLimit), OverLimitText(fetch),
                           false);
                return;
            }
            if (session->dataOpen) {
                ArmTimer(session);
            }
            MaybeComplete(session);
            return;
        }
        case Phase::Transfer:
            if (Within(code, kFirstPreliminary, kLastPreliminary)) {
                return;
            }
            session->finalSeen = true;
            // A server that reports the transfer as failed (426 after a cut) has sent less
            // than the file; what arrived stays with the sink for a later REST.
            if (Within(code, kFirstFinalFailure, kLastFailure)) {
                EndAttempt(session, {}, ReplyText(line), true);
                return;
            }
            MaybeComplete(session);
            return;
    }
}

std::string FtpFetchPool::ReplyText(const std::string& line) const {
    return ServerName(m_server.host, m_server.port) + ": " + line;
}

std::string FtpFetchPool::OverLimitText(const Fetch& fetch) const {
    const std::uint64_t limit = fetch.sizeLimit != kNoSizeLimit ? fetch.sizeLimit : m_maxBody;
    return DataOverLimitText(ServerName(m_server.host, m_server.port), limit, fetch.name);
}

void FtpFetchPool::LoggedIn(const SessionPtr& session) {
    session->phase = Session::Phase::Idle;
    session->waitEnd = Clock::time_point::max();
    session->timer.cancel();
    if (FetchPtr fetch = std::move(session->fetch)) {
        session->fetch = nullptr;
        if (!fetch->result.done) {
            BeginTransfer(session, fetch);
            return;
        }
    }
    Dispatch();
}

void FtpFetchPool::BeginTransfer(const SessionPtr& session, const FetchPtr& fetch) {
    session->fetch = fetch;
    ++session->transfer;
    FetchResult& result = fetch->result;
    ++result.attempts;
    result.byteTotal = 0;
    result.bytesReceived = 0;
    result.replyCode = 0;
    result.error = {};
    result.failure.clear();
    session->announced = 0;
    session->resumeFrom = 0;
    session->portAnswered = false;
    session->dataOpen = false;
    session->dataEnded = false;
    session->finalSeen = false;
    session->rate = m_rate;  // measured again from the new data connection on
    session->bound = fetch->sizeLimit != kNoSizeLimit ? fetch->sizeLimit : m_maxBody;
    // What the sink already holds is asked for no more (REST); nothing held, a fresh file.
    session->held = fetch->sink->HeldBytes();
    if (session->held >= session->bound) {
        session->held = 0;
    }
    if (session->held == 0) {
        fetch->sink->Restart();
    }

    // The server opens the data connection to us, so listen on the address it already
    // reaches us at, on a port of the system's choice, before sending PORT.
    asio::error_code error;
    const asio::ip::address local = Unmapped(session->control.local_endpoint(error).address());
    if (!error && !local.is_v4()) {
        error = make_error_code(NetError::NotIpv4);
    }
    const tcp::endpoint listen(local, 0);
    if (!error) {
        session->acceptor.open(listen.protocol(), error);
    }
    if (!error) {
        session->acceptor.bind(listen, error);
    }
    if (!error) {
        session->acceptor.listen(asio::socket_base::max_listen_connections, error);
    }
    const tcp::endpoint bound = error ? tcp::endpoint{} : session->acceptor.local_endpoint(error);
    if (error) {
        EndAttempt(session, error, {}, true);
        return;
    }
    session->phase = Session::Phase::Port;
    AcceptData(session);
    const auto bytes = local.to_v4().to_bytes();
    const unsigned port = bound.port();
    Send(session, "PORT " + std::to_string(bytes[0]) + ',' + std::to_string(bytes[1]) + ',' +
                      std::to_string(bytes[2]) + ',' + std::to_string(bytes[3]) + ',' +
                      std::to_string(port >> 8) + ',' + std::to_string(port & 0xFF));
}

void FtpFetchPool::SendRetr(const SessionPtr& session) {
    session->phase = Session::Phase::Retr;
    Send(session, "RETR " + session->fetch->name);
}

void FtpFetchPool::AcceptData(const SessionPtr& session) {
    const std::uint64_t transfer = session->transfer;
    session->acceptor.async_accept(session->data, [this, session,
                                                   transfer](const asio::error_code& error) {
        if (session->closed || !session->fetch || session->transfer != transfer) {
            return;
        }
        if (error) {
            EndAttempt(session, error, {}, false);
            return;
        }
        asio::error_code ignored;
        const asio::ip::address from = Unmapped(session->data.remote_endpoint(ignored).address());
        // Only the server we are logged in to may deliver the data; anyone else ends the
        // transfer at once, as waiting would only run out the time-out.
        if (from != session->server) {
            session->data.close(ignored);
            EndAttempt(session, make_error_code(NetError::DataFromOtherAddress),
                       DataFromOtherAddressText(ServerName(m_server.host, m_server.port),
                                                from.to_string(), session->server.to_string()),
                       false);
            return;
        }
        session->acceptor.close(ignored);
        session->dataOpen = true;
        session->rate.Start(Clock::now());
        ArmTimer(session);
        ReadData(session);
    });
}

void FtpFetchPool::ReadData(const SessionPtr& session) {
    if (!session->dataBlock) {
        session->dataBlock = std::make_shared<std::vector<char>>(kDataBlock);
    }
    std::shared_ptr<std::vector<char>> block = session->dataBlock;
    const FetchPtr fetch = session->fetch;
    const std::uint64_t transfer = session->transfer;
    session->data.async_read_some(
        asio::buffer(*block),
        [this, session, block, fetch, transfer](const asio::error_code& error, std::size_t count) {
            if (session->closed || session->fetch != fetch || session->transfer != transfer ||
                fetch->cancelled) {
                return;
            }
            if (!session->rate.Add(count, Clock::now())) {
                EndAttempt(session, make_error_code(NetError::TooSlow), {}, false);
                return;
            }
            if (count > 0) {
                FetchResult& result = fetch->result;
                // Closed under the server past the expected size: the server's reply to that
                // is not awaited, the session is given up.
                if (result.bytesReceived + count > session->bound) {
                    result.bytesReceived += count;
                    EndAttempt(session, make_error_code(NetError::DataOverLimit),
                               OverLimitText(*fetch), false);
                    return;
                }
                result.bytesReceived += count;
                fetch->sink->Body(std::string_view(block->data(), count));
                if (session->closed || session->fetch != fetch) {
                    return;
                }
                ArmTimer(session);
            }
            if (error == asio::error::eof) {
                session->dataEnded = true;
                asio::error_code ignored;
                session->data.close(ignored);
                MaybeComplete(session);
                return;
            }
            if (error) {
                EndAttempt(session, error, {}, false);
                return;
            }
            ReadData(session);
        });
}

void FtpFetchPool::MaybeComplete(const SessionPtr& session) {
    if (!session->dataEnded || !session->finalSeen || session->phase != Session::Phase::Transfer) {
        return;
    }
    const FetchResult& result = session->fetch->result;
    // Less than announced under a reply of success: the data connection was cut.
    if (result.byteTotal > 0 && result.bytesReceived != result.byteTotal) {
        EndAttempt(session, asio::error::eof, {}, true);
        return;
    }
    ++session->served;
    EndAttempt(session, {}, {}, true);
}

void FtpFetchPool::LoginFailed(const SessionPtr& session, std::error_code error, int code,
                               const std::string& text) {
    FetchPtr fetch = std::move(session->fetch);
    session->fetch = nullptr;
    CloseSession(session);
    if (RefusedAsBusy(error, code) && !m_sessions.empty()) {
        // The server takes no more sessions than it has now (some may still be logging in):
        // the file waits for one of them, and costs no attempt.
        m_limit = std::max<std::size_t>(1, m_sessions.size());
        if (fetch && !fetch->result.done) {
            m_queue.push_front(fetch);
        }
    } else if (fetch && !fetch->result.done) {
        ++fetch->result.attempts;
        fetch->result.replyCode = code;
        FailAttempt(fetch, error, text);
    }
    Dispatch();
}

void FtpFetchPool::EndAttempt(const SessionPtr& session, std::error_code error,
                              const std::string& text, bool inStep) {
    FetchPtr fetch = std::move(session->fetch);
    session->fetch = nullptr;
    asio::error_code ignored;
    session->data.close(ignored);
    session->acceptor.close(ignored);
    const bool unanswered = !session->portAnswered && session->served > 0;
    if (!inStep || session->controlGone) {
        CloseSession(session);
    } else {
        session->phase = Session::Phase::Idle;
        session->waitEnd = Clock::time_point::max();
        session->timer.cancel();
    }
    if (fetch && !fetch->result.done) {
        if (!error && text.empty()) {
            fetch->result.succeeded = true;
            fetch->result.done = true;
        } else if (!inStep && unanswered) {
            // A session that had served files broke before it answered this one (the server
            // ended it while idle): the file is no worse for it and goes to another session.
            --fetch->result.attempts;
            m_queue.push_front(fetch);
        } else {
            FailAttempt(fetch, error, text);
        }
    }
    Dispatch();
}

void FtpFetchPool::FailAttempt(const FetchPtr& fetch, std::error_code error,
                               const std::string& text) {
    fetch->result.error = error;
    fetch->result.failure = text.empty() ? Describe(error) : text;
    if (fetch->result.attempts < m_attempts && !fetch->cancelled) {
        m_queue.push_front(fetch);  // before the files started after it
        return;
    }
    fetch->result.done = true;
}

void FtpFetchPool::CloseSession(const SessionPtr& session) {
    session->closed = true;
    asio::error_code ignored;
    session->timer.cancel();
    session->resolver.cancel();
    session->data.close(ignored);
    session->acceptor.close(ignored);
    session->control.close(ignored);
    session->dataBlock.reset();
    session->controlBlock.reset();
    m_sessions.erase(std::remove(m_sessions.begin(), m_sessions.end(), session), m_sessions.end());
}

void FtpFetchPool::ArmTimer(const SessionPtr& session) {
    session->waitEnd = m_server.timeOut > 0
                           ? Clock::now() + std::chrono::milliseconds(m_server.timeOut)
                           : Clock::time_point::max();
    ArmWake(session);
}

void FtpFetchPool::ArmWake(const SessionPtr& session) {
    // The timer wakes at the end of the wait or of the rate's window, whichever comes first.
    const bool paced = session->phase == Session::Phase::Transfer && session->dataOpen;
    const Clock::time_point wake =
        std::min(session->waitEnd, paced ? session->rate.WindowEnd() : Clock::time_point::max());
    if (wake == Clock::time_point::max()) {
        session->timer.cancel();
        return;
    }
    session->timer.expires_at(wake);
    session->timer.async_wait([this, session, wake](const asio::error_code& error) {
        if (error || session->closed || session->timer.expiry() != wake) {
            return;
        }
        const Clock::time_point now = Clock::now();
        const bool paced = session->phase == Session::Phase::Transfer && session->dataOpen;
        if (paced && !session->rate.Check(now)) {
            Broken(session, make_error_code(NetError::TooSlow));
        } else if (now >= session->waitEnd) {
            Broken(session, make_error_code(NetError::TimedOut));
        } else {
            ArmWake(session);
        }
    });
}

void FtpFetchPool::Resume() {
    // A pause longer than a few slices is the caller's work, not the server's slowness.
    const auto now = Clock::now();
    const auto pause = now - m_lastRun;
    if (pause > std::chrono::milliseconds(4 * platform::kPumpIntervalMs)) {
        for (const SessionPtr& session : m_sessions) {
            session->rate.Pause(pause);
            if (session->waitEnd != Clock::time_point::max()) {
                session->waitEnd += pause;
            }
        }
    }
}

void FtpFetchPool::Poll(std::chrono::milliseconds slice) {
    Resume();
    Dispatch();
    if (m_context.stopped()) {
        m_context.restart();
    }
    m_context.run_for(slice);
    m_lastRun = Clock::now();
}

void FtpFetchPool::PollFor(Id id, std::chrono::milliseconds slice) {
    Resume();
    Dispatch();
    struct Ran {
        FtpFetchPool& pool;
        ~Ran() { pool.m_lastRun = Clock::now(); }
    } ran{*this};
    const auto end = Clock::now() + slice;
    while (!m_fetches.at(id)->result.done) {
        if (m_context.stopped()) {
            m_context.restart();
        }
        if (m_context.run_one_until(end) == 0 && Clock::now() >= end) {
            return;
        }
        if (m_context.stopped() && !m_fetches.at(id)->result.done) {
            return;  // nothing left to run: the fetch cannot end by waiting
        }
    }
    if (m_context.stopped()) {
        m_context.restart();
    }
    // Whatever else is ready runs too, within the slice: on a fast link reads complete as soon
    // as they are asked, and running until nothing is ready would keep the window waiting.
    while (Clock::now() < end && m_context.poll_one() > 0) {
    }
}

void FtpFetchPool::PollReady(std::chrono::milliseconds budget) {
    Resume();
    Dispatch();
    const auto end = Clock::now() + budget;
    if (m_context.stopped()) {
        m_context.restart();
    }
    while (m_context.poll_one() > 0 && Clock::now() < end) {
    }
    m_lastRun = Clock::now();
}

void FtpFetchPool::Wait(Id id) {
    const auto slice = std::chrono::milliseconds(platform::kPumpIntervalMs);
    while (!m_fetches.at(id)->result.done) {
        Poll(slice);
        platform::Pump();
    }
}

void FtpFetchPool::Cancel(Id id) {
    const FetchPtr& fetch = m_fetches.at(id);
    if (fetch->result.done) {
        return;
    }
    fetch->cancelled = true;
    fetch->result.error = asio::error::operation_aborted;
    fetch->result.done = true;
    m_queue.erase(std::remove(m_queue.begin(), m_queue.end(), fetch), m_queue.end());
    for (std::size_t i = 0; i < m_sessions.size(); ++i) {
        const SessionPtr session = m_sessions[i];
        if (session->fetch != fetch) {
            continue;
        }
        session->fetch = nullptr;
        // Mid-transfer the session is out of step with the server; one still logging in
        // goes on and serves the next file.
        if (session->phase >= Session::Phase::Idle) {
            CloseSession(session);
        }
        break;
    }
}

void FtpFetchPool::CancelAll() {
    for (Id id = 0; id < m_fetches.size(); ++id) {
        Cancel(id);
    }
}

}  // namespace orvane::net
