#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "net/http_client.h"
#include "net/http_events.h"

namespace orvane::net {

// Stage values that the HTTP handlers read or write (the main window owns Stage).
inline constexpr int kStageNothingFetched = 0;
inline constexpr int kStageListFetchedOverHttp = 1;
inline constexpr int kStageUpdating = 3;

// Status-line texts of the HTTP events.
inline constexpr std::string_view kHttpStatusConnected = "Connected";
inline constexpr std::string_view kHttpStatusDisconnected = "Disconnected";
inline constexpr std::string_view kHttpStatusHostResolved = "Host resolved";

// The status-line text of a successful request of kind `cmd` ("Get Succeeded" for 0), or
// "" for a kind without one.
std::string_view HttpSuccessText(int cmd);
// The status-line text of a failed request of kind `cmd` ("Get Failed" for 0), or "".
std::string_view HttpFailureText(int cmd);

// The progress label while updating over HTTP: the pending name, a blank, the bytes
// received, " of ", the byte total and a final blank ("N 512 of 900 ").
std::string HttpProgressText(std::string_view firstPending, std::uint64_t received,
                             std::uint64_t total);

// "http://" + host + "/": the base of every request URL for the server in use.
std::string MakeHttpBaseUrl(std::string_view host);

// What the progress display sets on the gauge and the label after a body block.
struct HttpProgress {
    std::uint64_t maximum = 0;   // gauge maximum: the byte total
    std::uint64_t position = 0;  // gauge progress: the bytes received, never beyond maximum
    std::string text;            // the progress label's text
};

// The window state that the HTTP event handlers read and write.
struct HttpWindowState {
    bool connected = false;  // Connected (shared with the FTP client)
    int stage = kStageNothingFetched;
    bool getSucceeded = false;  // a get succeeded since HttpGetToStream last started
    std::error_code lastError;  // of the last get HttpGetToStream tried (none: a reply came)
    std::string httpBaseUrl;    // HttpBaseUrl
    std::string status;         // the hidden status line's text
    bool statusLineExists = true;
};

// The main window's eight HTTP handlers acting on a HttpWindowState. The progress display
// is handed to `showProgress`, and only while the stage is kStageUpdating; `firstPending`
// gives the first pending name for its label.
class HttpWindowHandlers : public HttpEvents {
public:
    HttpWindowHandlers(HttpWindowState& state, const HttpClient& client);

    void SetProgressDisplay(std::function<std::string()> firstPending,
                            std::function<void(const HttpProgress&)> showProgress);

    void OnConnect() override;
    void OnDisconnect() override;
    void OnConnectionFailed() override;
    void OnHostResolved() override;
    void OnInvalidHost() override;
    void OnPacketRecvd() override;
    void OnSuccess(int cmd) override;
    void OnFailure(int cmd) override;

private:
    HttpWindowState& m_state;
    const HttpClient& m_client;
    std::function<std::string()> m_firstPending;
    std::function<void(const HttpProgress&)> m_showProgress;
};

// How many gets HttpGetToStream tries before it gives up.
inline constexpr int kHttpGetAttempts = 3;

// Fetches state.httpBaseUrl + name into `buffer`: up to three gets, one directly after the
// other, the window pumped before each, errors swallowed, stopping at the first that
// succeeded (state.getSucceeded, set by the success handler); state.lastError keeps the
// error of the last attempt for the caller's message. The body is moved into
// `buffer` only after a success; otherwise `buffer` is left exactly as it was. The client's
// events must reach handlers that set state.getSucceeded (HttpWindowHandlers do).
// `sizeLimit` bounds each get's body as HttpClient::Get's does.
void HttpGetToStream(HttpClient& client, HttpWindowState& state, std::string_view name,
                     std::string& buffer, std::uint64_t sizeLimit = kNoSizeLimit);

// As HttpGetToStream, with each attempt's body streamed into `sink` (restarted at every body)
// instead of held: after a success the sink holds the body of the attempt that succeeded.
// The body is bounded by `sizeLimit` alone when one is given.
void HttpGetToSink(HttpClient& client, HttpWindowState& state, std::string_view name,
                   FetchSink& sink, std::uint64_t sizeLimit);

}  // namespace orvane::net
