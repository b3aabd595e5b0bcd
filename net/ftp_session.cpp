#include "net/ftp_session.h"

#include <limits>

#include "platform/error.h"
#include "platform/pump.h"

namespace orvane::net {

int DecimalToInt(std::string_view text) {
    // Quotes the whole text, sign included, so every rejection below gives the same message.
    auto invalid = [&] {
        std::string message;
        message.reserve(text.size() + 32);
        message.append(1, '\'').append(text).append("' is not a valid integer value");
        return Error(message);
    };
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    // Catches both an empty text and a lone sign.
    if (i == text.size()) {
        throw invalid();
    }
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            throw invalid();
        }
        value = value * 10 + (text[i] - '0');
        // Checking at each digit keeps the 64-bit value from overflowing however long the text is.
        // The limit is one above the int maximum because 2147483648 is valid after a minus sign;
        // without one, the range check after the loop rejects it.
        if (value > static_cast<std::int64_t>(std::numeric_limits<int>::max()) + 1) {
            throw invalid();
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min()) {
        throw invalid();
    }
    return static_cast<int>(value);
}

thostinfo MakeHostInfo(std::string_view host, std::string_view port, std::string_view timeOut,
                       std::string_view userId, std::string password) {
    thostinfo info;
    info.host = std::string(host);
    info.port = DecimalToInt(port);
    info.timeOut = DecimalToInt(timeOut);
    info.userId = std::string(userId);
    info.password = std::move(password);
    return info;
}

void ApplyHostInfo(FtpClient& client, const thostinfo& info) {
    client.SetHost(info.host);
    client.SetPort(info.port);
    client.SetTimeOut(info.timeOut);
    client.SetUserID(info.userId);
    client.SetPassword(info.password);
}

FtpClient& MakeFtpClient(std::unique_ptr<FtpClient>& current, bool& connected, FtpEvents* events) {
    // References to the old client end here. Freeing it raises no event, so the flag has to be
    // cleared by hand.
    if (current) {
        current.reset();
        connected = false;
    }
    // Handlers run by this pump find no current client, which is why FtpHandlers tests its client
    // for null before reading totals.
    platform::Pump();
    current = std::make_unique<FtpClient>(events);
    return *current;
}

bool FindInFtpListing(const FtpListing& listing, std::string_view name) {
    return listing.Contains(name);
}

void ConnectNextFtpServer(const std::vector<std::string>& order, int& position,
                          const std::string& password, FtpAttemptHost& host) {
    // An order without its end line stops at its last line instead of reading past it.
    auto nextIsServer = [&] {
        const std::size_t next = static_cast<std::size_t>(position + 1);
        return position + 1 >= 0 && next < order.size() && order[next] != kServerOrderEnd;
    };
    while (nextIsServer()) {
        ++position;
        const std::optional<thostinfo> parsed =
            host.HostInfo(order[static_cast<std::size_t>(position)], password);
        if (!parsed) {
            continue;
        }
        try {
            if (!TryFtpServer(*parsed, position, host)) {
                return;
            }
        } catch (const Error&) {
            // The client's events have told the window; the next server is tried.
        }
        if (host.Connected()) {
            return;
        }
    }
}

bool TryFtpServer(const thostinfo& info, int position, FtpAttemptHost& host) {
    FtpClient& client = host.MakeClient();
    host.ShowStatusLabel();
    host.SetStatusLine(ConnectedServerText(position));
    ApplyHostInfo(client, info);
    if (host.AbortRequested()) {
        return false;
    }
    host.Connect(client);
    return true;
}

std::string ConnectedServerText(int position) {
    return "Connected Server" + std::to_string(position);
}

std::string FtpFailureText(int transType) {
    // The operation code is the index, so the order of the entries matters. The empty entry 2
    // keeps later codes in place and makes OnFailure leave the status line alone.
    static constexpr const char* kTexts[] = {
        "ChangeDir failure",        // 0
        "MakeDir failure",          // 1
        "",                         // 2
        "RemoveDir failure",        // 3
        "List failure",             // 4
        "Rename failure",           // 5
        "UploadRestore failure",    // 6
        "DownloadRestore failure",  // 7
        "Download failure",         // 8
        "Upload failure",           // 9
        "UploadAppend failure",     // 10
        "ReInit failure",           // 11
        "Allocate failure",         // 12
        "NList failure",            // 13
        "DoCommand failure",        // 14
    };
    constexpr int kCount = static_cast<int>(sizeof(kTexts) / sizeof(kTexts[0]));
    if (transType < 0 || transType >= kCount) {
        return {};
    }
    return kTexts[transType];
}

// For example "a.zip 10 of 200"; an empty name leaves the text starting with the blank.
std::string FtpProgressText(std::string_view firstPendingName, std::int64_t received,
                            std::int64_t total) {
    std::string text(firstPendingName);
    text += ' ';
    text += std::to_string(received);
    text += " of ";
    text += std::to_string(total);
    return text;
}

int CentredLeft(int gaugeLeft, int gaugeWidth, int labelWidth) {
    // With left 10, width 100 and a label of 41, 59 / 2 gives 29 and the result is 39. A label
    // wider than the gauge gives a negative half and starts left of it.
    return gaugeLeft + (gaugeWidth - labelWidth) / 2;
}

void FtpHandlers::OnConnect() {
    m_connected = true;
    m_view.SetStatusLine(std::string(kFtpStatusConnected));
}

void FtpHandlers::OnDisconnect() {
    // Cleared even when the status line is already gone, so the flag stays right while the window
    // closes.
    m_connected = false;
    if (m_view.HasStatusLine()) {
        m_view.SetStatusLine(std::string(kFtpStatusDisconnected));
    }
}

void FtpHandlers::OnConnectionFailed() {
    // No text is set here, so the status line keeps what it showed last.
    m_connected = false;
}

void FtpHandlers::OnHostResolved() {
    m_view.SetStatusLine(std::string(kFtpStatusHostResolved));
}

void FtpHandlers::OnInvalidHost(bool& handled) {
    m_view.ShowMessage(std::string(kFtpInvalidHost));
    (void)handled;  // stays false: the connect fails
}

bool FtpHandlers::Totals(FtpTotals& totals) const {
    if (m_totals != nullptr) {
        totals = *m_totals;
        return true;
    }
    const FtpClient* client = Client();
    if (!client) {
        return false;
    }
    totals = {client->BytesTotal(), client->BytesRecvd()};
    return true;
}

void FtpHandlers::OnTransactionStart() {
    FtpTotals totals;
    m_view.StartGauge(Totals(totals) ? totals.total : 0);
    m_view.SetStatusLine(std::string(kFtpStatusTransferStart));
}

void FtpHandlers::OnTransactionStop() {
    m_view.SetStatusLine(std::string(kFtpStatusTransferStop));
}

void FtpHandlers::OnPacketRecvd() {
    FtpTotals totals;
    if (!m_progressEnabled || !Totals(totals)) {
        return;
    }
    m_view.ShowProgress(totals.received,
                        FtpProgressText(m_view.FirstPendingName(), totals.received, totals.total));
}

void FtpHandlers::OnListItem(const std::string& listing) {
    // A line past the listing's bound is refused and counted there (Dropped); one name list
    // never gets that far, since the client ends it at the same bound.
    m_listing.Append(listing);
}

void FtpHandlers::OnFailure(bool& handled, int transType) {
    const std::string text = FtpFailureText(transType);
    if (!text.empty()) {
        m_view.SetStatusLine(text);
    }
    (void)handled;  // stays false: the error reaches the caller
}

}  // namespace orvane::net
