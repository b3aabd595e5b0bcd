#pragma once

#include <asio.hpp>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "net/net_error.h"

namespace orvane::net {

using asio::ip::tcp;

// A size limit that limits nothing (a limit of 0 allows 0 bytes).
inline constexpr std::uint64_t kNoSizeLimit = ~std::uint64_t{0};

// The longest line a reader accepts, terminator included; a longer one fails with
// NetError::LineTooLong instead of growing the buffer.
inline constexpr std::size_t kMaxLineLength = 64 * 1024;

// The slowest transfer that is kept up: fewer than `bytesPerSecond` bytes a second over a
// whole window of `window` on end fails it, as a server that trickles a byte now and then
// would otherwise hold it for as long as each single wait's time-out allows between bytes.
// The windows follow each other from the start of the transfer; a rate of 0 never fails.
class RateFloor {
public:
    using Clock = std::chrono::steady_clock;

    RateFloor() = default;
    RateFloor(std::uint64_t bytesPerSecond, std::chrono::milliseconds window)
        : m_bytesPerSecond(bytesPerSecond), m_window(window) {}

    bool Active() const { return m_bytesPerSecond > 0 && m_window.count() > 0; }
    std::uint64_t BytesPerSecond() const { return m_bytesPerSecond; }
    std::chrono::milliseconds Window() const { return m_window; }

    // A transfer (or a new attempt of it) begins at `now`.
    void Start(Clock::time_point now) {
        m_windowStart = now;
        m_windowBytes = 0;
        m_started = true;
    }
    // Counts `bytes` that arrived at `now`; false once a window ended below the floor.
    bool Add(std::uint64_t bytes, Clock::time_point now) {
        m_windowBytes += bytes;
        return Check(now);
    }
    // False once a window ended below the floor; a window that ended above it starts the next
    // one now. A window checked late is judged over all the time it lasted.
    bool Check(Clock::time_point now) {
        if (!Active() || !m_started || now - m_windowStart < m_window) {
            return true;
        }
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(now - m_windowStart).count();
        if (m_windowBytes * 1000 < m_bytesPerSecond * static_cast<std::uint64_t>(elapsed)) {
            return false;
        }
        m_windowStart = now;
        m_windowBytes = 0;
        return true;
    }
    // When the current window ends: a wait need not last longer to find the transfer too slow.
    Clock::time_point WindowEnd() const {
        return Active() && m_started ? m_windowStart + m_window : Clock::time_point::max();
    }
    // Moves the window on by `pause`, a time in which the transfer was not read at all (the
    // caller was busy elsewhere), so that the pause is not held against the server.
    void Pause(Clock::duration pause) { m_windowStart += pause; }

private:
    std::uint64_t m_bytesPerSecond = 0;
    std::chrono::milliseconds m_window{0};
    Clock::time_point m_windowStart{};
    std::uint64_t m_windowBytes = 0;
    bool m_started = false;
};

// Blocking socket operations for one client, on an io_context the client owns and that runs
// on the calling thread. Every wait runs the context in slices of a few milliseconds and
// lets the window process its messages between slices (platform::Pump, which does nothing on
// a thread of its own, see platform::BackgroundWork), so a download keeps the window alive;
// every wait ends by the time-out (0 = no limit) with NetError::TimedOut, or once the stop
// flag is set with asio::error::operation_aborted. Event handlers run from inside the pump
// may re-enter other code, but must not destroy the object whose operation is waiting.
class SocketIo {
public:
    using Clock = std::chrono::steady_clock;
    // The moment a wait gives up; Deadline::max() never comes.
    using Deadline = Clock::time_point;

    SocketIo() = default;
    SocketIo(const SocketIo&) = delete;
    SocketIo& operator=(const SocketIo&) = delete;

    asio::io_context& Context() { return m_context; }

    // The bound of every single wait, in milliseconds; 0 or less means no limit.
    void SetTimeOut(int milliseconds) { m_timeOutMs = milliseconds; }
    int TimeOut() const { return m_timeOutMs; }

    // While set, every wait ends within one slice once `*stop` is true, with
    // asio::error::operation_aborted: how another thread stops an operation running here.
    // nullptr (the default) stops nothing. Not changed during an operation.
    void SetStopFlag(const std::atomic<bool>* stop) { m_stop = stop; }
    bool StopRequested() const { return m_stop != nullptr && m_stop->load(); }

    // The deadline of a wait that starts now: now plus the time-out, or none.
    Deadline NextDeadline() const;

    // Turns a host into addresses: a dotted IPv4 address is used as it stands, any other
    // text is looked up by name (IPv4 addresses only when `ipv4Only`).
    asio::error_code Resolve(const std::string& host, std::uint16_t port,
                             std::vector<tcp::endpoint>& endpoints, bool ipv4Only = true);

    // Opens a TCP connection to the first of `endpoints` that accepts.
    asio::error_code Connect(tcp::socket& socket, const std::vector<tcp::endpoint>& endpoints);

    // Waits for one incoming connection on a listening acceptor; `peer` is its address.
    asio::error_code Accept(tcp::acceptor& acceptor, tcp::socket& socket, tcp::endpoint& peer);
    asio::error_code Accept(tcp::acceptor& acceptor, tcp::socket& socket, tcp::endpoint& peer,
                            Deadline until);

    // Waits for an incoming connection on `acceptor` or for `watched` to become readable
    // (bytes or its end have arrived), whichever comes first. `readable` is true when the
    // wait ended by `watched` and no connection was taken; a connection that arrived at the
    // same moment wins, and the bytes stay in `watched` for a later read.
    asio::error_code AcceptOrReadable(tcp::acceptor& acceptor, tcp::socket& socket,
                                      tcp::endpoint& peer, tcp::socket& watched, bool& readable,
                                      Deadline until);

    // While set, a read that has to wait also watches `watched`: when that becomes readable
    // first, the read ends with NetError::WatchedReadable and nothing read (the FTP client
    // reads the control connection's reply then). nullptr stops watching.
    void SetWatched(tcp::socket* watched) { m_watched = watched; }

    // Reads what has arrived, at least one byte: `received` is the count. The end of the
    // stream is asio::error::eof with `received` 0.
    asio::error_code ReadSome(tcp::socket& socket, char* data, std::size_t size,
                              std::size_t& received);
    asio::error_code ReadSome(tcp::socket& socket, char* data, std::size_t size,
                              std::size_t& received, Deadline until);

    // As ReadSome with `until`, and the bytes counted by `floor`: a wait goes on past the end
    // of the floor's window only while the window was fast enough, and ends with
    // NetError::TooSlow when it was not (also when the bytes that end the wait come too late).
    asio::error_code ReadSomePaced(tcp::socket& socket, char* data, std::size_t size,
                                   std::size_t& received, Deadline until, RateFloor& floor);
    // Writes all of `data`.
    asio::error_code WriteAll(tcp::socket& socket, std::string_view data);

    // Calls the pump when the last call lies at least platform::kPumpIntervalMs back. The
    // waits call it themselves; a loop that does much work between waits calls it too.
    void PumpIfDue();

private:
    struct Completion;

    // Runs the context until `completion` is done, pumping between slices. When `until`
    // passes first, `cancel` is called and NetError::TimedOut returned.
    template <typename Cancel>
    asio::error_code Wait(const std::shared_ptr<Completion>& completion, Deadline until,
                          Cancel cancel);

    // Runs the operation that `start` begins (it takes the completion handler) and a wait for
    // `watched` to become readable, until one completes; the other is cancelled and run to
    // its end. `readable` tells that the watch won.
    template <typename Start, typename Cancel>
    asio::error_code WaitOrReadable(Start start, Cancel cancel, tcp::socket& watched,
                                    bool& readable, Deadline until);

    asio::io_context m_context{1};
    int m_timeOutMs = 0;
    Clock::time_point m_lastPump = Clock::now();
    tcp::socket* m_watched = nullptr;
    const std::atomic<bool>* m_stop = nullptr;
};

// Reads lines from a stream socket through its own buffer. At most kMaxLineLength (or the
// given limit) bytes are held for one line, whatever the peer sends.
class LineReader {
public:
    LineReader(SocketIo& io, tcp::socket& socket, std::size_t maxLine = kMaxLineLength);

    // The next line with its terminating LF (and a CR before it) still on; a last line that
    // the peer ended by closing comes without one. After the last line: asio::error::eof.
    // The whole line must arrive within one time-out, so a peer that sends a byte now and
    // then cannot hold the reader past it.
    asio::error_code ReadLine(std::string& line);
    // As ReadLine, giving up at `cap` when that comes before the end of the time-out.
    asio::error_code ReadLine(std::string& line, SocketIo::Deadline cap);

    // True when a line, or the end of the stream, can be returned without waiting for the
    // peer: bytes beyond the lines returned so far are held, or the peer has closed.
    bool HasBuffered() const { return m_start < m_buffer.size() || m_ended; }

    // Takes the bytes that were read beyond the lines returned so far (the start of a body).
    std::string TakeBuffered();

    // Forgets what was buffered (a new connection on the same socket).
    void Clear();

private:
    SocketIo& m_io;
    tcp::socket& m_socket;
    std::size_t m_maxLine;
    std::string m_buffer;
    std::size_t m_start = 0;    // first byte not yet returned
    std::size_t m_scanned = 0;  // bytes after m_start already known to hold no LF
    bool m_ended = false;
};

// A line without its line end: a trailing LF, then a CR before it, removed.
std::string_view StripLineEnd(std::string_view line);

}  // namespace orvane::net
