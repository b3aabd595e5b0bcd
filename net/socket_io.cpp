/*
 * Offers blocking-style socket calls on top of asio's asynchronous ones, so that the window pump
 * keeps running and a stop request or a deadline can end a wait. Each operation starts with a
 * handler that fills a shared Completion, then Wait runs the context in short slices until that is
 * done. WaitOrReadable races an operation against a second socket becoming readable, and ReadSome
 * uses it when a watched socket is set. LineReader sits above ReadSome and cuts the stream into
 * lines, keeping what it read too far for the next call.
 */
#include "net/socket_io.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/pump.h"

namespace orvane::net {
namespace {

// How much a line reader asks for at once.
constexpr std::size_t kLineChunk = 16 * 1024;

}  // namespace

// Shared with the handler, so a handler that runs after its wait gave up (a name lookup
// that outlives its time-out) writes into state that still exists.
struct SocketIo::Completion {
    // The flag Wait loops on. Handlers set it from inside the context's run calls, so it changes
    // only while the context is being run.
    bool done = false;
    asio::error_code error;
    std::size_t bytes = 0;
    tcp::resolver::results_type results;
};

void SocketIo::PumpIfDue() {
    const auto now = Clock::now();
    if (now - m_lastPump >= std::chrono::milliseconds(platform::kPumpIntervalMs)) {
        platform::Pump();
        // The clock is read again after the pump, so the pump's own time does not count towards
        // the interval. Otherwise a pump slower than the interval would be due again at once.
        m_lastPump = Clock::now();
    }
}

SocketIo::Deadline SocketIo::NextDeadline() const {
    // Zero or a negative time-out means no limit. The largest time point stands for that, so
    // std::min with another deadline still gives the right answer.
    if (m_timeOutMs <= 0) {
        return Deadline::max();
    }
    return Clock::now() + std::chrono::milliseconds(m_timeOutMs);
}

// Runs the context until the completion is done, the stop flag is set or `until` has passed; in
// the last two cases it calls `cancel` and reports operation_aborted or TimedOut. An operation
// that finished within a slice wins, because `done` is looked at before the flag and the clock.
template <typename Cancel>
asio::error_code SocketIo::Wait(const std::shared_ptr<Completion>& completion, Deadline until,
                                Cancel cancel) {
    const auto slice = std::chrono::milliseconds(platform::kPumpIntervalMs);
    while (!completion->done) {
        // Looked at before the context runs too: an operation started after the stop never
        // gets the chance to complete.
        bool stopped = StopRequested();
        if (!stopped) {
            // A context that has run out of work is stopped, and run_one_for then returns at once
            // without waiting. Without the restart this loop would spin and no handler would run.
            if (m_context.stopped()) {
                m_context.restart();
            }
            m_context.run_one_for(slice);
            if (completion->done) {
                break;
            }
            PumpIfDue();
            stopped = StopRequested();
        }
        if (stopped || (until != Deadline::max() && Clock::now() >= until)) {
            cancel();
            // Cancelled socket operations complete at once with operation_aborted; a name
            // lookup may not, and its handler only touches the shared completion.
            const auto grace = Clock::now() + std::chrono::milliseconds(50);
            // Gives the cancelled operation up to 50 ms to deliver its handler. What it delivers
            // then no longer changes the result, which is decided by `stopped` alone.
            while (!completion->done && Clock::now() < grace) {
                if (m_context.stopped()) {
                    m_context.restart();
                }
                m_context.run_one_for(slice);
            }
            if (stopped) {
                return asio::error::operation_aborted;
            }
            return make_error_code(NetError::TimedOut);
        }
    }
    PumpIfDue();
    return completion->error;
}

asio::error_code SocketIo::Resolve(const std::string& host, std::uint16_t port,
                                   std::vector<tcp::endpoint>& endpoints, bool ipv4Only) {
    endpoints.clear();
    asio::error_code error;
    // A dotted IPv4 address is taken as it stands, without a lookup or a wait. The error from a
    // failed conversion just means that the host is a name.
    const asio::ip::address_v4 direct = asio::ip::make_address_v4(host, error);
    if (!error) {
        endpoints.emplace_back(direct, port);
        return {};
    }
    auto completion = std::make_shared<Completion>();
    tcp::resolver resolver(m_context);
    // The handler holds its own reference to the completion, because the lookup may answer after
    // this function has returned.
    auto handler = [completion](const asio::error_code& e, tcp::resolver::results_type r) {
        completion->done = true;
        completion->error = e;
        completion->results = std::move(r);
    };
    const std::string service = std::to_string(port);
    if (ipv4Only) {
        // Restricting the lookup to v4 keeps IPv6 endpoints out of the result. The service is
        // always digits here, so numeric_service spares a search for a service name.
        resolver.async_resolve(tcp::v4(), host, service, tcp::resolver::numeric_service, handler);
    } else {
        resolver.async_resolve(host, service, tcp::resolver::numeric_service, handler);
    }
    error = Wait(completion, NextDeadline(), [&resolver] { resolver.cancel(); });
    if (error) {
        return error;
    }
    for (const auto& entry : completion->results) {
        endpoints.push_back(entry.endpoint());
    }
    // A lookup may succeed and still bring no endpoint; reporting that as an error means success
    // implies a non-empty list.
    if (endpoints.empty()) {
        return asio::error::host_not_found;
    }
    return {};
}

asio::error_code SocketIo::Connect(tcp::socket& socket,
                                   const std::vector<tcp::endpoint>& endpoints) {
    auto completion = std::make_shared<Completion>();
    // Tries the endpoints in turn until one connects, under a single deadline for all of them.
    // With a limit of 30 s, a first address that hangs can use up the whole time.
    asio::async_connect(socket, endpoints,
                        [completion](const asio::error_code& e, const tcp::endpoint&) {
                            completion->done = true;
                            completion->error = e;
                        });
    const asio::error_code error = Wait(completion, NextDeadline(), [&socket] {
        asio::error_code ignored;
        // Closes instead of cancelling: a cancel would fail just the current attempt, and the next
        // endpoint could then be tried.
        socket.close(ignored);
    });
    if (error) {
        asio::error_code ignored;
        socket.close(ignored);
    }
    return error;
}

asio::error_code SocketIo::Accept(tcp::acceptor& acceptor, tcp::socket& socket,
                                  tcp::endpoint& peer) {
    return Accept(acceptor, socket, peer, NextDeadline());
}

asio::error_code SocketIo::Accept(tcp::acceptor& acceptor, tcp::socket& socket, tcp::endpoint& peer,
                                  Deadline until) {
    auto completion = std::make_shared<Completion>();
    acceptor.async_accept(socket, peer, [completion](const asio::error_code& e) {
        completion->done = true;
        completion->error = e;
    });
    return Wait(completion, until, [&acceptor] {
        asio::error_code ignored;
        acceptor.cancel(ignored);
    });
}

// Runs two operations at once and returns when either has finished. `any` is the completion Wait
// looks at; `first` and `ready` record which side ended and how. `readable` becomes true only if
// the watched socket won.
template <typename Start, typename Cancel>
asio::error_code SocketIo::WaitOrReadable(Start start, Cancel cancel, tcp::socket& watched,
                                          bool& readable, Deadline until) {
    readable = false;
    auto any = std::make_shared<Completion>();
    auto first = std::make_shared<Completion>();
    auto ready = std::make_shared<Completion>();
    start([any, first](const asio::error_code& e) {
        first->done = true;
        first->error = e;
        any->done = true;
    });
    watched.async_wait(tcp::socket::wait_read, [any, ready](const asio::error_code& e) {
        ready->done = true;
        ready->error = e;
        any->done = true;
    });
    const asio::error_code error = Wait(any, until, [&] {
        asio::error_code ignored;
        cancel();
        watched.cancel(ignored);
    });
    // The operation that lost is cancelled and run to its end here, so that nothing of this
    // wait stays pending on either socket for the next operation to trip over.
    asio::error_code ignored;
    if (!first->done) {
        cancel();
    }
    if (!ready->done) {
        watched.cancel(ignored);
    }
    const auto slice = std::chrono::milliseconds(platform::kPumpIntervalMs);
    // Has no deadline of its own. It ends because each side has either finished or just been
    // cancelled, and a cancelled socket operation still delivers its handler.
    while (!first->done || !ready->done) {
        if (m_context.stopped()) {
            m_context.restart();
        }
        m_context.run_one_for(slice);
    }
    if (error) {
        return error;
    }
    // The started operation is asked first, so if both succeed its result counts and `readable`
    // stays false. The watched socket remains readable and is noticed by a later wait.
    if (!first->error) {
        return {};
    }
    if (!ready->error) {
        readable = true;
        return {};
    }
    // operation_aborted on the first side means it was cancelled here because the other side
    // ended, so the other side's error is the real cause. Any other error is the operation's own.
    return first->error == asio::error::operation_aborted ? ready->error : first->error;
}

asio::error_code SocketIo::AcceptOrReadable(tcp::acceptor& acceptor, tcp::socket& socket,
                                            tcp::endpoint& peer, tcp::socket& watched,
                                            bool& readable, Deadline until) {
    return WaitOrReadable(
        [&](auto handler) { acceptor.async_accept(socket, peer, std::move(handler)); },
        [&] {
            asio::error_code ignored;
            acceptor.cancel(ignored);
        },
        watched, readable, until);
}

asio::error_code SocketIo::ReadSome(tcp::socket& socket, char* data, std::size_t size,
                                    std::size_t& received) {
    return ReadSome(socket, data, size, received, NextDeadline());
}

asio::error_code SocketIo::ReadSomePaced(tcp::socket& socket, char* data, std::size_t size,
                                         std::size_t& received, Deadline until, RateFloor& floor) {
    for (;;) {
        // If `until` is 30 s away and the window ends in 5 s, the read waits at most 5 s. Its
        // time-out then belongs to the window, and the loop goes on as long as the floor is
        // satisfied.
        const Deadline windowEnd = floor.WindowEnd();
        const asio::error_code error =
            ReadSome(socket, data, size, received, std::min(until, windowEnd));
        // Asked after each read, even one that brought nothing, so silence counts against the
        // rate. This comes before the error is looked at, so TooSlow replaces whatever the read
        // reported.
        if (!floor.Add(received, Clock::now())) {
            received = 0;
            return make_error_code(NetError::TooSlow);
        }
        // Only the floor's window ran out, and it was fast enough: the wait goes on.
        if (error == NetError::TimedOut && windowEnd < until) {
            continue;
        }
        return error;
    }
}

asio::error_code SocketIo::ReadSome(tcp::socket& socket, char* data, std::size_t size,
                                    std::size_t& received, Deadline until) {
    received = 0;
    PumpIfDue();
    // A stream that is always ready never reaches a wait: the flag is looked at here too.
    if (StopRequested()) {
        return asio::error::operation_aborted;
    }
    asio::error_code error;
    // Try first without waiting: while a transfer streams, data is usually there already,
    // and a direct read saves a round through the context for every block.
    if (!socket.non_blocking()) {
        // Without this mode read_some would block the thread, and neither the pump nor the stop
        // flag would get a turn. The socket stays in this mode, so later calls skip the step.
        socket.non_blocking(true, error);
        if (error) {
            return error;
        }
    }
    for (;;) {
        received = socket.read_some(asio::buffer(data, size), error);
        // Everything except "nothing there yet" goes straight to the caller: data, end-of-file or
        // a real error.
        if (error != asio::error::would_block && error != asio::error::try_again) {
            return error;
        }
        if (m_watched != nullptr) {
            bool readable = false;
            error = WaitOrReadable(
                [&](auto handler) {
                    // Waits for readiness only and reads no bytes; the loop then goes back to
                    // read_some. If that finds nothing after all, another wait starts with the
                    // same `until`.
                    socket.async_wait(tcp::socket::wait_read, std::move(handler));
                },
                [&] {
                    asio::error_code ignored;
                    socket.cancel(ignored);
                },
                *m_watched, readable, until);
            if (!error && readable) {
                // Nothing has been read from the watched socket, so what arrived there is still
                // waiting for its own reader.
                error = make_error_code(NetError::WatchedReadable);
            }
        } else {
            auto completion = std::make_shared<Completion>();
            socket.async_wait(tcp::socket::wait_read, [completion](const asio::error_code& e) {
                completion->done = true;
                completion->error = e;
            });
            error = Wait(completion, until, [&socket] {
                asio::error_code ignored;
                socket.cancel(ignored);
            });
        }
        if (error) {
            received = 0;
            return error;
        }
    }
}

asio::error_code SocketIo::WriteAll(tcp::socket& socket, std::string_view data) {
    auto completion = std::make_shared<Completion>();
    // Finishes only when all the data is written or an error occurs, and the one deadline covers
    // the whole of it. The data is not copied, so the caller's text must stay in place. After a
    // time-out, part of it may already be sent.
    asio::async_write(socket, asio::buffer(data.data(), data.size()),
                      [completion](const asio::error_code& e, std::size_t n) {
                          completion->done = true;
                          completion->error = e;
                          completion->bytes = n;
                      });
    return Wait(completion, NextDeadline(), [&socket] {
        asio::error_code ignored;
        socket.cancel(ignored);
    });
}

LineReader::LineReader(SocketIo& io, tcp::socket& socket, std::size_t maxLine)
    : m_io(io), m_socket(socket), m_maxLine(maxLine) {}

asio::error_code LineReader::ReadLine(std::string& line) {
    return ReadLine(line, SocketIo::Deadline::max());
}

asio::error_code LineReader::ReadLine(std::string& line, SocketIo::Deadline cap) {
    line.clear();
    // Set once for the whole line, so a peer that sends a byte now and then cannot extend the wait
    // with each of them.
    const SocketIo::Deadline until = std::min(m_io.NextDeadline(), cap);
    for (;;) {
        // Skips what earlier rounds searched in vain. With "ab" scanned and "c\n" added, the
        // search starts at 2 and finds the LF at 3, for a length of 4.
        const std::size_t end = m_buffer.find('\n', m_start + m_scanned);
        if (end != std::string::npos) {
            const std::size_t length = end + 1 - m_start;
            if (length > m_maxLine) {
                return make_error_code(NetError::LineTooLong);
            }
            line.assign(m_buffer, m_start, length);
            m_start = end + 1;
            m_scanned = 0;
            return {};
        }
        m_scanned = m_buffer.size() - m_start;
        // As many bytes as the limit without an LF cannot become a valid line any more. Stopping
        // here also keeps `want` below above zero; a read of size 0 would make no progress.
        if (m_scanned >= m_maxLine) {
            return make_error_code(NetError::LineTooLong);
        }
        // After the peer has closed, a last line without an LF is still returned once; the next
        // call finds nothing left and reports eof.
        if (m_ended) {
            if (m_scanned == 0) {
                return asio::error::eof;
            }
            line.assign(m_buffer, m_start, m_scanned);
            m_start = m_buffer.size();
            m_scanned = 0;
            return {};
        }
        // Drop what was returned before growing, so the buffer never holds more than one
        // line and one chunk.
        if (m_start > 0) {
            m_buffer.erase(0, m_start);
            m_start = 0;
        }
        const std::size_t want = std::min(kLineChunk, m_maxLine - m_scanned);
        const std::size_t old = m_buffer.size();
        m_buffer.resize(old + want);
        std::size_t received = 0;
        const asio::error_code error =
            m_io.ReadSome(m_socket, m_buffer.data() + old, want, received, until);
        // Cuts the buffer back to the bytes that really came, before the error is looked at. After
        // a time-out the partial line is thus intact, and a later ReadLine can carry on with it.
        m_buffer.resize(old + received);
        if (error == asio::error::eof) {
            m_ended = true;
        } else if (error) {
            return error;
        }
    }
}

// Hands over the bytes read beyond the last returned line, for a caller that goes on without
// lines. They are removed here, so dropping the result loses them.
std::string LineReader::TakeBuffered() {
    std::string rest = m_buffer.substr(m_start);
    Clear();
    return rest;
}

// Also forgets that the peer closed, so the next ReadLine reads from the socket again.
void LineReader::Clear() {
    m_buffer.clear();
    m_start = 0;
    m_scanned = 0;
    m_ended = false;
}

// "220 Ready\r\n" becomes "220 Ready". At most one line end goes, and a CR without an LF behind it
// stays. The result points into the argument.
std::string_view StripLineEnd(std::string_view line) {
    if (!line.empty() && line.back() == '\n') {
        line.remove_suffix(1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
    }
    return line;
}

}  // namespace orvane::net
