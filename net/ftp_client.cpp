#include "net/ftp_client.h"

#include <utility>

#include "net/busy_flag.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/paths.h"

namespace orvane::net {
namespace {

using ftp_codes::kFirstFinalFailure;
using ftp_codes::kFirstLoginFailure;
using ftp_codes::kFirstPreliminary;
using ftp_codes::kFirstStepFailure;
using ftp_codes::kLastFailure;
using ftp_codes::kLastPreliminary;
using ftp_codes::kNeedPassword;
using ftp_codes::kRestAccepted;
using ftp_codes::Within;

// A listener accepts a few connections at once, so a stray one cannot crowd out the
// server's data connection.
constexpr int kDataBacklog = 8;

// How long the data connection may still deliver after the server has failed the transfer
// on the control connection: what is already on its way, not more.
constexpr auto kDrainTime = std::chrono::milliseconds(50);
// How long the reply to a data connection we closed under the server (a download past its
// size) is waited for; a server that sends none by then is hung up on.
constexpr auto kAbandonedReplyTime = std::chrono::seconds(10);

// How much a name list reads at once.
constexpr std::size_t kListingReadSize = 16 * 1024;

FtpEvents& NoEvents() {
    static FtpEvents none;
    return none;
}

}  // namespace

std::string DataOverLimitText(const std::string& serverName, std::uint64_t limit,
                              const std::string& remoteName) {
    return serverName + ": the server sent more than the " + std::to_string(limit) +
           " bytes expected of " + remoteName + ". Tell the server's operator.";
}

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

ServerError FtpClient::Failure(const asio::error_code& error) const {
    return ServerError(error, ServerName(m_host, m_port), Describe(error));
}

void FtpClient::RefuseIfBusy() const {
    // A second command on the one control connection would read the first one's replies.
    if (m_busy) {
        throw Failure(make_error_code(NetError::Busy));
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

void FtpClient::FailAfterOpen(const asio::error_code& cause, const std::string& text) {
    // Say goodbye before closing, so the server ends the session at once instead of
    // waiting for its own time-out; its answer is not awaited.
    Send("QUIT", "");
    CloseControl(true);
    throw ServerError(cause, ServerName(m_host, m_port), text);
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
            throw Failure(error);
        }
        if (error) {
            bool handled = false;
            Events().OnInvalidHost(handled);
            throw Failure(error);
        }
        Events().OnHostResolved();
        error = m_io.Connect(m_control, endpoints);
    } else {
        error = asio::error::invalid_argument;
    }
    if (error) {
        Events().OnConnectionFailed();
        throw Failure(error);
    }
    m_reader.Clear();
    // Commands are single short lines that each wait for their reply: send them at once.
    m_control.set_option(tcp::no_delay(true), error);

    // The greeting may span several lines; its code tells us nothing we act on.
    FtpReply reply;
    error = ReadFtpReply(m_reader, reply);
    if (error) {
        FailAfterOpen(error, Describe(error));
    }
    error = Command("USER ", m_userId, reply);
    if (error) {
        FailAfterOpen(error, Describe(error));
    }
    if (Within(reply.code, kFirstLoginFailure, kLastFailure)) {
        Events().OnConnectionFailed();
        FailAfterOpen({}, reply.line);
    }
    // Only a server that asks for a password gets one.
    if (reply.code == kNeedPassword) {
        error = Command("PASS ", m_password, reply);
        if (error) {
            FailAfterOpen(error, Describe(error));
        }
        if (Within(reply.code, kFirstLoginFailure, kLastFailure)) {
            Events().OnConnectionFailed();
            FailAfterOpen({}, reply.line);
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
        throw ServerError(m_failureCause, ServerName(m_host, m_port), failure, m_failureDetails);
    }
}

void FtpClient::Download(const std::string& remoteName, const std::string& localPath,
                         std::uint64_t sizeLimit) {
    // Refused before the byte totals are touched: they belong to the operation that runs.
    RefuseIfBusy();
    BusyFlag busy(m_busy);
    m_bytesTotal = 0;
    m_bytesAnnounced = 0;
    m_bytesRecvd = 0;
    m_sizeLimit = sizeLimit;
    std::string failure;
    const bool done = Transfer(TransferKind::Download, remoteName, localPath, failure);
    m_sizeLimit = kNoSizeLimit;
    if (!done) {
        bool handled = false;
        Events().OnFailure(handled, kFtpDownloadOperation);
        throw ServerError(m_failureCause, ServerName(m_host, m_port), failure, m_failureDetails);
    }
}

void FtpClient::Download(const std::string& remoteName, FetchSink& sink, std::uint64_t sizeLimit) {
    RefuseIfBusy();
    struct Into {
        FetchSink*& slot;
        ~Into() { slot = nullptr; }
    } into{m_sink};
    m_sink = &sink;
    Download(remoteName, std::string(), sizeLimit);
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

bool FtpClient::ControlWatch::Failed() const {
    return Within(finalReply.code, kFirstFinalFailure, kLastFailure);
}

asio::error_code FtpClient::ReadControlDuringTransfer(ControlWatch& watch, SocketIo::Deadline cap) {
    // The control connection is read here itself, so it must not be watched meanwhile.
    m_io.SetWatched(nullptr);
    FtpReply reply;
    asio::error_code error = ReadFtpReply(m_reader, reply, {}, cap);
    if (!error && reply.code < 0) {
        error = make_error_code(NetError::MalformedReply);
    }
    if (error) {
        return error;
    }
    // A further preliminary reply changes nothing. A final one ends the watch: a positive
    // one (a fast server's 226) is the transfer's final reply and the data is still read to
    // its end; after a failure (425, 426, 451) only what has already arrived is read.
    if (Within(reply.code, kFirstPreliminary, kLastPreliminary)) {
        return {};
    }
    watch.finalReplyFollows = false;
    watch.finalReply = std::move(reply);
    if (watch.Failed()) {
        watch.draining = true;
        watch.drainUntil = SocketIo::Clock::now() + kDrainTime;
    }
    return {};
}

asio::error_code FtpClient::AcceptData(tcp::acceptor& acceptor, tcp::socket& data,
                                       ControlWatch& watch) {
    asio::error_code error;
    const asio::ip::address server = m_control.remote_endpoint(error).address();
    if (error) {
        return error;
    }
    // Only the server we are logged in to may deliver the data. Meanwhile the control connection is
    // watched: a server that cannot reach us says so there (425), and waiting on would only run out
    // the time. After a failure reply, a data connection that the server had already opened is
    // still taken (briefly), so that what it sent before giving up is kept whatever was noticed
    // first; none means the transfer never started.
    const SocketIo::Deadline until = m_io.NextDeadline();
    for (;;) {
        bool readable = false;
        tcp::endpoint peer;
        if (watch.finalReplyFollows && m_reader.HasBuffered()) {
            readable = true;
        } else if (watch.finalReplyFollows) {
            error = m_io.AcceptOrReadable(acceptor, data, peer, m_control, readable, until);
        } else {
            error = m_io.Accept(acceptor, data, peer, watch.draining ? watch.drainUntil : until);
        }
        if (error == NetError::TimedOut && watch.draining) {
            return {};
        }
        if (error) {
            return error;
        }
        if (readable) {
            error = ReadControlDuringTransfer(watch, until);
            if (error) {
                return error;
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
        // Anyone else is turned away, and the transfer ends at once: a server whose data
        // comes from another address (behind a translating router, or of several addresses)
        // will not connect from the right one, and waiting would only run out the time-out.
        asio::error_code ignored;
        data.close(ignored);
        watch.otherPeer = from.to_string();
        watch.server = server.to_string();
        return make_error_code(NetError::DataFromOtherAddress);
    }
}

asio::error_code FtpClient::ReadData(tcp::socket& data, char* buffer, std::size_t size,
                                     std::size_t& received, ControlWatch& watch) {
    for (;;) {
        if (watch.finalReplyFollows && m_reader.HasBuffered()) {
            if (const asio::error_code error =
                    ReadControlDuringTransfer(watch, SocketIo::Deadline::max())) {
                return error;
            }
            continue;
        }
        // Each block gets the whole time-out: the wait restarts with every block. After a
        // failure reply, a data connection that is not at its end by now is given up.
        const SocketIo::Deadline until = watch.draining ? watch.drainUntil : m_io.NextDeadline();
        m_io.SetWatched(watch.finalReplyFollows ? &m_control : nullptr);
        const asio::error_code error =
            m_io.ReadSomePaced(data, buffer, size, received, until, m_rate);
        m_io.SetWatched(nullptr);
        if (error == NetError::WatchedReadable) {
            if (const asio::error_code failed =
                    ReadControlDuringTransfer(watch, SocketIo::Deadline::max())) {
                return failed;
            }
            continue;
        }
        if (error == NetError::TimedOut && watch.draining) {
            return make_error_code(NetError::RefusedInTransfer);
        }
        return error;
    }
}

asio::error_code FtpClient::ReceiveListing(tcp::socket& data, ControlWatch& watch) {
    // Lines are cut here from what ReadData delivers, so that the control connection is
    // watched between the lines as between the blocks of a download.
    std::string pending;
    std::string block(kListingReadSize, '\0');
    std::int64_t total = 0;
    bool ended = false;
    for (;;) {
        std::size_t lf = pending.find('\n');
        while (lf != std::string::npos || (ended && !pending.empty())) {
            const std::size_t length = lf == std::string::npos ? pending.size() : lf + 1;
            if (length > kMaxLineLength) {
                return make_error_code(NetError::LineTooLong);
            }
            // Counted as holding it costs, so that a flood of one-byte lines is stopped as
            // early as a few long ones.
            total += static_cast<std::int64_t>(length) + kListingLineCost;
            if (total > kMaxListingBytes) {
                return make_error_code(NetError::ListingTooLong);
            }
            Events().OnListItem(TrimListingLine(std::string_view(pending).substr(0, length),
                                                lf != std::string::npos));
            pending.erase(0, length);
            lf = pending.find('\n');
        }
        if (ended) {
            return {};
        }
        if (pending.size() >= kMaxLineLength) {
            return make_error_code(NetError::LineTooLong);
        }
        std::size_t received = 0;
        const asio::error_code error = ReadData(data, block.data(), block.size(), received, watch);
        if (error == asio::error::eof) {
            ended = true;
            continue;
        }
        if (error) {
            return error;
        }
        pending.append(block.data(), received);
    }
}

asio::error_code FtpClient::ReceiveFile(tcp::socket& data, const std::string& localPath,
                                        ControlWatch& watch) {
    platform::File file;
    if (m_sink == nullptr &&
        !file.Open(platform::NativePath(localPath), platform::OpenMode::CreateTruncate,
                   platform::ShareMode::Read)) {
        return make_error_code(NetError::FileNotCreated);
    }
    // A file announced larger than expected is not read at all.
    if (m_sizeLimit != kNoSizeLimit && m_bytesAnnounced > 0 &&
        static_cast<std::uint64_t>(m_bytesAnnounced) > m_sizeLimit) {
        return make_error_code(NetError::DataOverLimit);
    }
    std::string block(kDownloadBlockSize, '\0');
    for (;;) {
        std::size_t received = 0;
        const asio::error_code error = ReadData(data, block.data(), block.size(), received, watch);
        if (error == asio::error::eof) {
            break;
        }
        if (error) {
            return error;
        }
        if (m_sizeLimit != kNoSizeLimit &&
            static_cast<std::uint64_t>(m_bytesRecvd) + received > m_sizeLimit) {
            m_bytesRecvd += static_cast<std::int64_t>(received);
            return make_error_code(NetError::DataOverLimit);
        }
        if (m_sink != nullptr) {
            m_sink->Body(std::string_view(block.data(), received));
        } else if (!file.Write(block.data(), received)) {
            return make_error_code(NetError::FileNotWritten);
        }
        m_bytesRecvd += static_cast<std::int64_t>(received);
        Events().OnPacketRecvd();
    }
    if (m_sink == nullptr && !file.Close()) {
        return make_error_code(NetError::FileNotWritten);
    }
    return {};
}

bool FtpClient::Transfer(TransferKind kind, const std::string& remoteName,
                         const std::string& localPath, std::string& failure) {
    m_failureCause.clear();
    m_failureDetails.clear();
    if (!m_connected) {
        m_failureCause = make_error_code(NetError::NotConnected);
        failure = Describe(m_failureCause);
        return false;
    }
    // Any failure of the control connection itself leaves it out of step with the server,
    // so it is closed; a refusal by reply code leaves it usable.
    auto broken = [&](const asio::error_code& error) {
        failure = Describe(error);
        m_failureCause = error;
        CloseControl(true);
        return false;
    };
    const bool download = kind == TransferKind::Download;

    tcp::acceptor acceptor(m_io.Context());
    std::string portArgument;
    asio::error_code error = OpenDataListener(acceptor, portArgument);
    if (error) {
        m_failureCause = error;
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
    // What the sink already holds is not asked for again; anything but 350 sends it all.
    if (download && m_sink != nullptr) {
        const std::uint64_t held = m_sink->HeldBytes();
        bool resumed = false;
        if (held > 0 && held < m_sizeLimit) {
            error = Command("REST ", std::to_string(held), reply);
            if (error) {
                return broken(error);
            }
            resumed = reply.code == kRestAccepted;
        }
        if (resumed) {
            m_bytesRecvd = static_cast<std::int64_t>(held);
        } else {
            m_sink->Restart();
        }
    }
    if (download) {
        error = Command("RETR ", remoteName, reply, onLine);
    } else {
        error = Command("NLST", "", reply, onLine);
    }
    if (error == NetError::LineBreakInCommand) {
        m_failureCause = error;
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
    // After REST a server may name the whole file or only what follows the skipped bytes.
    if (m_bytesRecvd > 0 && announced > 0 && m_sizeLimit != kNoSizeLimit &&
        static_cast<std::uint64_t>(announced + m_bytesRecvd) == m_sizeLimit) {
        announced += m_bytesRecvd;
    }
    m_bytesTotal = announced;
    m_bytesAnnounced = download ? announced : 0;
    ControlWatch watch;
    watch.finalReplyFollows = Within(reply.code, kFirstPreliminary, kLastPreliminary);

    tcp::socket data(m_io.Context());
    error = AcceptData(acceptor, data, watch);
    // One transfer, one listener: nobody else may connect once the server has.
    asio::error_code ignored;
    acceptor.close(ignored);
    if (error == NetError::DataFromOtherAddress) {
        // The server's reply to the transfer is still to come: the control connection is
        // out of step and closed with the rest.
        broken(error);
        failure =
            DataFromOtherAddressText(ServerName(m_host, m_port), watch.otherPeer, watch.server);
        m_failureDetails = {watch.otherPeer, watch.server};
        return false;
    }
    if (error) {
        return broken(error);
    }
    // The server gave up on the data connection and said so: the control connection is
    // still in step, so it stays open for the next transfer.
    if (!data.is_open()) {
        failure = watch.finalReply.line;
        return false;
    }
    Events().OnTransactionStart();
    m_rate.Start(SocketIo::Clock::now());
    error = download ? ReceiveFile(data, localPath, watch) : ReceiveListing(data, watch);
    data.close(ignored);
    // The server failed the transfer while its data connection stayed open: what arrived is
    // kept, and the control connection is in step.
    if (error == NetError::RefusedInTransfer) {
        failure = watch.finalReply.line;
        return false;
    }
    // The data connection is closed under the server, which then ends the transfer with a
    // reply (426); once read, the control connection is in step again.
    if (error == NetError::DataOverLimit) {
        if (watch.finalReplyFollows && ReadFtpReply(m_reader, watch.finalReply, {},
                                                    SocketIo::Clock::now() + kAbandonedReplyTime)) {
            CloseControl(true);
        }
        failure = DataOverLimitText(ServerName(m_host, m_port), m_sizeLimit, remoteName);
        return false;
    }
    if (error) {
        return broken(error);
    }

    Events().OnTransactionStop();
    m_bytesTotal = download ? m_bytesRecvd : 0;
    if (watch.finalReplyFollows) {
        error = ReadFtpReply(m_reader, watch.finalReply);
        if (error) {
            return broken(error);
        }
    }
    // A server that reports the transfer as failed (426 after a dropped data connection)
    // has sent less than the file: that is no success.
    if (watch.Failed()) {
        if (download) {
            Events().OnTransactionStop();
        }
        failure = watch.finalReply.line;
        return false;
    }
    if (download) {
        Events().OnTransactionStop();
    }
    return true;
}

}  // namespace orvane::net
