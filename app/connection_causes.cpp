#include "app/connection_causes.h"

#include <asio/error.hpp>
#include <optional>

#include "net/http_error.h"

namespace orvane::app {

using text::MessageId;

namespace {

// The system's errors that a player meets when a server cannot be used. asio's names are
// the ones of each system (WSAECONNREFUSED on Windows, ECONNREFUSED elsewhere).
std::optional<MessageId> SystemCause(const std::error_code& error) {
    if (error == asio::error::timed_out) {
        return MessageId::CauseTimedOut;
    }
    if (error == asio::error::connection_refused) {
        return MessageId::CauseRefused;
    }
    if (error == asio::error::connection_reset || error == asio::error::connection_aborted ||
        error == asio::error::eof) {
        return MessageId::CauseClosed;
    }
    if (error == asio::error::host_not_found || error == asio::error::host_not_found_try_again ||
        error == asio::error::no_data) {
        return MessageId::CauseHostUnknown;
    }
    if (error == asio::error::network_unreachable || error == asio::error::host_unreachable ||
        error == asio::error::network_down) {
        return MessageId::CauseUnreachable;
    }
    return std::nullopt;
}

std::optional<MessageId> OwnCause(const std::error_code& error) {
    if (error.category() == net::NetErrorCategory()) {
        switch (static_cast<net::NetError>(error.value())) {
            case net::NetError::TimedOut:
                return MessageId::CauseTimedOut;
            case net::NetError::LineTooLong:
            case net::NetError::ReplyTooLong:
            case net::NetError::MalformedReply:
                return MessageId::CauseNotUpdateServer;
            case net::NetError::DataFromOtherAddress:
                return MessageId::CauseDataFromOther;
            default:
                return std::nullopt;
        }
    }
    if (error.category() == net::HttpErrorCategory()) {
        switch (static_cast<net::HttpError>(error.value())) {
            case net::HttpError::NotHttpReply:
                return MessageId::CauseNotHttp;
            case net::HttpError::HttpsNotSupported:
                return MessageId::CauseHttps;
            case net::HttpError::HeaderLineTooLong:
            case net::HttpError::HeaderTooLong:
                return MessageId::CauseNotUpdateServer;
            default:
                return std::nullopt;
        }
    }
    return SystemCause(error);
}

}  // namespace

text::LocalText ConnectionCause(const std::error_code& error,
                                const std::vector<std::string>& details, char langCode) {
    const std::optional<MessageId> id = OwnCause(error);
    if (!id) {
        return text::FormatText(MessageId::CauseNoConnection, langCode, {net::ErrorText(error)});
    }
    if (*id == MessageId::CauseDataFromOther && details.size() == 2) {
        return text::FormatText(*id, langCode, {details[0], details[1]});
    }
    return text::FormatText(*id, langCode);
}

text::LocalText ServerFailureText(const net::ServerError& error, char langCode) {
    if (error.Cause() && !OwnCause(error.Cause())) {
        // No text of ours for this cause: the transfer's own English, whose advice fits it
        // (a local file that could not be written points at the disk, not the network).
        return {error.what(), text::kEnglish};
    }
    if (!error.Cause()) {
        // The server's own reply line: its bytes as they came, after the server's name.
        const char encoding = text::FormatText(MessageId::ServerFailed, langCode).encoding;
        return {error.Server().empty() ? std::string(error.what())
                                       : error.Server() + ": " + error.what(),
                encoding};
    }
    const text::LocalText cause = ConnectionCause(error.Cause(), error.Details(), langCode);
    return text::FormatText(MessageId::ServerFailed, langCode, {error.Server(), cause.bytes});
}

}  // namespace orvane::app
