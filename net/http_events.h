#pragma once

namespace orvane::net {

// The events of an HTTP get, called on the caller's thread from inside HttpClient::Get, in
// this order: OnHostResolved or OnInvalidHost; OnConnect or OnConnectionFailed; then, once
// connected, OnPacketRecvd for every body block, OnSuccess or OnFailure for the reply code,
// and OnDisconnect when the connection is closed (also after an error). A handler may pump
// the window, but must not destroy the client whose get is running.
class HttpEvents {
public:
    virtual ~HttpEvents() = default;

    // The TCP connection to the server is open.
    virtual void OnConnect() {}
    // The TCP connection was closed at the end of a get, or after an error once it was open.
    virtual void OnDisconnect() {}
    // The TCP connection could not be opened, or the connect timed out.
    virtual void OnConnectionFailed() {}
    // The host's address is known (also for a dotted address, which needs no lookup).
    virtual void OnHostResolved() {}
    // The name lookup failed (not by time-out); the get then fails.
    virtual void OnInvalidHost() {}
    // A body block arrived; ByteTotal() and BytesReceived() of the client are current.
    virtual void OnPacketRecvd() {}
    // The reply code was 298 or less (0 included); `cmd` is the request kind, 0 for a get.
    virtual void OnSuccess(int cmd) { (void)cmd; }
    // The reply code was 400 or more; `cmd` is the request kind, 0 for a get.
    virtual void OnFailure(int cmd) { (void)cmd; }
};

// The request kind of a get, the only kind this client issues.
inline constexpr int kHttpCmdGet = 0;

}  // namespace orvane::net
