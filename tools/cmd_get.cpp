// orvane-tool get LINE NAME OUT: fetches one file from one update server the way the
// patcher does, for operators checking a server and for scripts.

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "net/ftp_client.h"
#include "net/ftp_session.h"
#include "net/http_client.h"
#include "net/http_handlers.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "tools/command.h"
#include "update/list_line.h"

namespace orvane::tools {
namespace {

// The port that makes a server line an FTP server; any other port means HTTP.
constexpr int kFtpPort = 21;
// Exit status when the file arrived but the patcher would refuse it (the byte total, taken
// from Content-Length, disagrees with the bytes received).
constexpr int kExitRefusedSize = 3;

const char* const kName = "get";

void PrintStatus(std::string_view text) {
    std::printf("status: %.*s\n", static_cast<int>(text.size()), text.data());
}

void PrintTotals(long long total, long long received) {
    std::printf("byte total: %lld\nbytes received: %lld\n", total, received);
}

// The window's FTP handlers, with the status line and message box on stdout.
class PrintingFtpView : public net::FtpView {
public:
    void SetStatusLine(const std::string& text) override { PrintStatus(text); }
    void ShowMessage(const std::string& text) override {
        std::printf("message: %s\n", text.c_str());
    }
    void StartGauge(std::int64_t) override {}
    void ShowProgress(std::int64_t, const std::string&) override {}
    std::string FirstPendingName() const override { return {}; }
};

// The window's HTTP handlers, printing every status text they set.
class PrintingHttpHandlers : public net::HttpWindowHandlers {
public:
    PrintingHttpHandlers(net::HttpWindowState& state, const net::HttpClient& client)
        : HttpWindowHandlers(state, client), m_state(state) {}

    void OnConnect() override {
        HttpWindowHandlers::OnConnect();
        PrintStatus(m_state.status);
    }
    void OnDisconnect() override {
        HttpWindowHandlers::OnDisconnect();
        PrintStatus(m_state.status);
    }
    void OnHostResolved() override {
        HttpWindowHandlers::OnHostResolved();
        PrintStatus(m_state.status);
    }
    void OnSuccess(int cmd) override {
        HttpWindowHandlers::OnSuccess(cmd);
        PrintStatus(m_state.status);
    }
    void OnFailure(int cmd) override {
        HttpWindowHandlers::OnFailure(cmd);
        PrintStatus(m_state.status);
    }

private:
    net::HttpWindowState& m_state;
};

// Connect, list, then download, as the check and the update run do.
int GetOverFtp(const net::thostinfo& info, const std::string& name, const std::string& out) {
    net::FtpSharedState state;
    PrintingFtpView view;
    std::unique_ptr<net::FtpClient> client;
    net::FtpHandlers handlers(state, view, client);
    net::MakeFtpClient(client, state.connected, &handlers);
    net::ApplyHostInfo(*client, info);
    try {
        client->Connect();
    } catch (const std::exception& e) {
        return Fail(kName, std::string("connect failed: ") + e.what());
    }
    if (!state.connected) {
        return Fail(kName, "the server did not log us in");
    }
    try {
        client->NameList();
    } catch (const std::exception& e) {
        // The patcher ignores a failed listing too; the download still tells.
        std::printf("listing failed: %s\n", e.what());
    }
    for (const std::string& line : state.listing) {
        std::printf("listing: %s\n", line.c_str());
    }
    if (!net::FindInFtpListing(state.listing, name)) {
        std::printf("note: %s is not in the listing\n", name.c_str());
    }
    try {
        client->Download(name, out);
    } catch (const std::exception& e) {
        PrintTotals(client->BytesTotal(), client->BytesRecvd());
        return Fail(kName, std::string("download failed: ") + e.what());
    }
    PrintTotals(client->BytesTotal(), client->BytesRecvd());
    return 0;
}

int WriteFile(const std::string& out, const std::string& bytes) {
    platform::File file;
    if (!file.Open(platform::NativePath(out), platform::OpenMode::CreateTruncate,
                   platform::ShareMode::None) ||
        !file.Write(bytes.data(), bytes.size()) || !file.Close()) {
        return Fail(kName, "cannot write " + out);
    }
    return 0;
}

// HttpGetToStream of the name below the server's base URL, then the body to OUT.
int GetOverHttp(const net::thostinfo& info, const std::string& name, const std::string& out) {
    net::HttpClient client;
    net::HttpWindowState state;
    PrintingHttpHandlers handlers(state, client);
    client.SetEvents(&handlers);
    client.SetTimeOut(info.timeOut);
    state.httpBaseUrl = net::MakeHttpBaseUrl(info.host);
    std::string buffer;
    net::HttpGetToStream(client, state, name, buffer);
    PrintTotals(static_cast<long long>(client.ByteTotal()),
                static_cast<long long>(client.BytesReceived()));
    if (!state.getSucceeded) {
        return Fail(kName, "the get of " + state.httpBaseUrl + name + " failed three times");
    }
    if (const int status = WriteFile(out, buffer)) {
        return status;
    }
    if (client.ByteTotal() != client.BytesReceived()) {
        std::fprintf(stderr,
                     "orvane-tool get: written, but the patcher would refuse it: the byte total "
                     "(%llu) is not the bytes received (%llu)\n",
                     static_cast<unsigned long long>(client.ByteTotal()),
                     static_cast<unsigned long long>(client.BytesReceived()));
        return kExitRefusedSize;
    }
    return 0;
}

int Run(const std::vector<std::string>& args);

const Command kCommand = {
    kName, "LINE NAME OUT",
    "fetch NAME from the server of one isp0.dat LINE (\"name host port time-out user\") into "
    "OUT, over FTP for port 21 and HTTP otherwise; exit 1 when it was not fetched, 3 when the "
    "patcher would refuse its size",
    Run};

int Run(const std::vector<std::string>& args) {
    if (args.size() != 3) {
        return Usage(kCommand);
    }
    const std::string& line = args[0];
    const std::string& name = args[1];
    const std::string& out = args[2];
    // The patcher's own attempts log in with an empty password.
    const net::thostinfo info =
        net::MakeHostInfo(update::GetField(2, line), update::GetField(3, line),
                          update::GetField(4, line), update::GetField(5, line), "");
    if (info.host.empty()) {
        return Fail(kName, "the server line names no host");
    }
    std::printf("server: %s port %d, time-out %d ms, over %s\n", info.host.c_str(), info.port,
                info.timeOut, info.port == kFtpPort ? "FTP" : "HTTP");
    return info.port == kFtpPort ? GetOverFtp(info, name, out) : GetOverHttp(info, name, out);
}

}  // namespace

ORVANE_TOOL_COMMAND(kCommand);

}  // namespace orvane::tools
