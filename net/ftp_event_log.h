#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/ftp_events.h"
#include "net/ftp_listing.h"

namespace orvane::net {

class FtpClient;

// A client's byte totals as they were when it fired an event.
struct FtpTotals {
    std::int64_t total = 0;     // BytesTotal()
    std::int64_t received = 0;  // BytesRecvd()
};

// The events of one operation of a client that runs on a thread of its own, kept in order,
// each with the client's byte totals at that moment, to be handed to the window's handlers
// on the window's thread once the operation is over (Replay). Both flags of OnInvalidHost and
// OnFailure stay false, as the window's handlers leave them. Consecutive block events are
// kept as the last of them, which alone the progress shows; the lines of a name list are held
// as compactly as the window's own listing (FtpListing, kMaxListingBytes), so a log costs
// about what the listing it fills will.
class FtpEventLog final : public FtpEvents {
public:
    explicit FtpEventLog(const FtpClient& client) : m_client(client) {}

    void OnConnect() override { Add(Kind::Connect); }
    void OnDisconnect() override { Add(Kind::Disconnect); }
    void OnConnectionFailed() override { Add(Kind::ConnectionFailed); }
    void OnHostResolved() override { Add(Kind::HostResolved); }
    void OnInvalidHost(bool&) override { Add(Kind::InvalidHost); }
    void OnTransactionStart() override { Add(Kind::TransactionStart); }
    void OnTransactionStop() override { Add(Kind::TransactionStop); }
    void OnPacketRecvd() override;
    void OnListItem(const std::string& listing) override;
    void OnFailure(bool&, int transType) override { Add(Kind::Failure, {}, transType); }
    void OnUnSupportedFunction(int transType) override {
        Add(Kind::UnSupportedFunction, {}, transType);
    }
    void OnPacketSent() override { Add(Kind::PacketSent); }
    void OnError(int errorCode, const std::string& text) override {
        Add(Kind::Error, text, errorCode);
    }
    void OnStatus(const std::string& status) override { Add(Kind::Status, status); }

    // Calls the events on `to` in the order they came; before each, `totals` is set to the
    // totals of its moment (handlers told to read them there, see FtpHandlers::ReadTotalsFrom).
    void Replay(FtpEvents& to, FtpTotals& totals) const;

    std::size_t Size() const { return m_events.size(); }

private:
    enum class Kind {
        Connect,
        Disconnect,
        ConnectionFailed,
        HostResolved,
        InvalidHost,
        TransactionStart,
        TransactionStop,
        PacketRecvd,
        ListItems,  // `number` lines of m_lines from `first`
        ListItem,   // one line m_lines refused (past its bound), in `text`
        Failure,
        UnSupportedFunction,
        PacketSent,
        Error,
        Status,
    };
    struct Event {
        Kind kind;
        FtpTotals totals;
        std::string text;
        int number = 0;
        std::size_t first = 0;
    };

    void Add(Kind kind, const std::string& text = {}, int number = 0);
    FtpTotals Now() const;

    const FtpClient& m_client;
    std::vector<Event> m_events;
    FtpListing m_lines;
};

}  // namespace orvane::net
