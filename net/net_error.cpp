/*
 * Turns failure codes into sentences for people and into advice on what to do. NetError values
 * travel as std::error_code under one category object; ErrorText gives the cause, AdviceFor maps a
 * code of either of the two categories to an Advice, and AdviceText puts that in words.
 * CauseAndAdvice joins the two and ServerErrorText puts the server's name in front. A new error
 * code therefore needs a sentence here and a place in AdviceFor, and a new Advice needs its
 * sentence in AdviceText.
 */
#include "net/net_error.h"

#include <asio/error.hpp>

#include "net/http_error.h"

namespace orvane::net {
namespace {

// Holds no data; it exists for its identity and its texts. The sentences have no full stop,
// because CauseAndAdvice appends one.
class Category : public std::error_category {
public:
    const char* name() const noexcept override { return "orvane.net"; }

    std::string message(int value) const override {
        // There is no default case, so a compiler can warn about an enumerator without a text. A
        // number that matches no enumerator falls through to the general sentence after the
        // switch.
        switch (static_cast<NetError>(value)) {
            case NetError::TimedOut:
                return "The server did not answer in time";
            case NetError::LineTooLong:
                // 65536 is 64 * 1024, the value of kMaxHeaderLine. The number is spelled out in
                // the text, so a change of the constant does not reach it.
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
                // This size is plain text too and does not follow the limit the listing code
                // applies.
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

// Error categories are compared by address, so everyone must get the same object; with a second
// instance, the comparison in AdviceFor would fail for its codes. The local static is built on
// first use, which makes it usable from the initialisers of other files as well.
const std::error_category& NetErrorCategory() {
    static const Category category;
    return category;
}

// Found by the standard library through the is_error_code_enum specialisation, which lets code
// write `error == NetError::TimedOut` or return a NetError where an error_code is expected. The
// numbering starts at 1 because a value of 0 reads as "no error".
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

// An empty host still gives a readable name, as in "(no host):21". Both branches of the choice are
// views, so no temporary string is made for the host.
std::string ServerName(std::string_view host, int port) {
    std::string name(host.empty() ? std::string_view("(no host)") : host);
    name += ':';
    name += std::to_string(port);
    return name;
}

Advice AdviceFor(const std::error_code& error) {
    // The category must be tested before the number, since the same number can mean different
    // failures in different categories. Only then is the cast to the enumeration meaningful.
    if (error.category() == NetErrorCategory()) {
        switch (static_cast<NetError>(error.value())) {
            // These three share the advice although only TimedOut is a plain wait that ran out;
            // the other two report that the server spoke up or gave up during a transfer.
            case NetError::TimedOut:
            case NetError::WatchedReadable:
            case NetError::RefusedInTransfer:
                return Advice::TryLater;
            case NetError::LineTooLong:
            case NetError::ReplyTooLong:
            case NetError::MalformedReply:
                return Advice::NotAServer;
            case NetError::NotConnected:
                return Advice::Reconnect;
            case NetError::NotIpv4:
                return Advice::GiveIpv4;
            case NetError::FileNotCreated:
            case NetError::FileNotWritten:
                return Advice::LocalDisk;
            case NetError::LineBreakInCommand:
            case NetError::ListingTooLong:
            case NetError::DataOverLimit:
                return Advice::TellOperator;
            case NetError::Busy:
                return Advice::WaitForIt;
            case NetError::TooSlow:
                return Advice::LowerMinRate;
            case NetError::DataFromOtherAddress:
                return Advice::DataFromServer;
        }
        // Reached only by a number that matches no enumerator, since each NetError has its case
        // above.
        return Advice::TryLater;
    }
    if (error.category() == HttpErrorCategory()) {
        switch (static_cast<HttpError>(error.value())) {
            case HttpError::EmptyUrl:
            case HttpError::MalformedUrl:
            case HttpError::InvalidPort:
                return Advice::CorrectHost;
            case HttpError::HttpsNotSupported:
                return Advice::PlainHttp;
            case HttpError::LineBreakInUrl:
            case HttpError::RangeMismatch:
            case HttpError::BodyOverAnnounced:
            case HttpError::BodyOverSize:
                return Advice::TellOperator;
            case HttpError::HeaderLineTooLong:
            case HttpError::HeaderTooLong:
            case HttpError::NotHttpReply:
                return Advice::NotAServer;
            case HttpError::HeaderCut:
            case HttpError::BodyCut:
                return Advice::TryLater;
            case HttpError::BodyTooLarge:
                return Advice::FreeMemory;
            case HttpError::BodyOverLimit:
                return Advice::RaiseMaxFile;
            case HttpError::Busy:
                return Advice::WaitForIt;
        }
        return Advice::TryLater;
    }
    // Codes of other categories end here, the socket errors and asio's end-of-file among them.
    return Advice::TryLater;
}

std::string_view AdviceText(Advice advice) {
    // Named because it is returned in two places, for TryLater and after the switch. The views
    // returned here refer to string literals, so a caller may keep them without copying.
    constexpr std::string_view kTryLater = "Check the network connection, or try again later.";
    switch (advice) {
        case Advice::TryLater:
            return kTryLater;
        case Advice::NotAServer:
            return "It does not behave as an update server; try another server, or tell its "
                   "operator.";
        case Advice::TellOperator:
            return "Tell the server's operator.";
        case Advice::DataFromServer:
            return "Tell the server's operator: data connections must come from the address the "
                   "patcher connects to. Or try another server.";
        case Advice::LocalDisk:
            return "Check that the game folder can be written to and that the disk has room.";
        case Advice::Reconnect:
            return "Connect to the server again.";
        case Advice::GiveIpv4:
            return "Give the server's IPv4 address in the server list (isp0.dat).";
        case Advice::WaitForIt:
            return "Wait until it has finished.";
        case Advice::LowerMinRate:
            return "Try again later; on a network connection this slow, lower MINRATE in the "
                   "[LIMITS] section of FtpConfig.ini (0 waits for any rate).";
        case Advice::CorrectHost:
            return "Correct the server's host in the server list (isp0.dat).";
        case Advice::PlainHttp:
            return "Give the server as plain http in the server list (isp0.dat).";
        case Advice::FreeMemory:
            return "Close other programs to free memory, or try again later.";
        case Advice::RaiseMaxFile:
            return "If the file is genuine, raise the limit (MAXFILEMB in the [LIMITS] section "
                   "of FtpConfig.ini); otherwise tell the server's operator.";
    }
    // Only a value cast from outside the enumeration gets here; it receives the mildest advice
    // instead of an empty text.
    return kTryLater;
}

// Says the same cause as the DataFromOtherAddress sentence, but with both addresses in it, which
// an error code has no room for. The name comes first and the advice last, so it reads like a
// ServerErrorText.
std::string DataFromOtherAddressText(std::string_view serverName, std::string_view from,
                                     std::string_view server) {
    std::string text(serverName);
    text += ": The data connection came from ";
    text += from;
    text += ", not from the server's address ";
    text += server;
    text += ", and was refused. ";
    text += AdviceText(Advice::DataFromServer);
    return text;
}

// Meant for failures only: success is not tested for, and a code of 0 would still be followed by
// the TryLater advice.
std::string CauseAndAdvice(const std::error_code& error) {
    std::string text = ErrorText(error);
    text += ". ";
    text += AdviceText(AdviceFor(error));
    return text;
}

// For NotConnected and the server "ftp.example:21" the result is "ftp.example:21: Not connected.
// Connect to the server again."
std::string ServerErrorText(const std::error_code& error, std::string_view server) {
    std::string text(server);
    text += ": ";
    text += CauseAndAdvice(error);
    return text;
}

}  // namespace orvane::net
