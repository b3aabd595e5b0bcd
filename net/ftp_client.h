#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "net/fetch_pool.h"
#include "net/ftp_events.h"
#include "net/ftp_listing.h"
#include "net/ftp_reply.h"
#include "net/net_error.h"
#include "net/socket_io.h"

namespace orvane::net {

// A name list may carry at most kMaxListingBytes (ftp_listing.h), each line counted with its
// bytes plus kListingLineCost, what holding it in an FtpListing costs; a server that streams
// names without end fails the listing instead of filling the caller's list.

// The size of the blocks a download reads and reports.
inline constexpr std::size_t kDownloadBlockSize = 256 * 1024;

// The text of a download stopped past the `limit` bytes expected of `remoteName`.
std::string DataOverLimitText(const std::string& serverName, std::uint64_t limit,
                              const std::string& remoteName);

// An FTP client for the update servers: connect and log in, list the login directory, and
// download files, over one control connection and an active-mode data connection per
// transfer (the client listens, the server connects). Every operation blocks its caller
// while keeping the window alive (see SocketIo), fires its events from inside, and fails
// with orvane::Error. Destroying the client closes the connection without a word to the
// server and without events; it must not be destroyed from inside one of its own operations
// (an event handler or a pumped message), since the operation still runs on it. One
// operation runs at a time: one started from an event handler or a pumped message while
// another runs is refused with an error, sends nothing and changes nothing.
class FtpClient {
public:
    explicit FtpClient(FtpEvents* events = nullptr);
    ~FtpClient();
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    // Where the events go (nullptr: nowhere). Not changed during an operation.
    void SetEvents(FtpEvents* events) { m_events = events; }

    void SetHost(std::string host) { m_host = std::move(host); }
    const std::string& Host() const { return m_host; }
    void SetPort(int port) { m_port = port; }
    int Port() const { return m_port; }
    // Bounds every single wait of the operations, in milliseconds; 0 means no limit. May be
    // changed between operations.
    void SetTimeOut(int milliseconds) { m_io.SetTimeOut(milliseconds); }
    int TimeOut() const { return m_io.TimeOut(); }
    // Once `*stop` is true the running operation ends early with an error (see
    // SocketIo::SetStopFlag); for an operation run on a thread of its own. Set between
    // operations; nullptr stops nothing.
    void SetStopFlag(const std::atomic<bool>* stop) { m_io.SetStopFlag(stop); }
    void SetUserID(std::string userId) { m_userId = std::move(userId); }
    const std::string& UserID() const { return m_userId; }
    void SetPassword(std::string password) { m_password = std::move(password); }
    // For further sessions to the same server; never shown or logged.
    const std::string& Password() const { return m_password; }

    // Logged in over an open control connection.
    bool Connected() const { return m_connected; }
    // An operation is running (an event handler is being called from inside it).
    bool Busy() const { return m_busy; }
    // What the last name list or download announced, and after a download what arrived.
    std::int64_t BytesTotal() const { return m_bytesTotal; }
    // The size the server announced for the current or last download ("(N bytes)" in its
    // preliminary reply), 0 when it named none.
    std::int64_t BytesAnnounced() const { return m_bytesAnnounced; }
    // Bytes of the current or last download written so far.
    std::int64_t BytesRecvd() const { return m_bytesRecvd; }

    // Looks the host up, opens the control connection, reads the greeting and logs in with
    // USER (and PASS when the server asks for it with 331). OnConnect fires on success.
    void Connect();

    // Lists the login directory (NLST without argument): every line goes to OnListItem.
    // Fires no failure event.
    void NameList();

    // The slowest data connection that is kept up (a listing or a download); past it the
    // operation fails with NetError::TooSlow. The default never fails.
    void SetMinRate(const RateFloor& floor) { m_rate = floor; }

    // Downloads `remoteName` (RETR) into the file at `localPath` (a program path, see
    // platform::NativePath). The file is created, or emptied, only once the server has
    // opened the data connection. A failure fires OnFailure with kFtpDownloadOperation.
    // `sizeLimit`, unless kNoSizeLimit, is the most the file may be: a download announced
    // larger is refused before a byte is read, one running past it is stopped there (its data
    // connection closed, the server's reply to that read); the file then holds at most
    // `sizeLimit` bytes, and BytesRecvd() counts what arrived, BytesAnnounced() what was
    // announced.
    void Download(const std::string& remoteName, const std::string& localPath,
                  std::uint64_t sizeLimit = kNoSizeLimit);
    // As above into `sink` instead of a file. When the sink already holds the file's first N
    // bytes, "REST N" goes before RETR; a server that answers it with anything but 350 sends
    // the whole file, and the sink is restarted first. The byte totals then count the held
    // bytes too, so that they are the file's.
    void Download(const std::string& remoteName, FetchSink& sink,
                  std::uint64_t sizeLimit = kNoSizeLimit);

private:
    enum class TransferKind { NameList, Download };

    FtpEvents& Events();
    std::string Describe(const asio::error_code& error) const;
    ServerError Failure(const asio::error_code& error) const;
    void RefuseIfBusy() const;
    void RunConnect();
    // `cause` empty: `text` is the server's reply line.
    [[noreturn]] void FailAfterOpen(const asio::error_code& cause, const std::string& text);
    void CloseControl(bool announce);
    asio::error_code Send(std::string_view verb, std::string_view argument);
    asio::error_code Command(std::string_view verb, std::string_view argument, FtpReply& reply,
                             const std::function<void(std::string_view)>& onLine = {});
    bool Transfer(TransferKind kind, const std::string& remoteName, const std::string& localPath,
                  std::string& failure);
    asio::error_code OpenDataListener(tcp::acceptor& acceptor, std::string& portArgument);
    // The control connection during a transfer: while its final reply is still to come,
    // the waits for the data connection and its blocks watch it too.
    struct ControlWatch {
        bool finalReplyFollows = false;
        FtpReply finalReply;    // the final reply once read during the transfer (code -1: none)
        bool draining = false;  // a failure reply came: only what has arrived is still read
        SocketIo::Deadline drainUntil{};
        std::string otherPeer;  // DataFromOtherAddress: who connected instead of the server
        std::string server;     // and the server's address
        bool Failed() const;
    };
    asio::error_code ReadControlDuringTransfer(ControlWatch& watch, SocketIo::Deadline cap);
    asio::error_code AcceptData(tcp::acceptor& acceptor, tcp::socket& data, ControlWatch& watch);
    asio::error_code ReadData(tcp::socket& data, char* buffer, std::size_t size,
                              std::size_t& received, ControlWatch& watch);
    asio::error_code ReceiveListing(tcp::socket& data, ControlWatch& watch);
    asio::error_code ReceiveFile(tcp::socket& data, const std::string& localPath,
                                 ControlWatch& watch);

    FtpEvents* m_events;
    std::string m_host;
    int m_port = 21;
    std::string m_userId;
    std::string m_password;
    bool m_connected = false;
    bool m_busy = false;
    std::int64_t m_bytesTotal = 0;
    std::int64_t m_bytesAnnounced = 0;
    std::int64_t m_bytesRecvd = 0;
    std::uint64_t m_sizeLimit = kNoSizeLimit;  // of the download that runs
    FetchSink* m_sink = nullptr;               // where it goes instead of a file
    RateFloor m_rate;
    // Why the last transfer failed, for its ServerError (empty: a reply line says it).
    asio::error_code m_failureCause;
    std::vector<std::string> m_failureDetails;

    // Declared in this order so the sockets go before the context they live on.
    SocketIo m_io;
    tcp::socket m_control;
    LineReader m_reader;
};

}  // namespace orvane::net
