#pragma once

// The adapters between TForm1 and the net/ clients: what the FTP handlers show and what the
// FTP server loop needs, and the transfer the update run applies its entries through. Only
// TForm1's files see them.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/tform1.h"
#include "net/ftp_client.h"
#include "net/ftp_session.h"
#include "ui/text/messages.h"
#include "update/signed_list.h"
#include "update/transfer.h"

namespace orvane::app {

// Why a signed list was refused, in the language of `langCode`; `lastAccepted` is the serial
// the check compared with. The English form reads as the check's own reason.
text::LocalText RefusalReason(const update::ListCheck& check,
                              std::optional<std::uint64_t> lastAccepted, char langCode);

// What the FTP handlers of net/ show, on TForm1's controls: the hidden status line, a plain
// box, the gauge and the progress label.
class Form1FtpView final : public net::FtpView {
public:
    explicit Form1FtpView(TForm1& form) : m_form(form) {}

    bool HasStatusLine() const override;
    void SetStatusLine(const std::string& text) override;
    void ShowMessage(const std::string& text) override;
    void StartGauge(std::int64_t maximum) override;
    void ShowProgress(std::int64_t received, const std::string& label) override;
    std::string FirstPendingName() const override;

private:
    TForm1& m_form;
};

// What net::ConnectNextFtpServer needs of TForm1: its clients, made and connected the way the
// check makes and connects them, the server lines read as the check reads them, its label,
// status line and flags.
class Form1FtpAttempts final : public net::FtpAttemptHost {
public:
    explicit Form1FtpAttempts(TForm1& form) : m_form(form) {}

    net::FtpClient& MakeClient() override;
    std::optional<net::thostinfo> HostInfo(const std::string& serverLine,
                                           const std::string& password) override;
    void ShowStatusLabel() override;
    void SetStatusLine(const std::string& text) override;
    bool AbortRequested() const override;
    bool Connected() const override;
    void Connect(net::FtpClient& client) override;

private:
    TForm1& m_form;
};

// update/'s transfer over the form's clients: FtpClient's download, or the HTTP get of
// NMHTTP1 with its three attempts. The one place that sees both update/ and net/.
class Form1Transfer final : public update::Transfer {
public:
    explicit Form1Transfer(TForm1& form) : m_form(form) {}

    bool HttpMode() const override;
    std::int64_t Download(const std::string& remoteName, const std::string& localPath,
                          std::uint64_t sizeLimit) override;
    // FtpClient's download straight into the entry's sink, REST first when it holds a part.
    std::int64_t DownloadInto(const std::string& remoteName, update::EntryFileSink& sink,
                              std::uint64_t sizeLimit) override;
    update::HttpGetResult Get(std::string_view name, std::string& buffer,
                              std::uint64_t sizeLimit) override;
    update::HttpGetResult GetInto(std::string_view name, update::EntryFileSink& sink,
                                  std::uint64_t sizeLimit) override;
    // Over HTTP with [HTTP] PARALLEL above 1: gets of the server in use, that many at once.
    update::ParallelGet* Parallel() override;
    // Between slices of cutting or rebuilding a large file: one pump; true once closing.
    bool Breathe() override;

private:
    // How NMHTTP1's last get ended, counted in the run's progress.
    update::HttpGetResult LastGet();
    std::int64_t Download(const std::string& remoteName, const std::string& localPath,
                          std::uint64_t sizeLimit, net::FetchSink* sink);

    TForm1& m_form;
    std::unique_ptr<update::ParallelGet> m_parallel;
};

}  // namespace orvane::app
