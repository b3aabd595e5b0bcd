#pragma once

// The two adapters between TForm1 and the net/ clients: the FTP events of one client, and
// the transfer the update run applies its entries through. Only TForm1's files see them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/tform1.h"
#include "net/ftp_client.h"
#include "net/ftp_events.h"
#include "ui/text/messages.h"
#include "update/signed_list.h"
#include "update/transfer.h"

namespace orvane::app {

// Why a signed list was refused, in the language of `langCode`; `lastAccepted` is the serial
// the check compared with. The English form reads as the check's own reason.
text::LocalText RefusalReason(const update::ListCheck& check,
                              std::optional<std::uint64_t> lastAccepted, char langCode);

// The status-line text of a failed FTP operation by its code; empty for codes without one.
std::string_view FtpFailureText(int transType);

// The main window's FTP handlers for one client: they write TForm1's state and read the byte
// counts of the client they belong to.
class Form1FtpEvents final : public net::FtpEvents {
public:
    Form1FtpEvents(TForm1& form, const net::FtpClient& client) : m_form(form), m_client(client) {}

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
    TForm1& m_form;
    const net::FtpClient& m_client;
};

// update/'s transfer over the form's clients: FtpClient's download, or the HTTP get of
// NMHTTP1 with its three attempts. The one place that sees both update/ and net/.
class Form1Transfer final : public update::Transfer {
public:
    explicit Form1Transfer(TForm1& form) : m_form(form) {}

    bool HttpMode() const override;
    std::int64_t Download(const std::string& remoteName, const std::string& localPath) override;
    update::HttpGetResult Get(std::string_view name, std::string& buffer) override;

private:
    TForm1& m_form;
};

}  // namespace orvane::app
