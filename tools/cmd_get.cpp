// orvane-tool get LINE NAME OUT: fetches one file from one update server the way the
// patcher does, for operators checking a server and for scripts.

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "net/ftp_client.h"
#include "net/ftp_session.h"
#include "net/http_client.h"
#include "net/http_handlers.h"
#include "net/net_error.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "platform/pump.h"
#include "tools/command.h"
#include "tools/tool_io.h"
#include "update/list_line.h"

namespace orvane::tools {
namespace {

// The port that makes a server line an FTP server; any other port means HTTP.
constexpr int kFtpPort = 21;
// The port a server line asks for when it means https; the patcher has no TLS.
constexpr int kHttpsPort = 443;
// Exit status when the file arrived but the patcher would refuse it (the byte total, taken
// from Content-Length, disagrees with the bytes received).
constexpr int kExitRefusedSize = 3;
// The fields of a server line, as isp0.dat holds them.
constexpr int kServerLineFields = 5;
constexpr const char* kLineForm =
    "expected \"NAME HOST PORT TIME-OUT-MS USER\", for example \"Main 10.0.0.5 21 30000 "
    "anonymous\"";

const char* const kName = "get";

void PrintStatus(std::string_view text) {
    std::printf("status: %s\n", Printable(text).c_str());
}

void PrintTotals(long long total, long long received) {
    std::printf("byte total: %lld\nbytes received: %lld\n", total, received);
}

// The window's FTP handlers, with the status line and message box on stdout.
class PrintingFtpView : public net::FtpView {
public:
    void SetStatusLine(const std::string& text) override { PrintStatus(text); }
    void ShowMessage(const std::string& text) override {
        std::printf("message: %s\n", Printable(text).c_str());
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

// Connect, list, then download into the temporary file, as the check and the update run do.
int GetOverFtp(const net::thostinfo& info, const std::string& name, ReplacingWriter& out,
               const std::string& outPath, const std::string& nativeOut) {
    net::FtpSharedState state;
    PrintingFtpView view;
    std::unique_ptr<net::FtpClient> client;
    net::FtpHandlers handlers(state, view, client);
    net::MakeFtpClient(client, state.connected, &handlers);
    net::ApplyHostInfo(*client, info);
    try {
        client->Connect();
    } catch (const std::exception& e) {
        return Fail(kName, "cannot connect to " + info.host + " port 21: " + e.what());
    }
    if (!state.connected) {
        return Fail(kName,
                    "the server " + info.host + " did not log in user \"" + info.userId + "\"");
    }
    try {
        client->NameList();
    } catch (const std::exception& e) {
        // The patcher ignores a failed listing too; the download still tells.
        std::printf("listing failed: %s\n", Printable(e.what()).c_str());
    }
    for (const std::string& line : state.listing) {
        std::printf("listing: %s\n", Printable(line).c_str());
    }
    if (!net::FindInFtpListing(state.listing, name)) {
        std::printf("note: %s is not in the listing\n", Printable(name).c_str());
    }
    try {
        client->Download(name, out.TemporaryPath());
    } catch (const std::exception& e) {
        PrintTotals(client->BytesTotal(), client->BytesRecvd());
        return Fail(kName, "cannot download \"" + Printable(name) + "\" from " + info.host + ": " +
                               Printable(e.what()));
    }
    PrintTotals(client->BytesTotal(), client->BytesRecvd());
    if (!out.Commit()) {
        return Fail(kName, "cannot write \"" + outPath + "\": " + WriteReason(nativeOut));
    }
    return 0;
}

// Why one get did not succeed: the error, or the reply that was no success.
std::string AttemptFailure(const net::HttpClient& client, const std::error_code& error) {
    if (error) {
        return Printable(net::ErrorText(error));
    }
    const std::string& header = client.Header();
    std::string statusLine = header.substr(0, header.find_first_of("\r\n"));
    if (client.ReplyCode() >= 300 && client.ReplyCode() < 400) {
        return "the server answered \"" + Printable(statusLine) +
               "\" (the patcher follows no redirection)";
    }
    return "the server answered \"" + Printable(statusLine) + "\"";
}

// The gets of HttpGetToStream, with the reason of each failed attempt said, then the body
// to OUT.
int GetOverHttp(const net::thostinfo& info, const std::string& name, ReplacingWriter& out,
                const std::string& outPath, const std::string& nativeOut) {
    net::HttpClient client;
    net::HttpWindowState state;
    PrintingHttpHandlers handlers(state, client);
    client.SetEvents(&handlers);
    client.SetTimeOut(info.timeOut);
    state.httpBaseUrl = net::MakeHttpBaseUrl(info.host);
    const std::string url = state.httpBaseUrl + name;
    state.getSucceeded = false;
    for (int attempt = 1; attempt <= net::kHttpGetAttempts && !state.getSucceeded; ++attempt) {
        platform::Pump();
        const std::error_code error = client.TryGet(url);
        if (!state.getSucceeded) {
            std::fprintf(stderr, "orvane-tool get: attempt %d of %d: %s: %s\n", attempt,
                         net::kHttpGetAttempts, Printable(url).c_str(),
                         AttemptFailure(client, error).c_str());
        }
    }
    PrintTotals(static_cast<long long>(client.ByteTotal()),
                static_cast<long long>(client.BytesReceived()));
    if (!state.getSucceeded) {
        return Fail(kName, "cannot get " + Printable(url) + ": " +
                               std::to_string(net::kHttpGetAttempts) + " attempts failed");
    }
    const std::string body = client.TakeBody();
    if (!out.Write(body) || !out.Commit()) {
        return Fail(kName, "cannot write \"" + outPath + "\": " + WriteReason(nativeOut));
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

// Field `n` of the server line as a decimal number, or a message naming the field.
bool NumberField(const std::string& line, int n, const char* what, int& value,
                 std::string& message) {
    try {
        value = net::DecimalToInt(update::GetField(n, line));
        return true;
    } catch (const Error& e) {
        message = "field " + std::to_string(n) + " (" + what +
                  ") of the server line: " + Printable(e.what()) + "; " + kLineForm;
        return false;
    }
}

// What is wrong with the host field, or "". For an HTTP server the part before any '/' is
// the host, with an optional ":PORT" of 1 to 65535 (the port the get then uses); an FTP
// server's host is a name or address alone, its port being field 3.
std::string HostFieldProblem(const std::string& host, bool ftp) {
    const std::string authority = host.substr(0, host.find('/'));
    const std::size_t colon = authority.find(':');
    if (authority.empty() || colon == 0) {
        return "it names no host";
    }
    if (colon == std::string::npos) {
        return {};
    }
    if (ftp) {
        return "an FTP server's port is field 3, not part of the host";
    }
    const std::string port = authority.substr(colon + 1);
    long value = 0;
    for (const char c : port) {
        if (c < '0' || c > '9' || value > 65535) {
            value = -1;
            break;
        }
        value = value * 10 + (c - '0');
    }
    if (port.empty() || value < 1 || value > 65535) {
        return "the port after ':' must be a number from 1 to 65535";
    }
    return {};
}

int Run(const std::vector<std::string>& args);

const Command kCommand = {
    kName,
    "LINE NAME OUT",
    "fetch NAME from the server of one isp0.dat LINE (\"name host port time-out user\") into "
    "OUT, over FTP for port 21 and HTTP otherwise; exit 1 when it was not fetched, 3 when the "
    "patcher would refuse its size",
    Run,
    "Over FTP (port 21) it logs in as USER with an empty password, prints the listing and\n"
    "downloads NAME. Otherwise it gets http://HOST/NAME up to three times, HOST with its\n"
    "own :PORT when it has one (the PORT field then only says \"not FTP\"), and says why\n"
    "each attempt failed. https is not supported. OUT is checked before the transfer and\n"
    "written to a temporary file beside it, which replaces OUT only when complete.\n"
    "Exit status: 0 fetched, 1 not fetched, 2 usage, 3 written but refused by size.\n",
};

int Run(const std::vector<std::string>& args) {
    if (args.size() != 3) {
        return Usage(kCommand);
    }
    const std::string& line = args[0];
    const std::string& name = args[1];
    const std::string& outPath = args[2];
    int fields = 0;
    while (!update::GetField(fields + 1, line).empty()) {
        ++fields;
    }
    if (fields == 1 && update::GetField(1, line) == "end") {
        return Fail(
            kName, "\"end\" closes the server list and names no server; " + std::string(kLineForm));
    }
    if (fields < kServerLineFields) {
        return Fail(kName, "the server line has " + std::to_string(fields) + " field" +
                               (fields == 1 ? "" : "s") + ", not " +
                               std::to_string(kServerLineFields) + "; " + kLineForm);
    }
    const std::string host = update::GetField(2, line);
    if (host.find("://") != std::string::npos) {
        return Fail(kName, "field 2 (host) of the server line is \"" + Printable(host) +
                               "\": give the host name alone, without a scheme (https is not "
                               "supported); " +
                               kLineForm);
    }
    int port = 0;
    int timeOut = 0;
    std::string message;
    if (!NumberField(line, 3, "port", port, message) ||
        !NumberField(line, 4, "time-out in milliseconds", timeOut, message)) {
        return Fail(kName, message);
    }
    if (const std::string problem = HostFieldProblem(host, port == kFtpPort); !problem.empty()) {
        return Fail(kName, "field 2 (host) of the server line is \"" + Printable(host) +
                               "\": " + problem + "; " + kLineForm);
    }
    if (name.empty()) {
        return UsageError(kCommand, "NAME is empty");
    }
    // The patcher's own attempts log in with an empty password.
    const net::thostinfo info = net::MakeHostInfo(
        host, update::GetField(3, line), update::GetField(4, line), update::GetField(5, line), "");

    // Checked before the transfer: a download that cannot be kept is not worth waiting for.
    const std::string nativeOut = platform::NativePath(outPath);
    ReplacingWriter out(nativeOut);
    if (platform::DirectoryExists(nativeOut) || !out.Open()) {
        return Fail(kName, "cannot write \"" + outPath + "\": " + WriteReason(nativeOut));
    }
    const std::string limit =
        info.timeOut > 0 ? std::to_string(info.timeOut) + " ms" : std::string("none");
    if (info.port == kFtpPort) {
        std::printf("server: %s port 21 over FTP, user %s, time-out %s\n",
                    Printable(info.host).c_str(), Printable(info.userId).c_str(), limit.c_str());
        out.HandOver();
        return GetOverFtp(info, name, out, outPath, nativeOut);
    }
    std::printf("server: %s over HTTP, time-out %s\n",
                Printable(net::MakeHttpBaseUrl(info.host)).c_str(), limit.c_str());
    if (info.port == kHttpsPort) {
        Note(kName,
             "port 443 is taken as HTTP like any port but 21: https is not supported, "
             "the get goes to " +
                 Printable(net::MakeHttpBaseUrl(info.host)));
    }
    return GetOverHttp(info, name, out, outPath, nativeOut);
}

}  // namespace

ORVANE_TOOL_COMMAND(kCommand);

}  // namespace orvane::tools
