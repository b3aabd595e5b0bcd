#include "net/net_error.h"

#include <asio/error.hpp>

#include "net/http_error.h"

namespace orvane::net {
namespace {

class Category : public std::error_category {
public:
    const char* name() const noexcept override { return "orvane.net"; }

    std::string message(int value) const override {
        switch (static_cast<NetError>(value)) {
            case NetError::TimedOut:
                return "The server did not answer in time";
            case NetError::LineTooLong:
                return "The server sent a line longer than 65536 bytes";
            case NetError::ReplyTooLong:
                return "The server sent a reply that does not end";
            case NetError::MalformedReply:
                return "The server sent a reply without a reply code";
            case NetError::NotConnected:
                return "Not connected";
            case NetError::NotIpv4:
                return "The connection to the server is not IPv4";
            case NetError::FileNotCreated:
                return "The local file could not be created";
            case NetError::FileNotWritten:
                return "The local file could not be written";
            case NetError::LineBreakInCommand:
                return "A name or user id contains a line break";
            case NetError::ListingTooLong:
                return "The server's name list is longer than the 64 MiB the patcher holds";
            case NetError::Busy:
                return "Another FTP command is still running on this connection";
            case NetError::WatchedReadable:
                return "The server replied while the transfer was waiting";
            case NetError::RefusedInTransfer:
                return "The server ended the transfer with a failure";
            case NetError::TooSlow:
                return "The server sent the data slower than the least rate the patcher waits for";
            case NetError::DataOverLimit:
                return "The server sent more than the size expected of the file";
            case NetError::DataFromOtherAddress:
                return "The data connection came from another address than the server's";
        }
        return "Network error";
    }
};

}  // namespace

const std::error_category& NetErrorCategory() {
    static const Category category;
    return category;
}

std::error_code make_error_code(NetError error) {
    return {static_cast<int>(error), NetErrorCategory()};
}

std::string ErrorText(const std::error_code& error) {
    // The system's wording for a peer that closed ("End of file") tells a user little.
    if (error == asio::error::eof) {
        return "The server closed the connection";
    }
    return error.message();
}

std::string ServerName(std::string_view host, int port) {
    std::string name(host.empty() ? std::string_view("(no host)") : host);
    name += ':';
    name += std::to_string(port);
    return name;
}

namespace {

constexpr std::string_view kTryLater = "Check the network connection, or try again later.";
constexpr std::string_view kNotAServer =
    "It does not behave as an update server; try another server, or tell its operator.";
constexpr std::string_view kTellOperator = "Tell the server's operator.";
constexpr std::string_view kDataFromServer =
    "Tell the server's operator: data connections must come from the address the patcher "
    "connects to. Or try another server.";
constexpr std::string_view kLocalDisk =
    "Check that the game folder can be written to and that the disk has room.";

std::string_view Advice(const std::error_code& error) {
    if (error.category() == NetErrorCategory()) {
        switch (static_cast<NetError>(error.value())) {
            case NetError::TimedOut:
                return kTryLater;
            case NetError::LineTooLong:
            case NetError::ReplyTooLong:
            case NetError::MalformedReply:
                return kNotAServer;
            case NetError::NotConnected:
                return "Connect to the server again.";
            case NetError::NotIpv4:
                return "Give the server's IPv4 address in the server list (isp0.dat).";
            case NetError::FileNotCreated:
            case NetError::FileNotWritten:
                return kLocalDisk;
            case NetError::LineBreakInCommand:
            case NetError::ListingTooLong:
                return kTellOperator;
            case NetError::Busy:
                return "Wait until it has finished.";
            case NetError::WatchedReadable:
            case NetError::RefusedInTransfer:
                return kTryLater;
            case NetError::TooSlow:
                return "Try again later; on a network connection this slow, lower MINRATE in the "
                       "[LIMITS] section of FtpConfig.ini (0 waits for any rate).";
            case NetError::DataOverLimit:
                return kTellOperator;
            case NetError::DataFromOtherAddress:
                return kDataFromServer;
        }
        return kTryLater;
    }
    if (error.category() == HttpErrorCategory()) {
        switch (static_cast<HttpError>(error.value())) {
            case HttpError::EmptyUrl:
            case HttpError::MalformedUrl:
            case HttpError::InvalidPort:
                return "Correct the server's host in the server list (isp0.dat).";
            case HttpError::HttpsNotSupported:
                return "Give the server as plain http in the server list (isp0.dat).";
            case HttpError::LineBreakInUrl:
                return kTellOperator;
            case HttpError::HeaderLineTooLong:
            case HttpError::HeaderTooLong:
            case HttpError::NotHttpReply:
                return kNotAServer;
            case HttpError::HeaderCut:
            case HttpError::BodyCut:
                return kTryLater;
            case HttpError::RangeMismatch:
                return kTellOperator;
            case HttpError::BodyTooLarge:
                return "Close other programs to free memory, or try again later.";
            case HttpError::BodyOverAnnounced:
                return kTellOperator;
            case HttpError::BodyOverSize:
                return kTellOperator;
            case HttpError::BodyOverLimit:
                return "If the file is genuine, raise the limit (MAXFILEMB in the [LIMITS] "
                       "section of FtpConfig.ini); otherwise tell the server's operator.";
            case HttpError::Busy:
                return "Wait until it has finished.";
        }
        return kTryLater;
    }
    return kTryLater;
}

}  // namespace

std::string DataFromOtherAddressText(std::string_view serverName, std::string_view from,
                                     std::string_view server) {
    std::string text(serverName);
    text += ": The data connection came from ";
    text += from;
    text += ", not from the server's address ";
    text += server;
    text += ", and was refused. ";
    text += kDataFromServer;
    return text;
}

std::string CauseAndAdvice(const std::error_code& error) {
    std::string text = ErrorText(error);
    text += ". ";
    text += Advice(error);
    return text;
}

std::string ServerErrorText(const std::error_code& error, std::string_view server) {
    std::string text(server);
    text += ": ";
    text += CauseAndAdvice(error);
    return text;
}

}  // namespace orvane::net
