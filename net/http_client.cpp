#include "net/http_client.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <functional>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "net/busy_flag.h"
#include "net/http_error.h"
#include "net/http_protocol.h"
#include "platform/error.h"

namespace orvane::net {
namespace {

// How much one body read asks for. Large enough that a loopback transfer is not bounded by
// the number of reads, small enough to stay in cache on its way into the body.
constexpr std::size_t kBodyBlock = 256 * 1024;
// Room for a body that announced no size starts here and grows to the next power of two, so
// that with a power-of-two limit the last move holds at most half the limit besides it.
constexpr std::size_t kFirstBodyRoom = 64 * 1024;
// Reply codes: up to this one a get succeeded, from kFirstFailureCode on it failed; the
// codes between (redirections) end the get with neither.
constexpr int kLastSuccessCode = 298;
constexpr int kFirstFailureCode = 400;

using Clock = std::chrono::steady_clock;

// Gives `text` room for exactly `bytes` (at least its size). std::string::reserve may round
// a request up to twice the old room, which past the bound would be memory the bound never
// allowed; a fresh string takes what it is asked for.
void Reserve(std::string& text, std::size_t bytes) {
    if (bytes <= text.capacity()) {
        return;
    }
    std::string room;
    room.reserve(bytes);
    room.append(text);
    text.swap(room);
}

}  // namespace

HttpClient::HttpClient() : m_socket(m_io.Context()) {}

HttpClient::~HttpClient() {
    // Freeing closes the connection without events, like the FTP client.
    asio::error_code ignored;
    m_socket.close(ignored);
}

void HttpClient::Get(std::string_view url, std::uint64_t sizeLimit) {
    const std::error_code error = TryGet(url, sizeLimit);
    if (error) {
        HttpUrl parts;
        const std::string server =
            SplitHttpUrl(url, parts) ? std::string(url) : ServerName(parts.host, parts.port);
        throw ServerError(error, server, ServerErrorText(error, server));
    }
}

std::error_code HttpClient::TryGet(std::string_view url, std::uint64_t sizeLimit) {
    if (m_busy) {
        return HttpError::Busy;
    }
    // Stopped before it began: no connection is even opened.
    if (m_io.StopRequested()) {
        m_lastError = asio::error::operation_aborted;
        return m_lastError;
    }
    BusyFlag busy(m_busy);
    m_sizeLimit = sizeLimit;
    m_lastError = RunGet(url);
    return m_lastError;
}

std::string HttpClient::TakeBody() {
    return std::exchange(m_body, std::string());
}

void HttpClient::TakeBodyInto(std::string& buffer) {
    buffer.swap(m_body);
    m_body.clear();
}

std::error_code HttpClient::RunGet(std::string_view url) {
    m_byteTotal = 0;
    m_bytesReceived = 0;
    m_sizeAnnounced = false;
    HttpUrl parts;
    if (const std::error_code error = SplitHttpUrl(url, parts)) {
        return error;
    }
    m_io.SetTimeOut(m_timeOutMs);

    std::vector<tcp::endpoint> endpoints;
    if (const std::error_code error = m_io.Resolve(parts.host, parts.port, endpoints, false)) {
        // A lookup that ran out of time is no verdict on the name: no event.
        if (error != make_error_code(NetError::TimedOut) && m_events) {
            m_events->OnInvalidHost();
        }
        return error;
    }
    if (m_events) {
        m_events->OnHostResolved();
    }

    if (const std::error_code error = m_io.Connect(m_socket, endpoints)) {
        if (m_events) {
            m_events->OnConnectionFailed();
        }
        return error;
    }
    m_connected = true;
    if (m_events) {
        m_events->OnConnect();
    }

    int code = 0;
    std::error_code error = Exchange(BuildHttpRequest(parts), code);
    if (!error && code == 0) {
        // No status code: not a reply to count as a success (its bytes are no update list).
        error = make_error_code(HttpError::NotHttpReply);
        if (m_events) {
            m_events->OnFailure(kHttpCmdGet);
        }
    }
    if (!error) {
        if (code <= kLastSuccessCode) {
            if (m_events) {
                m_events->OnSuccess(kHttpCmdGet);
            }
        } else if (code >= kFirstFailureCode) {
            if (m_events) {
                m_events->OnFailure(kHttpCmdGet);
            }
        }
    }
    Disconnect();
    return error;
}

std::error_code HttpClient::Exchange(const std::string& request, int& code) {
    if (const std::error_code error = m_io.WriteAll(m_socket, request)) {
        return error;
    }
    std::string rest;
    if (const std::error_code error = ReadHead(rest, code)) {
        return error;
    }
    // The tightest of the bounds holds: the size the caller expects, what may be held, and
    // what the reply announced (with its margin). A reply that announces more than may be
    // held or is expected is refused before its body is read.
    std::uint64_t bound = m_maxBody;
    HttpError over = HttpError::BodyOverLimit;
    if (m_sizeLimit != kNoSizeLimit && (m_sizeLimit <= bound || m_sink != nullptr)) {
        bound = m_sizeLimit;
        over = HttpError::BodyOverSize;
    }
    if (m_sizeAnnounced) {
        if (m_byteTotal > bound) {
            return over;
        }
        if (m_byteTotal + kHttpBodyMargin < bound) {
            bound = m_byteTotal + kHttpBodyMargin;
            over = HttpError::BodyOverAnnounced;
        }
    }
    if (m_sink != nullptr) {
        return ReadBodyInto(*m_sink, rest, bound, over);
    }
    return ReadBody(std::move(rest), bound, over);
}

std::error_code HttpClient::ReadHead(std::string& rest, int& code) {
    HttpReplyHeadParser parser;
    m_block.resize(kBodyBlock);
    rest.clear();
    m_rate.Start(Clock::now());
    // The time-out bounds each header line: the wait for a line starts when the one before
    // it is complete, so a line sent a byte at a time cannot hold the get for longer.
    const bool limited = m_timeOutMs > 0;
    auto lineStart = Clock::now();
    std::error_code error;
    for (;;) {
        std::size_t consumed = 0;
        const auto result = parser.Parse(rest, consumed);
        if (consumed > 0) {
            rest.erase(0, consumed);
            lineStart = Clock::now();
        }
        if (result == HttpReplyHeadParser::Result::Good) {
            break;
        }
        if (result == HttpReplyHeadParser::Result::Bad) {
            error = parser.Error();
            break;
        }
        const SocketIo::Deadline lineEnd = limited
                                               ? lineStart + std::chrono::milliseconds(m_timeOutMs)
                                               : SocketIo::Deadline::max();
        std::size_t received = 0;
        error = Read(m_block.data(), m_block.size(), received, lineEnd);
        if (error == asio::error::eof) {
            error = HttpError::HeaderCut;
            break;
        }
        if (error) {
            break;
        }
        rest.append(m_block.data(), received);
    }
    if (parser.StatusSeen()) {
        m_replyCode = parser.Code();
        m_header = parser.Header();
    }
    if (error) {
        return error;
    }
    code = parser.Code();
    m_byteTotal = parser.ContentLength();
    m_sizeAnnounced = parser.HasContentLength();
    return {};
}

std::error_code HttpClient::Read(char* data, std::size_t size, std::size_t& received,
                                 SocketIo::Deadline until) {
    return m_io.ReadSomePaced(m_socket, data, size, received, until, m_rate);
}

std::error_code HttpClient::ReadBlocks(
    const std::string& rest, const std::function<std::error_code(std::string_view)>& take) {
    std::size_t received = rest.size();
    const char* data = rest.data();
    for (;;) {
        if (received > 0) {
            if (const std::error_code error = take(std::string_view(data, received))) {
                return error;
            }
            if (m_events) {
                m_events->OnPacketRecvd();
            }
        }
        // The body ends where the server closes; Content-Length does not stop the read.
        const std::error_code error =
            Read(m_block.data(), m_block.size(), received, m_io.NextDeadline());
        if (error == asio::error::eof) {
            return {};
        }
        if (error) {
            return error;
        }
        data = m_block.data();
    }
}

std::error_code HttpClient::ReadBody(std::string rest, std::uint64_t bound, HttpError over) {
    // A new body replaces the last one from its first byte on. Its storage is kept: memory
    // the process has touched before costs no page faults, which on a fast link matter more
    // than the bytes themselves.
    m_body.clear();
    m_bytesReceived = 0;
    const std::size_t limit = static_cast<std::size_t>(
        std::min<std::uint64_t>(bound, std::numeric_limits<std::size_t>::max() / 2));
    // A body past its bound is given up whole, and its memory with it: it was never received.
    auto fail = [this](HttpError error) {
        std::string().swap(m_body);
        return make_error_code(error);
    };
    try {
        // An announced size is reserved for ahead (it is within the limit); otherwise room
        // doubles as the body arrives, never beyond the bound.
        Reserve(m_body, m_sizeAnnounced ? static_cast<std::size_t>(m_byteTotal) : 0);
    } catch (const std::exception&) {
        return fail(HttpError::BodyTooLarge);
    }
    return ReadBlocks(rest, [&](std::string_view block) {
        if (block.size() > limit - m_body.size()) {
            m_bytesReceived += block.size();
            return fail(over);
        }
        try {
            const std::size_t needed = m_body.size() + block.size();
            if (needed > m_body.capacity()) {
                Reserve(m_body, std::min(std::bit_ceil(std::max(needed, kFirstBodyRoom)), limit));
            }
            m_body.append(block);
        } catch (const std::bad_alloc&) {
            return fail(HttpError::BodyTooLarge);
        } catch (const std::length_error&) {
            return fail(HttpError::BodyTooLarge);
        }
        m_bytesReceived += block.size();
        return std::error_code();
    });
}

std::error_code HttpClient::ReadBodyInto(FetchSink& sink, const std::string& rest,
                                         std::uint64_t bound, HttpError over) {
    // Body() holds no older body beside this one.
    m_body.clear();
    m_bytesReceived = 0;
    sink.Restart();
    return ReadBlocks(rest, [&](std::string_view block) {
        m_bytesReceived += block.size();
        // Nothing past the bound reaches the sink, so the disk it takes is bounded too.
        if (m_bytesReceived > bound) {
            return make_error_code(over);
        }
        sink.Body(block);
        return std::error_code();
    });
}

void HttpClient::Disconnect() {
    asio::error_code ignored;
    m_socket.shutdown(tcp::socket::shutdown_both, ignored);
    m_socket.close(ignored);
    m_connected = false;
    if (m_events) {
        m_events->OnDisconnect();
    }
}

}  // namespace orvane::net
