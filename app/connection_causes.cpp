/*
 * Turns a failed transfer's error code into text for the player in two stages: from code to
 * message id, then from id to text in the asked language. CauseMessage picks the table by the
 * code's category, and ConnectionCause formats the id or falls back to the error's own words.
 * CauseAndAdviceText and ServerFailureText build on ConnectionCause and add what net::AdviceFor
 * gives for the same code, so cause and advice belong together. Nothing is kept between calls, so
 * their order does not matter.
 */
#include "app/connection_causes.h"

#include <asio/error.hpp>

#include "net/http_error.h"

namespace orvane::app {

using text::MessageId;

namespace {

// The system's errors that a player meets when a server cannot be used. asio's names are
// the ones of each system (WSAECONNREFUSED on Windows, ECONNREFUSED elsewhere).
std::optional<MessageId> SystemCause(const std::error_code& error) {
    // Each comparison turns asio's enumerator into an error_code, so category and value must both
    // match; an equal number from another category does not count.
    if (error == asio::error::timed_out) {
        return MessageId::CauseTimedOut;
    }
    if (error == asio::error::connection_refused) {
        return MessageId::CauseRefused;
    }
    // A write to a connection the peer has dropped reads as a broken pipe or a network reset.
    if (error == asio::error::connection_reset || error == asio::error::connection_aborted ||
        error == asio::error::eof || error == asio::error::broken_pipe ||
        error == asio::error::network_reset) {
        // eof is asio's code for a connection the peer closed in good order, so an orderly close
        // reads the same to the player as a reset.
        return MessageId::CauseClosed;
    }
    // Errors of the name lookup. A lookup that might succeed on a second try shares the text of a
    // name that does not exist.
    if (error == asio::error::host_not_found || error == asio::error::host_not_found_try_again ||
        error == asio::error::no_data) {
        return MessageId::CauseHostUnknown;
    }
    if (error == asio::error::network_unreachable || error == asio::error::host_unreachable ||
        error == asio::error::network_down) {
        return MessageId::CauseUnreachable;
    }
    // Empty rather than a general id, so that ConnectionCause can quote the error's own words
    // instead of hiding them behind a fixed text.
    return std::nullopt;
}

// Without a default, so a new code cannot be added without its text; nothing for a value
// outside the enumeration (a code made by hand).
std::optional<MessageId> NetCause(net::NetError code) {
    switch (code) {
        case net::NetError::TimedOut:
            return MessageId::CauseTimedOut;
        // Three ways of not talking like an update server, one text. HttpCause uses the same id
        // for headers that are too long.
        case net::NetError::LineTooLong:
        case net::NetError::ReplyTooLong:
        case net::NetError::MalformedReply:
            return MessageId::CauseNotUpdateServer;
        case net::NetError::NotConnected:
            return MessageId::CauseNotConnected;
        case net::NetError::NotIpv4:
            return MessageId::CauseNotIpv4;
        case net::NetError::FileNotCreated:
            return MessageId::CauseFileNotCreated;
        case net::NetError::FileNotWritten:
            return MessageId::CauseFileNotWritten;
        case net::NetError::LineBreakInCommand:
            return MessageId::CauseLineBreakInCommand;
        case net::NetError::ListingTooLong:
            return MessageId::CauseListingTooLong;
        case net::NetError::Busy:
            return MessageId::CauseBusy;
        case net::NetError::WatchedReadable:
            return MessageId::CauseRepliedEarly;
        case net::NetError::RefusedInTransfer:
            return MessageId::CauseTransferFailed;
        case net::NetError::TooSlow:
            return MessageId::CauseTooSlow;
        // Shares its text with HttpError::BodyOverSize; BodyOverLimit has a different one.
        case net::NetError::DataOverLimit:
            return MessageId::CauseOverExpected;
        // This text takes two arguments, which ConnectionCause fills from the error's details.
        case net::NetError::DataFromOtherAddress:
            return MessageId::CauseDataFromOther;
    }
    return std::nullopt;
}

// Built like NetCause: no default, and nothing for a number that no case names. Some ids serve
// both tables (CauseBusy, CauseOverExpected, CauseNotUpdateServer), so a new wording for one of
// them shows for both kinds of code.
std::optional<MessageId> HttpCause(net::HttpError code) {
    switch (code) {
        case net::HttpError::EmptyUrl:
            return MessageId::CauseNoUrl;
        case net::HttpError::HttpsNotSupported:
            return MessageId::CauseHttps;
        case net::HttpError::MalformedUrl:
            return MessageId::CauseMalformedUrl;
        case net::HttpError::InvalidPort:
            return MessageId::CauseInvalidPort;
        case net::HttpError::LineBreakInUrl:
            return MessageId::CauseLineBreakInUrl;
        case net::HttpError::HeaderLineTooLong:
        case net::HttpError::HeaderTooLong:
            return MessageId::CauseNotUpdateServer;
        case net::HttpError::HeaderCut:
            return MessageId::CauseHeaderCut;
        // This code and the next three each have an id of their own, so the text can tell which
        // bound the body passed.
        case net::HttpError::BodyTooLarge:
            return MessageId::CauseReplyTooLarge;
        case net::HttpError::BodyOverAnnounced:
            return MessageId::CauseOverAnnounced;
        case net::HttpError::BodyOverLimit:
            return MessageId::CauseOverLimit;
        case net::HttpError::BodyOverSize:
            return MessageId::CauseOverExpected;
        case net::HttpError::Busy:
            return MessageId::CauseBusy;
        case net::HttpError::NotHttpReply:
            return MessageId::CauseNotHttp;
        case net::HttpError::RangeMismatch:
            return MessageId::CauseRangeMismatch;
        case net::HttpError::BodyCut:
            return MessageId::CauseBodyCut;
    }
    return std::nullopt;
}

// The causes of the network or of the server, whose advice the general box gives; the others
// say their own.
bool GeneralAdviceFits(net::Advice advice) {
    // An advice not listed here, a newly added one included, counts as specific, and
    // ServerFailureText then spells it out.
    return advice == net::Advice::TryLater || advice == net::Advice::NotAServer ||
           advice == net::Advice::DataFromServer || advice == net::Advice::PlainHttp;
}

}  // namespace

// The category has to be settled before the value is read, because the same number can name
// different errors in different categories. Each cast is made after its category has matched; a
// number without an enumerator still comes back as nothing.
std::optional<MessageId> CauseMessage(const std::error_code& error) {
    if (error.category() == net::NetErrorCategory()) {
        return NetCause(static_cast<net::NetError>(error.value()));
    }
    if (error.category() == net::HttpErrorCategory()) {
        return HttpCause(static_cast<net::HttpError>(error.value()));
    }
    // Codes of all other categories end here, and one that SystemCause does not list gives
    // nothing.
    return SystemCause(error);
}

MessageId AdviceMessage(net::Advice advice) {
    switch (advice) {
        case net::Advice::TryLater:
            return MessageId::AdviceTryLater;
        case net::Advice::NotAServer:
            return MessageId::AdviceNotAServer;
        case net::Advice::TellOperator:
            return MessageId::AdviceTellOperator;
        case net::Advice::DataFromServer:
            return MessageId::AdviceDataFromServer;
        case net::Advice::LocalDisk:
            return MessageId::AdviceLocalDisk;
        case net::Advice::Reconnect:
            return MessageId::AdviceReconnect;
        case net::Advice::GiveIpv4:
            return MessageId::AdviceGiveIpv4;
        case net::Advice::WaitForIt:
            return MessageId::AdviceWaitForIt;
        case net::Advice::LowerMinRate:
            return MessageId::AdviceLowerMinRate;
        case net::Advice::CorrectHost:
            return MessageId::AdviceCorrectHost;
        case net::Advice::PlainHttp:
            return MessageId::AdvicePlainHttp;
        case net::Advice::FreeMemory:
            return MessageId::AdviceFreeMemory;
        case net::Advice::RaiseMaxFile:
            return MessageId::AdviceRaiseMaxFile;
    }
    // For a value that no case names. The result is not optional, so callers can format it without
    // a test.
    return MessageId::AdviceTryLater;
}

text::LocalText ConnectionCause(const std::error_code& error,
                                const std::vector<std::string>& details, char langCode) {
    const std::optional<MessageId> id = CauseMessage(error);
    if (!id) {
        return text::FormatText(MessageId::CauseNoConnection, langCode, {net::ErrorText(error)});
    }
    // The size is tested before indexing. CauseAndAdviceText passes no details, so this cause then
    // takes the plain call below.
    if (*id == MessageId::CauseDataFromOther && details.size() == 2) {
        return text::FormatText(*id, langCode, {details[0], details[1]});
    }
    return text::FormatText(*id, langCode);
}

// Both parts are made with the same langCode as the frame around them, because just their bytes
// are passed on and one encoding has to hold for the whole text.
text::LocalText CauseAndAdviceText(const std::error_code& error, char langCode) {
    return text::FormatText(
        MessageId::CauseWithAdvice, langCode,
        {ConnectionCause(error, {}, langCode).bytes,
         text::FormatText(AdviceMessage(net::AdviceFor(error)), langCode).bytes});
}

text::LocalText ServerFailureText(const net::ServerError& error, char langCode) {
    if (!error.Cause()) {
        // The server's own reply line: its bytes as they came, after the server's name.
        const char encoding = text::FormatText(MessageId::ServerFailed, langCode).encoding;
        // The raw reply brings no encoding, so the one of a ServerFailed text in this language is
        // used. Server "alpha" with reply "550 No file" gives "alpha: 550 No file"; without a
        // server name the reply stands alone.
        return {error.Server().empty() ? std::string(error.what())
                                       : error.Server() + ": " + error.what(),
                encoding};
    }
    const text::LocalText cause = ConnectionCause(error.Cause(), error.Details(), langCode);
    const net::Advice advice = net::AdviceFor(error.Cause());
    // With TryLater the box gets the server and the cause; with LocalDisk it also gets the
    // AdviceLocalDisk sentence.
    if (GeneralAdviceFits(advice)) {
        return text::FormatText(MessageId::ServerFailed, langCode, {error.Server(), cause.bytes});
    }
    return text::FormatText(
        MessageId::ServerFailedAdvice, langCode,
        {error.Server(), cause.bytes, text::FormatText(AdviceMessage(advice), langCode).bytes});
}

}  // namespace orvane::app
