#pragma once

#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/error.h"

namespace orvane::net {

// Failures that the network code detects itself, beside the system's socket errors. They
// travel as asio::error_code (a std::error_code) inside net/ and become texts at the edge.
enum class NetError {
    TimedOut = 1,          // a wait passed the client's time-out
    LineTooLong,           // a reply or header line passed the line limit
    ReplyTooLong,          // a multi-line reply or header block passed its line limit
    MalformedReply,        // a reply line that does not start with a three-digit code
    NotConnected,          // an operation that needs the control connection without one
    NotIpv4,               // the control connection is not IPv4, so no PORT can name it
    FileNotCreated,        // the local file could not be created or emptied
    FileNotWritten,        // a block could not be written to the local file
    LineBreakInCommand,    // a command argument holds CR, LF or NUL and would split the command
    ListingTooLong,        // a name list passed its size limit
    Busy,                  // an operation was started while another one runs on the client
    WatchedReadable,       // a read ended because the watched socket became readable (internal)
    RefusedInTransfer,     // the server failed the transfer on the control connection while
                           // the data connection was open (internal: its reply is the text)
    TooSlow,               // a transfer brought less than the least rate kept up ([LIMITS] MINRATE)
    DataOverLimit,         // a download ran past the most bytes its caller expects of the file
    DataFromOtherAddress,  // the data connection came from another address than the server's
};

const std::error_category& NetErrorCategory();

std::error_code make_error_code(NetError error);

// The cause of an error as one sentence without a full stop: ours, or the system's socket
// error text.
std::string ErrorText(const std::error_code& error);

// The text a person sees when a transfer with `server` ("host:port") fails: the server, the
// cause and what to do about it, for example "ftp.example:21: The server did not answer in
// time. Check the network connection, or try again later."
std::string ServerErrorText(const std::error_code& error, std::string_view server);

// The cause and what to do about it, as ServerErrorText says them after the server's name:
// "The server did not answer in time. Check the network connection, or try again later."
std::string CauseAndAdvice(const std::error_code& error);

// What a person can do about a failed transfer. The code travels with the error code, so a
// face says both in the player's language; AdviceText is the English the logs carry.
enum class Advice {
    TryLater,        // the network or the server may be better later
    NotAServer,      // the peer does not speak as an update server
    TellOperator,    // the server sends what it must not
    DataFromServer,  // the data connection came from another address
    LocalDisk,       // the game folder cannot be written
    Reconnect,       // an operation without a connection
    GiveIpv4,        // the server's address is not IPv4
    WaitForIt,       // another operation runs on the connection
    LowerMinRate,    // slower than [LIMITS] MINRATE
    CorrectHost,     // the server line's host is no URL
    PlainHttp,       // an https:// host
    FreeMemory,      // the reply does not fit in memory
    RaiseMaxFile,    // past [LIMITS] MAXFILEMB
};

// The advice for `error`: one for each code of ours, TryLater for the system's errors.
Advice AdviceFor(const std::error_code& error);

// The English sentence of `advice`, with its full stop.
std::string_view AdviceText(Advice advice);

// A failure of a transfer with a server that escapes: what() is the English text, and the
// cause, the server and the details (addresses, in the order the cause names them) let a face
// say it in the player's language. An empty cause: what() is the server's own reply line.
class ServerError : public Error {
public:
    ServerError(std::error_code cause, std::string server, const std::string& text,
                std::vector<std::string> details = {})
        : Error(text), m_cause(cause), m_server(std::move(server)), m_details(std::move(details)) {}
    const std::error_code& Cause() const { return m_cause; }
    const std::string& Server() const { return m_server; }
    const std::vector<std::string>& Details() const { return m_details; }

private:
    std::error_code m_cause;
    std::string m_server;
    std::vector<std::string> m_details;
};

// The text of a data connection from `from` while the server is at `server`: who, and what
// to do, after the server's name (as ServerErrorText gives it).
std::string DataFromOtherAddressText(std::string_view serverName, std::string_view from,
                                     std::string_view server);

// "host:port", as ServerErrorText names a server.
std::string ServerName(std::string_view host, int port);

}  // namespace orvane::net

template <>
struct std::is_error_code_enum<orvane::net::NetError> : std::true_type {};
