#include "net/http_handlers.h"

#include <algorithm>
#include <array>

#include "platform/pump.h"

namespace orvane::net {
namespace {

// Request kinds 0 to 12 and their texts, in kind order.
constexpr std::array<std::string_view, 13> kSuccessTexts = {
    "Get Succeeded",     "Options Succeeded", "Head Succeeded",   "Post Succeeded",
    "Put Succeeded",     "Patch Succeeded",   "Copy Succeeded",   "Move Succeeded",
    "Delete Succeeded",  "Link Succeeded",    "UnLink Succeeded", "Trace Succeeded",
    "Wrapped Succeeded",
};
constexpr std::array<std::string_view, 13> kFailureTexts = {
    "Get Failed",    "Options Failed", "Head Failed",    "Post Failed",   "Put Failed",
    "Patch Failed",  "Copy Failed",    "Move Failed",    "Delete Failed", "Link Failed",
    "UnLink Failed", "Trace Failed",   "Wrapped Failed",
};

// A kind outside the table gives an empty view, on which the handlers leave the status text alone.
// The sign is tested first because the cast would turn a negative kind into a huge index.
template <std::size_t N>
std::string_view TextOfKind(const std::array<std::string_view, N>& texts, int cmd) {
    if (cmd < 0 || static_cast<std::size_t>(cmd) >= texts.size()) {
        return {};
    }
    return texts[static_cast<std::size_t>(cmd)];
}

}  // namespace

std::string_view HttpSuccessText(int cmd) {
    return TextOfKind(kSuccessTexts, cmd);
}

std::string_view HttpFailureText(int cmd) {
    return TextOfKind(kFailureTexts, cmd);
}

std::string HttpProgressText(std::string_view firstPending, std::uint64_t received,
                             std::uint64_t total) {
    std::string text(firstPending);
    text += ' ';
    text += std::to_string(received);
    text += " of ";
    text += std::to_string(total);
    text += ' ';
    return text;
}

std::string MakeHttpBaseUrl(std::string_view host) {
    std::string url = "http://";
    url += host;
    url += '/';
    return url;
}

HttpWindowHandlers::HttpWindowHandlers(HttpWindowState& state, const HttpClient& client)
    : m_state(state), m_client(client) {}

// Either function may be empty: without `showProgress` no progress is shown, and without
// `firstPending` the label starts with its blank.
void HttpWindowHandlers::SetProgressDisplay(std::function<std::string()> firstPending,
                                            std::function<void(const HttpProgress&)> showProgress) {
    m_firstPending = std::move(firstPending);
    m_showProgress = std::move(showProgress);
}

void HttpWindowHandlers::OnConnect() {
    m_state.connected = true;
    m_state.status = kHttpStatusConnected;
}

// Comes after the success or failure event of a get, so this text replaces theirs on the status
// line.
void HttpWindowHandlers::OnDisconnect() {
    m_state.connected = false;
    if (m_state.statusLineExists) {
        m_state.status = kHttpStatusDisconnected;
    }
}

// The status text is left alone, so it still reads "Host resolved" after a failed connect.
void HttpWindowHandlers::OnConnectionFailed() {
    m_state.connected = false;
}

void HttpWindowHandlers::OnHostResolved() {
    m_state.status = kHttpStatusHostResolved;
}

void HttpWindowHandlers::OnInvalidHost() {
    // Nothing is shown for HTTP; the get fails on its own.
}

void HttpWindowHandlers::OnPacketRecvd() {
    if (m_state.stage != kStageUpdating || !m_showProgress) {
        return;
    }
    HttpProgress progress;
    progress.maximum = m_client.ByteTotal();
    // A body may run past its announced size: 950 bytes of 900 put the gauge at 900 while the
    // label says "950 of 900". Without a Content-Length both gauge values are 0 and only the
    // label's count moves.
    progress.position = std::min(m_client.BytesReceived(), progress.maximum);
    progress.text = HttpProgressText(m_firstPending ? m_firstPending() : std::string(),
                                     m_client.BytesReceived(), m_client.ByteTotal());
    m_showProgress(progress);
}

void HttpWindowHandlers::OnSuccess(int cmd) {
    const std::string_view text = HttpSuccessText(cmd);
    if (!text.empty()) {
        m_state.status = text;
    }
    if (cmd == kHttpCmdGet) {
        // Only stage 0 moves on to 1; a get during a later stage, such as 3, must not set it back.
        if (m_state.stage == kStageNothingFetched) {
            m_state.stage = kStageListFetchedOverHttp;
        }
        m_state.getSucceeded = true;
    }
}

void HttpWindowHandlers::OnFailure(int cmd) {
    const std::string_view text = HttpFailureText(cmd);
    if (!text.empty()) {
        m_state.status = text;
    }
}

namespace {

// Up to three gets of state.httpBaseUrl + name, one directly after the other, the window
// pumped before each, stopping at the first that succeeded.
void GetWithAttempts(HttpClient& client, HttpWindowState& state, std::string_view name,
                     std::uint64_t sizeLimit) {
    state.getSucceeded = false;
    state.lastError.clear();
    std::string url = state.httpBaseUrl;
    url += name;
    for (int attempt = 0; attempt < kHttpGetAttempts; ++attempt) {
        platform::Pump();
        // Every error of a get is swallowed: the caller goes by getSucceeded alone.
        state.lastError = client.TryGet(url, sizeLimit);
        if (state.getSucceeded || client.StopRequested()) {
            break;
        }
    }
}

}  // namespace

void HttpGetToStream(HttpClient& client, HttpWindowState& state, std::string_view name,
                     std::string& buffer, std::uint64_t sizeLimit) {
    GetWithAttempts(client, state, name, sizeLimit);
    if (!state.getSucceeded) {
        return;
    }
    client.TakeBodyInto(buffer);
}

void HttpGetToSink(HttpClient& client, HttpWindowState& state, std::string_view name,
                   FetchSink& sink, std::uint64_t sizeLimit) {
    client.SetBodySink(&sink);
    struct Unset {
        HttpClient& client;
        ~Unset() { client.SetBodySink(nullptr); }
    } unset{client};
    GetWithAttempts(client, state, name, sizeLimit);
}

}  // namespace orvane::net
