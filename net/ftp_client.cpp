#include "net/ftp_client.h"

#include <utility>

#include "net/busy_flag.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/paths.h"

namespace orvane::net {
namespace {

// Reply codes that fail a step. Login rejections start one higher than the rest: a 3xx
// reply to USER or PASS still lets the connect succeed.
constexpr int kFirstLoginFailure = 401;
constexpr int kFirstStepFailure = 301;
// A final reply from here on reports a failed transfer (425 no data connection, 426 cut,
// 451 aborted, 550 refused).
constexpr int kFirstFinalFailure = 400;
constexpr int kLastFailure = 599;
constexpr int kNeedPassword = 331;
constexpr int kFirstPreliminary = 100;
constexpr int kLastPreliminary = 199;

bool Within(int code, int first, int last) {
    return code >= first && code <= last;
}

// A listener accepts a few connections at once, so a stray one cannot crowd out the
// server's data connection.
constexpr int kDataBacklog = 8;

FtpEvents& NoEvents() {
    static FtpEvents none;
    return none;
}

}  // namespace

FtpClient::FtpClient(FtpEvents* events)
    : m_events(events), m_control(m_io.Context()), m_reader(m_io, m_control) {}

FtpClient::~FtpClient() {
    asio::error_code ignored;
    m_control.close(ignored);
}

FtpEvents& FtpClient::Events() {
    return m_events ? *m_events : NoEvents();
}

std::string FtpClient::Describe(const asio::error_code& error) const {
    return ServerErrorText(error, ServerName(m_host, m_port));
}

void FtpClient::RefuseIfBusy() const {
    // A second command on the one control connection would read the first one's replies.
    if (m_busy) {
        throw Error(Describe(make_error_code(NetError::Busy)));
    }
}

void FtpClient::CloseControl(bool announce) {
    const bool wasOpen = m_control.is_open();
    asio::error_code ignored;
    m_control.close(ignored);
    m_reader.Clear();
    m_connected = false;
    if (announce && wasOpen) {
        Events().OnDisconnect();
    }
}

void FtpClient::FailAfterOpen(const std::string& text) {
    // Say goodbye before closing, so the server ends the session at once instead of
    // waiting for its own time-out; its answer is not awaited.
    Send("QUIT", "");
    CloseControl(true);
    throw Error(text);
}

asio::error_code FtpClient::Send(std::string_view verb, std::string_view argument) {
    // A line break inside an argument would end the command early and let the rest be
    // read as a second command of the peer's choosing.
    if (argument.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
        return make_error_code(NetError::LineBreakInCommand);
    }
    std::string line;
    line.reserve(verb.size() + argument.size() + 2);
    line.append(verb).append(argument).append("\r\n");
    return m_io.WriteAll(m_control, line);
}

asio::error_code FtpClient::Command(std::string_view verb, std::string_view argument,
                                    FtpReply& reply,
                                    const std::function<void(std::string_view)>& onLine) {
    asio::error_code error = Send(verb, argument);
    if (!error) {
        error = ReadFtpReply(m_reader, reply, onLine);
    }
    if (!error && reply.code < 0) {
        error = make_error_code(NetError::MalformedReply);
    }
    return error;
}

void FtpClient::Connect() {
    RefuseIfBusy();
    BusyFlag busy(m_busy);
    RunConnect();
}

void FtpClient::RunConnect() {
    CloseControl(false);
    std::vector<tcp::endpoint> endpoints;
    // A port that does not fit TCP cannot be connected to; that is a failed connect.
    const bool portValid = m_port >= 0 && m_port <= 65535;
    asio::error_code error;
    if (portValid) {
        error = m_io.Resolve(m_host, static_cast<std::uint16_t>(m_port), endpoints);
        if (error == NetError::TimedOut) {
            throw Error(Describe(error));
        }
        if (error) {
            bool handled = false;
            Events().OnInvalidHost(handled);
            throw Error(Describe(error));
        }
        Events().OnHostResolved();
        error = m_io.Connect(m_control, endpoints);
    } else {
        error = asio::error::invalid_argument;
    }
    if (error) {
        Events().OnConnectionFailed();
        throw Error(Describe(error));
    }
    m_reader.Clear();
    // Commands are single short lines that each wait for their reply: send them at once.
    m_control.set_option(tcp::no_delay(true), error);

    // The greeting may span several lines; its code tells us nothing we act on.
    FtpReply reply;
    error = ReadFtpReply(m_reader, reply);
    if (error) {
        FailAfterOpen(Describe(error));
    }
    error = Command("USER ", m_userId, reply);
    if (error) {
        FailAfterOpen(Describe(error));
    }
    if (Within(reply.code, kFirstLoginFailure, kLastFailure)) {
        Events().OnConnectionFailed();
        FailAfterOpen(reply.line);
    }
    // Only a server that asks for a password gets one.
    if (reply.code == kNeedPassword) {
        error = Command("PASS ", m_password, reply);
        if (error) {
            FailAfterOpen(Describe(error));
        }
        if (Within(reply.code, kFirstLoginFailure, kLastFailure)) {
            Events().OnConnectionFailed();
            FailAfterOpen(reply.line);
        }
    }
    m_connected = true;
    Events().OnConnect();
}

void FtpClient::NameList() {
    RefuseIfBusy();
    BusyFlag busy(m_busy);
    std::string failure;
    if (!Transfer(TransferKind::NameList, {}, {}, failure)) {
        throw Error(failure);
    }
}

void FtpClient::Download(const std::string& remoteName, const std::string& localPath) {
    // Refused before the byte totals are touched: they belong to the operation that runs.
    RefuseIfBusy();
    BusyFlag busy(m_busy);
    m_bytesTotal = 0;
    m_bytesRecvd = 0;
    std::string failure;
    if (!Transfer(TransferKind::Download, remoteName, localPath, failure)) {
        bool handled = false;
        Events().OnFailure(handled, kFtpDownloadOperation);
        throw Error(failure);
    }
}

asio::error_code FtpClient::OpenDataListener(tcp::acceptor& acceptor, std::string& portArgument) {
    asio::error_code error;
    const tcp::endpoint local = m_control.local_endpoint(error);
    if (error) {
        return error;
    }
    asio::ip::address address = local.address();
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        address = asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
    }
    if (!address.is_v4()) {
        return make_error_code(NetError::NotIpv4);
    }
    // The server opens the data connection to us, so listen on the address the server
    // already reaches us at, on a port of the system's choice, before sending PORT.
    const tcp::endpoint listen(address, 0);
    acceptor.open(listen.protocol(), error);
    if (!error) {
        acceptor.bind(listen, error);
    }
    if (!error) {
        acceptor.listen(kDataBacklog, error);
    }
    const tcp::endpoint bound = error ? tcp::endpoint{} : acceptor.local_endpoint(error);
    if (error) {
        return error;
    }
    const auto bytes = address.to_v4().to_bytes();
    const unsigned port = bound.port();
    portArgument = std::to_string(bytes[0]) + ',' + std::to_string(bytes[1]) + ',' +
                   std::to_string(bytes[2]) + ',' + std::to_string(bytes[3]) + ',' +
                   std::to_string(port >> 8) + ',' + std::to_string(port & 0xFF);
    return {};
}

asio::error_code FtpClient::AcceptData(tcp::acceptor& acceptor, tcp::socket& data,
                                       bool& finalReplyFollows, FtpReply& refusal) {
    refusal = FtpReply{};
    asio::error_code error;
    const asio::ip::address server = m_control.remote_endpoint(error).address();
    if (error) {
        return error;
    }
    // Only the server we are logged in to may deliver the data: anyone else who finds the
    // port is turned away at once, and we keep waiting for the server until the one
    // deadline of this wait passes. Meanwhile the control connection is watched: a server
    // that cannot reach us says so there (425), and waiting on would only run out the time.
    const SocketIo::Deadline until = m_io.NextDeadline();
    for (;;) {
        bool readable = false;
        tcp::endpoint peer;
        if (finalReplyFollows && m_reader.HasBuffered()) {
            readable = true;
        } else if (finalReplyFollows) {
            error = m_io.AcceptOrReadable(acceptor, data, peer, m_control, readable, until);
        } else {
            error = m_io.Accept(acceptor, data, peer, until);
        }
        if (error) {
            return error;
        }
        if (readable) {
            FtpReply reply;
            error = ReadFtpReply(m_reader, reply, {}, until);
            if (!error && reply.code < 0) {
                error = make_error_code(NetError::MalformedReply);
            }
            if (error) {
                return error;
            }
            if (Within(reply.code, kFirstFinalFailure, kLastFailure)) {
                refusal = std::move(reply);
                return {};
            }
            // A further preliminary reply changes nothing; a positive final one means the
            // server is done talking, and the data connection may still be on its way.
            if (!Within(reply.code, kFirstPreliminary, kLastPreliminary)) {
                finalReplyFollows = false;
            }
            continue;
        }
        asio::ip::address from = peer.address();
        if (from.is_v6() && from.to_v6().is_v4_mapped()) {
            from = asio::ip::make_address_v4(asio::ip::v4_mapped, from.to_v6());
        }
        if (from == server) {
            return {};
        }
        asio::error_code ignored;
        data.close(ignored);
    }
}

asio::error_code FtpClient::ReceiveListing(tcp::socket& data) {
    LineReader reader(m_io, data);
    std::string line;
    std::int64_t total = 0;
    for (;;) {
        const asio::error_code error = reader.ReadLine(line);
        if (error == asio::error::eof) {
            return {};
        }
        if (error) {
            return error;
        }
        // Counted as holding it costs, so that a flood of one-byte lines is stopped as early
        // as a few long ones.
        total += static_cast<std::int64_t>(line.size()) + kListingLineCost;
        if (total > kMaxListingBytes) {
            return make_error_code(NetError::ListingTooLong);
        }
        const bool ended = !line.empty() && line.back() == '\n';
        Events().OnListItem(TrimListingLine(line, ended));
    }
}

asio::error_code FtpClient::ReceiveFile(tcp::socket& data, const std::string& localPath) {
    platform::File file;
    if (!file.Open(platform::NativePath(localPath), platform::OpenMode::CreateTruncate,
                   platform::ShareMode::Read)) {
        return make_error_code(NetError::FileNotCreated);
    }
    std::string block(kDownloadBlockSize, '\0');
    for (;;) {
        std::size_t received = 0;
        // Each block gets the whole time-out: the wait restarts with every block.
        const asio::error_code error = m_io.ReadSome(data, block.data(), block.size(), received);
        if (error == asio::error::eof) {
            break;
        }
        if (error) {
            return error;
        }
        if (!file.Write(block.data(), received)) {
            return make_error_code(NetError::FileNotWritten);
        }
        m_bytesRecvd += static_cast<std::int64_t>(received);
        Events().OnPacketRecvd();
    }
    if (!file.Close()) {
        return make_error_code(NetError::FileNotWritten);
    }
    return {};
}

bool FtpClient::Transfer(TransferKind kind, const std::string& remoteName,
                         const std::string& localPath, std::string& failure) {
    if (!m_connected) {
        failure = Describe(make_error_code(NetError::NotConnected));
        return false;
    }
    // Any failure of the control connection itself leaves it out of step with the server,
    // so it is closed; a refusal by reply code leaves it usable.
    auto broken = [&](const asio::error_code& error) {
        failure = Describe(error);
        CloseControl(true);
        return false;
    };
    const bool download = kind == TransferKind::Download;

    tcp::acceptor acceptor(m_io.Context());
    std::string portArgument;
    asio::error_code error = OpenDataListener(acceptor, portArgument);
    if (error) {
        failure = Describe(error);
        return false;
    }
    FtpReply reply;
    error = Command("PORT ", portArgument, reply);
    if (error) {
        return broken(error);
    }
    if (Within(reply.code, kFirstStepFailure, kLastFailure)) {
        failure = reply.line;
        return false;
    }

    // The size comes in the preliminary reply, on whichever of its lines names it first.
    std::int64_t announced = 0;
    auto onLine = [&announced](std::string_view line) {
        if (announced == 0) {
            announced = ByteTotalFromLine(line);
        }
    };
    if (download) {
        error = Command("RETR ", remoteName, reply, onLine);
    } else {
        error = Command("NLST", "", reply, onLine);
    }
    if (error == NetError::LineBreakInCommand) {
        failure = Describe(error);
        return false;
    }
    if (error) {
        return broken(error);
    }
    if (Within(reply.code, kFirstStepFailure, kLastFailure)) {
        failure = reply.line;
        return false;
    }
    m_bytesTotal = announced;
    bool finalReplyFollows = Within(reply.code, kFirstPreliminary, kLastPreliminary);

    tcp::socket data(m_io.Context());
    FtpReply refusal;
    error = AcceptData(acceptor, data, finalReplyFollows, refusal);
    // One transfer, one listener: nobody else may connect once the server has.
    asio::error_code ignored;
    acceptor.close(ignored);
    if (error) {
        return broken(error);
    }
    // The server gave up on the data connection and said so: the control connection is
    // still in step, so it stays open for the next transfer.
    if (refusal.code >= 0) {
        failure = refusal.line;
        return false;
    }
    Events().OnTransactionStart();
    error = download ? ReceiveFile(data, localPath) : ReceiveListing(data);
    data.close(ignored);
    if (error) {
        return broken(error);
    }

    Events().OnTransactionStop();
    m_bytesTotal = download ? m_bytesRecvd : 0;
    if (finalReplyFollows) {
        error = ReadFtpReply(m_reader, reply);
        if (error) {
            return broken(error);
        }
        // A server that reports the transfer as failed (426 after a dropped data
        // connection) has sent less than the file: that is no success.
        if (Within(reply.code, kFirstFinalFailure, kLastFailure)) {
            if (download) {
                Events().OnTransactionStop();
            }
            failure = reply.line;
            return false;
        }
    }
    if (download) {
        Events().OnTransactionStop();
    }
    return true;
}

}  // namespace orvane::net
