#include "net/http_client.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "net/http_error.h"
#include "net/http_protocol.h"
#include "platform/error.h"

namespace orvane::net {
namespace {

// How much one body read asks for. Large enough that a loopback transfer is not bounded by
// the number of reads, small enough to stay in cache on its way into the body.
constexpr std::size_t kBodyBlock = 256 * 1024;
// The largest body the client reserves for ahead from Content-Length. A hostile or wrong
// value reserves no more than this; a larger body still arrives, growing as it goes.
constexpr std::uint64_t kMaxBodyReserve = std::uint64_t{1} << 30;
// Reply codes: up to this one a get succeeded, from kFirstFailureCode on it failed; the
// codes between (redirections) end the get with neither.
constexpr int kLastSuccessCode = 298;
constexpr int kFirstFailureCode = 400;

using Clock = std::chrono::steady_clock;

// Marks a get as running for as long as it lives.
class BusyFlag {
public:
    explicit BusyFlag(bool& flag) : m_flag(flag) { m_flag = true; }
    ~BusyFlag() { m_flag = false; }
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;

private:
    bool& m_flag;
};

}  // namespace

HttpClient::HttpClient() : m_socket(m_io.Context()) {}

HttpClient::~HttpClient() {
    // Freeing closes the connection without events, like the FTP client.
    asio::error_code ignored;
    m_socket.close(ignored);
}

void HttpClient::Get(std::string_view url) {
    const std::error_code error = TryGet(url);
    if (error) {
        throw Error(ErrorText(error));
    }
}

std::error_code HttpClient::TryGet(std::string_view url) {
    if (m_busy) {
        return HttpError::Busy;
    }
    BusyFlag busy(m_busy);
    return RunGet(url);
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
    const std::error_code error = Exchange(BuildHttpRequest(parts), code);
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
    return ReadBody(std::move(rest));
}

std::error_code HttpClient::ReadHead(std::string& rest, int& code) {
    HttpReplyHeadParser parser;
    m_block.resize(kBodyBlock);
    rest.clear();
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
        if (limited) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                lineStart + std::chrono::milliseconds(m_timeOutMs) - Clock::now());
            if (left.count() <= 0) {
                error = make_error_code(NetError::TimedOut);
                break;
            }
            m_io.SetTimeOut(static_cast<int>(left.count()));
        }
        std::size_t received = 0;
        error = m_io.ReadSome(m_socket, m_block.data(), m_block.size(), received);
        if (error == asio::error::eof) {
            error = HttpError::HeaderCut;
            break;
        }
        if (error) {
            break;
        }
        rest.append(m_block.data(), received);
    }
    m_io.SetTimeOut(m_timeOutMs);
    if (parser.StatusSeen()) {
        m_replyCode = parser.Code();
        m_header = parser.Header();
    }
    if (error) {
        return error;
    }
    code = parser.Code();
    m_byteTotal = parser.ContentLength();
    return {};
}

std::error_code HttpClient::ReadBody(std::string rest) {
    // A new body replaces the last one from its first byte on. Its storage is kept: memory
    // the process has touched before costs no page faults, which on a fast link matter more
    // than the bytes themselves.
    m_body.clear();
    m_bytesReceived = 0;
    try {
        m_body.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(
            std::max<std::uint64_t>(m_byteTotal, rest.size()), kMaxBodyReserve)));
    } catch (const std::exception&) {
        // Only a hint: without the reservation the body grows as it arrives.
    }
    std::size_t received = rest.size();
    const char* data = rest.data();
    for (;;) {
        if (received > 0) {
            try {
                m_body.append(data, received);
            } catch (const std::bad_alloc&) {
                return HttpError::BodyTooLarge;
            } catch (const std::length_error&) {
                return HttpError::BodyTooLarge;
            }
            m_bytesReceived += received;
            if (m_events) {
                m_events->OnPacketRecvd();
            }
        }
        // The body ends where the server closes; Content-Length does not stop the read.
        const std::error_code error =
            m_io.ReadSome(m_socket, m_block.data(), m_block.size(), received);
        if (error == asio::error::eof) {
            return {};
        }
        if (error) {
            return error;
        }
        data = m_block.data();
    }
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
