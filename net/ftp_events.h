#pragma once

#include <string>

namespace orvane::net {

// Operation code of a download, as OnFailure reports it.
inline constexpr int kFtpDownloadOperation = 8;

// What an FTP client tells its owner. Every event is called on the caller's thread from
// inside the operation that causes it; each does nothing unless overridden. The handler
// reaches the client (byte totals, bytes received) through the owner's own pointer.
class FtpEvents {
public:
    virtual ~FtpEvents() = default;

    // Logged in: the only sign of success of a connect.
    virtual void OnConnect() {}
    // The control connection was closed by the client after a failure.
    virtual void OnDisconnect() {}
    // The TCP connect failed, or the server rejected USER or PASS.
    virtual void OnConnectionFailed() {}
    // The host's address is known.
    virtual void OnHostResolved() {}
    // The host's name could not be looked up (other than by time-out).
    virtual void OnInvalidHost(bool& handled) { (void)handled; }
    // The server opened the data connection; the byte total is set.
    virtual void OnTransactionStart() {}
    // The data connection is done (twice per download: before and after the final reply).
    virtual void OnTransactionStop() {}
    // A block of a download arrived and was written.
    virtual void OnPacketRecvd() {}
    // One line of a name list, its line end removed.
    virtual void OnListItem(const std::string& listing) { (void)listing; }
    // An operation failed; `transType` is its operation code.
    virtual void OnFailure(bool& handled, int transType) {
        (void)handled;
        (void)transType;
    }
    // Never fired by connect, name list or download.
    virtual void OnUnSupportedFunction(int transType) { (void)transType; }
    // Never fired by the operations in use; kept so every handler can be wired.
    virtual void OnPacketSent() {}
    virtual void OnError(int errorCode, const std::string& text) {
        (void)errorCode;
        (void)text;
    }
    virtual void OnStatus(const std::string& status) { (void)status; }
};

}  // namespace orvane::net
