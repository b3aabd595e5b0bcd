#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

#include "net/fetch_pool.h"
#include "net/http_error.h"
#include "net/http_events.h"
#include "net/socket_io.h"

namespace orvane::net {

// The largest body a get takes by default when the reply announces no size.
inline constexpr std::uint64_t kDefaultMaxHttpBody = std::uint64_t{1024} * 1024 * 1024;
// How far a body may run past the size its reply announced before the get fails.
inline constexpr std::uint64_t kHttpBodyMargin = 64 * 1024;

// The patcher's HTTP client: one GET per call, over its own TCP connection, with the reply
// body held in memory. Get blocks its caller but keeps the window alive (see SocketIo).
// The body is bounded: by its announced Content-Length plus kHttpBodyMargin when the reply
// has one, else by SetMaxBody; a reply that announces more than SetMaxBody fails at once.
class HttpClient {
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Where the events go; nullptr (the default) drops them. The object must outlive the gets.
    void SetEvents(HttpEvents* events) { m_events = events; }
    HttpEvents* Events() const { return m_events; }

    // The bound of every single wait in milliseconds: the name lookup, the connect, each
    // header line and the gap between two body blocks. 0 or less means no limit.
    void SetTimeOut(int milliseconds) { m_timeOutMs = milliseconds; }
    int TimeOut() const { return m_timeOutMs; }

    // Once `*stop` is true the running get ends early with an error (see
    // SocketIo::SetStopFlag); for a get run on a thread of its own. Set between gets;
    // nullptr stops nothing.
    void SetStopFlag(const std::atomic<bool>* stop) { m_io.SetStopFlag(stop); }
    bool StopRequested() const { return m_io.StopRequested(); }

    // The largest body a get accepts, in bytes (kDefaultMaxHttpBody unless set). A reply
    // that announces more fails before its body is read; one without Content-Length fails
    // as soon as its body passes this. May be changed between gets.
    void SetMaxBody(std::uint64_t bytes) { m_maxBody = bytes; }
    std::uint64_t MaxBody() const { return m_maxBody; }

    // Where the bodies of the following gets go instead of Body(): each body restarts the
    // sink and streams into it block by block, and is then bounded by the get's `sizeLimit`
    // alone (held on disk, not in memory); SetMaxBody bounds it only without a size limit.
    // nullptr (the default) holds bodies in memory. The sink must outlive the gets.
    void SetBodySink(FetchSink* sink) { m_sink = sink; }

    // The slowest reply that is kept up (header and body alike); past it a get fails with
    // NetError::TooSlow. The default never fails.
    void SetMinRate(const RateFloor& floor) { m_rate = floor; }
    const RateFloor& MinRate() const { return m_rate; }

    // Fetches `url` ("http://host[:port]/path"). Returns normally when a reply was read to
    // the end of the connection, whatever its code (the events tell success from failure);
    // raises orvane::Error with the reason for an unusable URL, a failed lookup or connect,
    // a socket error, a time-out or a reply header that breaks the bounds. `sizeLimit`, unless
    // kNoSizeLimit, is the most the body may carry (the size the caller expects of the file): a
    // reply announcing more fails before its body is read, a body running past it as soon as it
    // does, with HttpError::BodyOverSize, and the bytes that arrived stay counted.
    void Get(std::string_view url, std::uint64_t sizeLimit = kNoSizeLimit);

    // As Get, with the error returned instead of raised.
    std::error_code TryGet(std::string_view url, std::uint64_t sizeLimit = kNoSizeLimit);

    // The reply's Content-Length (0 when it had none), 0 at the start of every get.
    std::uint64_t ByteTotal() const { return m_byteTotal; }
    // Body bytes received by the current or last get.
    std::uint64_t BytesReceived() const { return m_bytesReceived; }
    // Why the last get failed (none when it read a reply to its end).
    std::error_code LastError() const { return m_lastError; }
    // The reply code of the last reply whose status line was read, else 0.
    int ReplyCode() const { return m_replyCode; }
    // The last reply body received, also that of a failed get, until another body arrives
    // (empty after a body that went to the sink).
    const std::string& Body() const { return m_body; }
    // Hands the body over without copying it; Body() is empty afterwards.
    std::string TakeBody();
    // Hands the body over to `buffer` without copying it, and keeps the buffer's old storage
    // for the next body, so a run of gets into one buffer reuses the same memory. Body() is
    // empty afterwards.
    void TakeBodyInto(std::string& buffer);
    // The last reply's status line and header lines, with their line ends.
    const std::string& Header() const { return m_header; }
    // True while a get's TCP connection is open.
    bool Connected() const { return m_connected; }

private:
    std::error_code RunGet(std::string_view url);
    std::error_code Exchange(const std::string& request, int& code);
    std::error_code ReadHead(std::string& rest, int& code);
    std::error_code ReadBody(std::string rest, std::uint64_t bound, HttpError over);
    std::error_code ReadBodyInto(FetchSink& sink, const std::string& rest, std::uint64_t bound,
                                 HttpError over);
    // Hands `rest` and every block after it to `take` until the server closes, `take` fails
    // or a read does; the packet event follows each block taken.
    std::error_code ReadBlocks(const std::string& rest,
                               const std::function<std::error_code(std::string_view)>& take);
    std::error_code Read(char* data, std::size_t size, std::size_t& received,
                         SocketIo::Deadline until);
    void Disconnect();

    SocketIo m_io;
    tcp::socket m_socket;
    HttpEvents* m_events = nullptr;
    FetchSink* m_sink = nullptr;
    int m_timeOutMs = 0;
    std::uint64_t m_byteTotal = 0;
    std::uint64_t m_bytesReceived = 0;
    int m_replyCode = 0;
    bool m_sizeAnnounced = false;
    std::uint64_t m_maxBody = kDefaultMaxHttpBody;
    std::uint64_t m_sizeLimit = kNoSizeLimit;  // of the get that runs
    std::error_code m_lastError;
    RateFloor m_rate;
    std::string m_body;
    std::string m_header;
    std::string m_block;  // receive buffer, kept between gets
    bool m_connected = false;
    bool m_busy = false;
};

}  // namespace orvane::net
