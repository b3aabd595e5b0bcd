#include "net/ftp_event_log.h"

#include "net/ftp_client.h"

namespace orvane::net {

FtpTotals FtpEventLog::Now() const {
    return {m_client.BytesTotal(), m_client.BytesRecvd()};
}

void FtpEventLog::Add(Kind kind, const std::string& text, int number) {
    m_events.push_back({kind, Now(), text, number});
}

void FtpEventLog::OnPacketRecvd() {
    if (!m_events.empty() && m_events.back().kind == Kind::PacketRecvd) {
        m_events.back().totals = Now();
        return;
    }
    Add(Kind::PacketRecvd);
}

void FtpEventLog::OnListItem(const std::string& listing) {
    const std::size_t index = m_lines.size();
    if (!m_lines.Append(listing)) {
        // Refused by the window's listing too: handed on as it came, to be counted there.
        Add(Kind::ListItem, listing);
        return;
    }
    if (!m_events.empty() && m_events.back().kind == Kind::ListItems) {
        ++m_events.back().number;
        m_events.back().totals = Now();
        return;
    }
    Add(Kind::ListItems, {}, 1);
    m_events.back().first = index;
}

void FtpEventLog::Replay(FtpEvents& to, FtpTotals& totals) const {
    for (const Event& event : m_events) {
        totals = event.totals;
        bool handled = false;
        switch (event.kind) {
            case Kind::Connect:
                to.OnConnect();
                break;
            case Kind::Disconnect:
                to.OnDisconnect();
                break;
            case Kind::ConnectionFailed:
                to.OnConnectionFailed();
                break;
            case Kind::HostResolved:
                to.OnHostResolved();
                break;
            case Kind::InvalidHost:
                to.OnInvalidHost(handled);
                break;
            case Kind::TransactionStart:
                to.OnTransactionStart();
                break;
            case Kind::TransactionStop:
                to.OnTransactionStop();
                break;
            case Kind::PacketRecvd:
                to.OnPacketRecvd();
                break;
            case Kind::ListItems:
                for (std::size_t i = 0; i < static_cast<std::size_t>(event.number); ++i) {
                    to.OnListItem(std::string(m_lines[event.first + i]));
                }
                break;
            case Kind::ListItem:
                to.OnListItem(event.text);
                break;
            case Kind::Failure:
                to.OnFailure(handled, event.number);
                break;
            case Kind::UnSupportedFunction:
                to.OnUnSupportedFunction(event.number);
                break;
            case Kind::PacketSent:
                to.OnPacketSent();
                break;
            case Kind::Error:
                to.OnError(event.number, event.text);
                break;
            case Kind::Status:
                to.OnStatus(event.text);
                break;
        }
    }
}

}  // namespace orvane::net
