#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/ftp_client.h"
#include "net/ftp_event_log.h"
#include "net/ftp_events.h"
#include "net/ftp_listing.h"

namespace orvane::net {

// Host, port, time-out, user id and password of one FTP attempt, as a server line gives
// them (the password is not in the line).
struct thostinfo {
    std::string host;
    int port = 0;
    int timeOut = 0;  // milliseconds; 0 means no limit
    std::string userId;
    std::string password;
};

// Builds a thostinfo from the fields of a server line (host, port, time-out, user id, as the
// caller split them). Port and time-out are decimal integers; any other text raises
// orvane::Error "'TEXT' is not a valid integer value".
thostinfo MakeHostInfo(std::string_view host, std::string_view port, std::string_view timeOut,
                       std::string_view userId, std::string password);

// A decimal 32-bit integer with an optional sign, or orvane::Error as for MakeHostInfo.
int DecimalToInt(std::string_view text);

// Gives a client the server of `info`.
void ApplyHostInfo(FtpClient& client, const thostinfo& info);

// Makes the one current client anew: frees the old one (no word to the server, no event)
// and clears `connected`, lets the window process its messages once, then creates the new
// client with its events going to `events`. Never from inside an operation of the current
// client (a handler run by its pump): that client would be freed under its own operation.
FtpClient& MakeFtpClient(std::unique_ptr<FtpClient>& current, bool& connected, FtpEvents* events);

// True when a line of `listing` equals `name` apart from the case of A-Z; nothing is
// trimmed, so a directory part or a trailing blank keeps a line from matching.
bool FindInFtpListing(const FtpListing& listing, std::string_view name);

// What ConnectNextFtpServer needs of the main window.
class FtpAttemptHost {
public:
    virtual ~FtpAttemptHost() = default;
    // Makes a new current client (MakeFtpClient) and returns it.
    virtual FtpClient& MakeClient() = 0;
    // The attempt's server from a server line (field splitting belongs to the caller);
    // nothing for a line that cannot be tried, which the host has reported and is passed over.
    virtual std::optional<thostinfo> HostInfo(const std::string& serverLine,
                                              const std::string& password) = 0;
    // Makes the status label visible, its text unchanged.
    virtual void ShowStatusLabel() = 0;
    virtual void SetStatusLine(const std::string& text) = 0;
    virtual bool AbortRequested() const = 0;
    virtual bool Connected() const = 0;
    // Connects the client MakeClient returned; an error it raises is swallowed by the caller.
    // A window that must know when its clients' operations run (to free a replaced client
    // only after them) connects through its own accounting here.
    virtual void Connect(FtpClient& client) { client.Connect(); }
};

// The line that closes a server order.
inline constexpr std::string_view kServerOrderEnd = "end";

// One attempt at the FTP server `info`, the line at `position` of the order: a new client,
// the attempt shown, then a login unless an abort is requested first (false then). Errors of
// the login reach the caller; whether it logged in, the host's Connected tells.
bool TryFtpServer(const thostinfo& info, int position, FtpAttemptHost& host);

// Tries the FTP servers after `position` in `order` (whose last line is "end") until one
// logs in or an abort is requested; `position` ends at the server tried last. Connect
// errors are swallowed; a server line that does not convert is passed over.
void ConnectNextFtpServer(const std::vector<std::string>& order, int& position,
                          const std::string& password, FtpAttemptHost& host);

// Texts of the hidden status line and the message box.
inline constexpr std::string_view kFtpStatusConnected = "Connected";
inline constexpr std::string_view kFtpStatusDisconnected = "Disconnected";
inline constexpr std::string_view kFtpStatusHostResolved = "Host resolved";
inline constexpr std::string_view kFtpStatusTransferStart = "Beginning Data Transfer";
inline constexpr std::string_view kFtpStatusTransferStop = "Data Transfer Complete";
inline constexpr std::string_view kFtpInvalidHost = "Invalid Host";

// The hidden status line while the server at `position` (from 0) of the order is tried, over
// FTP and HTTP alike: "Connected Server" directly followed by the position in decimal. The
// one builder of this text; the shell shows it too.
std::string ConnectedServerText(int position);

// The failure text of an operation code ("Download failure" for 8); empty for codes that
// have none (2, below 0, above 14).
std::string FtpFailureText(int transType);

// The progress label: first pending name, a blank, bytes received, " of ", byte total.
std::string FtpProgressText(std::string_view firstPendingName, std::int64_t received,
                            std::int64_t total);

// Left of a label centred over the gauge, the halving truncated toward zero.
int CentredLeft(int gaugeLeft, int gaugeWidth, int labelWidth);

// What the FTP event handlers show, implemented by the main window with its controls.
class FtpView {
public:
    virtual ~FtpView() = default;
    // The hidden status line; HasStatusLine() is false once it is gone (window closing).
    virtual bool HasStatusLine() const { return true; }
    virtual void SetStatusLine(const std::string& text) = 0;
    virtual void ShowMessage(const std::string& text) = 0;
    // The gauge: its maximum (progress back to 0), then its progress (it never shows more
    // than its maximum), with the progress label's text.
    virtual void StartGauge(std::int64_t maximum) = 0;
    virtual void ShowProgress(std::int64_t received, const std::string& label) = 0;
    // The first line of the pending names, or "" when there is none.
    virtual std::string FirstPendingName() const = 0;
};

// The program-wide state the handlers write.
struct FtpSharedState {
    bool connected = false;
    bool progressEnabled = false;
    FtpListing listing;  // FtpListing: the lines of the name lists received, bounded
};

// The main window's fourteen FTP handlers, over the shared state and a view. The byte totals
// are read from the client they are bound to.
class FtpHandlers : public FtpEvents {
public:
    // Bound to whatever client the owner's pointer `client` holds at each event.
    FtpHandlers(FtpSharedState& state, FtpView& view, const std::unique_ptr<FtpClient>& client)
        : m_connected(state.connected),
          m_progressEnabled(state.progressEnabled),
          m_listing(state.listing),
          m_view(view),
          m_current(&client) {}
    // Bound to the one client `client`, over state the window keeps in fields of its own: a
    // client put aside while its operation still runs goes on reading its own byte totals.
    FtpHandlers(bool& connected, const bool& progressEnabled, FtpListing& listing, FtpView& view,
                const FtpClient& client)
        : m_connected(connected),
          m_progressEnabled(progressEnabled),
          m_listing(listing),
          m_view(view),
          m_own(&client) {}

    // While set, the byte totals come from `totals` instead of the client: events handed on
    // after their operation (FtpEventLog::Replay) show the totals of their moment. nullptr
    // goes back to the client.
    void ReadTotalsFrom(const FtpTotals* totals) { m_totals = totals; }

    void OnConnect() override;
    void OnDisconnect() override;
    void OnConnectionFailed() override;
    void OnHostResolved() override;
    void OnInvalidHost(bool& handled) override;
    void OnTransactionStart() override;
    void OnTransactionStop() override;
    void OnPacketRecvd() override;
    void OnListItem(const std::string& listing) override;
    void OnFailure(bool& handled, int transType) override;

private:
    const FtpClient* Client() const { return m_own ? m_own : m_current->get(); }
    // The client's totals now, or those set by ReadTotalsFrom; false without either.
    bool Totals(FtpTotals& totals) const;

    bool& m_connected;
    const bool& m_progressEnabled;
    FtpListing& m_listing;
    FtpView& m_view;
    const std::unique_ptr<FtpClient>* m_current = nullptr;
    const FtpClient* m_own = nullptr;
    const FtpTotals* m_totals = nullptr;
};

}  // namespace orvane::net
