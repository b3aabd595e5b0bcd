#include "app/fetch_ahead.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>

#include "net/http_error.h"
#include "net/http_fetch_pool.h"
#include "platform/ascii.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "platform/pump.h"
#include "update/entry_bounds.h"
#include "update/file_routines.h"
#include "update/local_names.h"
#include "update/update_list.h"

namespace orvane::app {

namespace {

// Whether the run fetches the entry's file when its turn comes: a readable entry with a size,
// a known type letter and a local name below AppDir. Others are refused before any get (or
// end the run), so nothing is fetched for them ahead either.
bool Fetchable(const update::TodoEntry& entry) {
    try {
        (void)update::ParseDecimalField(entry.size);
    } catch (const Error&) {
        return false;
    }
    if (entry.type.size() != 1) {
        return false;
    }
    const char letter = platform::FoldAscii(entry.type.front());
    if (letter != 'E' && letter != 'O' && letter != 'C') {
        return false;
    }
    return update::IsUsableLocalName(entry.localName);
}

// A run killed while it fetched ahead leaves its temporaries ("<name>.orvane-fetch<n>")
// beside their targets and in AppDir: the next run removes them from those folders first.
void RemoveStaleFetches(const std::vector<std::string>& todo, const std::string& appDir) {
    std::set<std::string> folders{platform::NativePath(appDir)};
    for (const std::string& line : todo) {
        const std::string localName = update::ParseTodoEntry(line).localName;
        if (!localName.empty()) {
            folders.insert(std::filesystem::path(platform::NativePath(appDir + localName))
                               .parent_path()
                               .string());
        }
    }
    static constexpr std::string_view kMark = ".orvane-fetch";
    for (const std::string& folder : folders) {
        std::error_code error;
        for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
            const std::string name = item.path().filename().string();
            const std::size_t at = name.rfind(kMark);
            const std::string_view digits = at == std::string::npos
                                                ? std::string_view()
                                                : std::string_view(name).substr(at + kMark.size());
            if (!digits.empty() &&
                digits.find_first_not_of("0123456789") == std::string_view::npos &&
                item.is_regular_file(error)) {
                platform::RemoveFile(item.path().string());
            }
        }
    }
}

// Reply codes of a server that takes no more requests for now.
constexpr int kServiceUnavailable = 503;
constexpr int kTooManyRequests = 429;
// An FTP server that has all the sessions it takes greets one more with this.
constexpr int kFtpServiceNotAvailable = 421;

}  // namespace

bool ServerWasBusy(const net::FetchResult& result) {
    if (!result.done || result.succeeded) {
        return false;
    }
    if (result.error) {
        // A connection closed before any status line is how some servers (and a reset as
        // Wine reports it) turn a connection away.
        return result.error == asio::error::connection_refused ||
               result.error == asio::error::connection_reset ||
               result.error == asio::error::connection_aborted ||
               (result.error == net::HttpError::HeaderCut && result.replyCode == 0);
    }
    return result.replyCode == kServiceUnavailable || result.replyCode == kTooManyRequests ||
           result.replyCode == kFtpServiceNotAvailable;
}

FetchAhead::FetchAhead(std::vector<std::string> todo, FetchAheadSettings settings,
                       std::function<bool()> stopped)
    : m_todo(std::move(todo)),
      m_settings(std::move(settings)),
      m_stopped(std::move(stopped)),
      m_poolOwned(m_settings.makePool ? m_settings.makePool()
                                      : std::make_unique<net::HttpFetchPool>(m_settings.timeOutMs,
                                                                             m_settings.attempts)),
      m_pool(*m_poolOwned) {
    m_settings.parallel = std::max<std::size_t>(1, m_settings.parallel);
    m_limit = m_settings.parallel;
    m_pool.SetMaxBody(m_settings.maxBody);
    m_pool.SetMinRate(m_settings.minRate);
    RemoveStaleFetches(m_todo, m_settings.appDir);
}

FetchAhead::~FetchAhead() {
    StopAll();
}

void FetchAhead::StopAll() {
    m_stoppedAll = true;
    m_pool.CancelAll();
    m_slots.clear();  // each sink removes its temporary file
}

std::uint64_t FetchAhead::BytesReceived() const {
    std::uint64_t total = m_bytesDone;
    for (const auto& slot : m_slots) {
        if (slot->started) {
            total += m_pool.Result(slot->id).bytesReceived;
        }
    }
    return total;
}

void FetchAhead::Start(Slot& slot) {
    const update::TodoEntry entry = update::ParseTodoEntry(m_todo[slot.index]);
    const std::string localPath = m_settings.appDir + entry.localName;
    // The temporary file goes beside its target; while the target's folder does not exist it
    // goes into AppDir instead, since the folder is made only when the entry's turn comes.
    const std::size_t cut = localPath.find_last_of("\\/");
    const bool folderExists =
        cut == std::string::npos ||
        platform::DirectoryExists(platform::NativePath(localPath.substr(0, cut + 1)));
    slot.remoteName = entry.remoteName;
    slot.url = m_settings.baseUrl + entry.remoteName;
    slot.sink = std::make_unique<update::EntryFileSink>(
        update::FetchedKind(entry.type), localPath,
        folderExists ? localPath : m_settings.appDir + "fetched");
    // Streamed to disk, so only the entry's own sizes bound it: its served size the body,
    // its installed size (else MAXFILEMB) the decoding.
    const update::DecodeBound bound =
        update::DecodeBoundOf(m_todo[slot.index], entry.localName, m_settings.decodeLimit, false);
    slot.sink->SetDecodeBound(bound.bytes, bound.overText);
    slot.toSink.sink = slot.sink.get();
    const std::int64_t size = update::ParseDecimalField(entry.size);
    slot.size = size < 0 ? 0 : static_cast<std::uint64_t>(size);
    Launch(slot);
}

void FetchAhead::Launch(Slot& slot) {
    // The pool restarts the sink at the attempt's start, so a relaunch begins a fresh file.
    slot.id = m_pool.Start(slot.url, slot.toSink, slot.size);
    slot.started = true;
    slot.pending = false;
    slot.limitAtStart = m_limit;
}

std::size_t FetchAhead::Running() const {
    return static_cast<std::size_t>(std::count_if(
        m_slots.begin(), m_slots.end(),
        [&](const auto& s) { return s->started && !s->pending && !m_pool.Result(s->id).done; }));
}

void FetchAhead::BackOff() {
    for (const auto& slot : m_slots) {
        // A fetch that ran alone has had the one-at-a-time run's chances: its failure stands.
        if (!slot->started || slot->pending || slot->limitAtStart <= 1 ||
            !ServerWasBusy(m_pool.Result(slot->id))) {
            continue;
        }
        // Halved once per round of connections: the refusals of one burst, all begun under
        // the same limit, lower it once, not once each.
        m_limit = std::min(m_limit, std::max<std::size_t>(1, slot->limitAtStart / 2));
        slot->pending = true;
    }
}

void FetchAhead::Fill() {
    if (m_stoppedAll) {
        return;
    }
    BackOff();
    // What a busy server refused goes first, in the run's order, under the lowered limit.
    for (const auto& slot : m_slots) {
        if (slot->pending && Running() < m_limit) {
            Launch(*slot);
        }
    }
    while (m_slots.size() < m_settings.parallel && Running() < m_limit && m_next < m_todo.size()) {
        const std::size_t index = m_next++;
        bool fetchable = false;
        try {
            fetchable = Fetchable(update::ParseTodoEntry(m_todo[index])) &&
                        !(m_settings.keeps && m_settings.keeps(m_todo[index]));
        } catch (const Error&) {
            // The run ends at this entry with the parser's text; nothing is fetched for it.
        }
        if (!fetchable) {
            continue;
        }
        auto slot = std::make_unique<Slot>();
        slot->index = index;
        Start(*slot);
        m_slots.push_back(std::move(slot));
    }
}

void FetchAhead::Advance(std::size_t index) {
    m_current = index;
    // Entries behind the run are dropped: applied, or passed over.
    while (!m_slots.empty() && m_slots.front()->index < index) {
        Slot& slot = *m_slots.front();
        if (slot.started) {
            m_bytesDone += m_pool.Result(slot.id).bytesReceived;
            m_pool.Cancel(slot.id);
        }
        m_slots.erase(m_slots.begin());
    }
    m_next = std::max(m_next, index);
    Fill();
}

update::FetchedFile* FetchAhead::Take(std::string_view remoteName) {
    auto found = std::find_if(m_slots.begin(), m_slots.end(),
                              [&](const auto& slot) { return slot->index == m_current; });
    if (found == m_slots.end() || (*found)->remoteName != remoteName) {
        // Not fetched ahead (the run took an entry out of order): fetched now.
        if (found != m_slots.end()) {
            m_pool.Cancel((*found)->id);
            m_slots.erase(found);
        }
        auto slot = std::make_unique<Slot>();
        slot->index = m_current;
        Start(*slot);
        slot->remoteName = std::string(remoteName);
        found = m_slots.insert(m_slots.begin(), std::move(slot));
    }
    Slot& slot = **found;
    const auto slice = std::chrono::milliseconds(platform::kPumpIntervalMs);
    std::uint64_t shown = ~std::uint64_t{0};
    for (;;) {
        if (m_stopped()) {
            StopAll();
            return nullptr;
        }
        if (slot.pending) {
            m_pool.Poll(slice);  // until a connection is free for it again
        } else {
            m_pool.PollFor(slot.id, slice);
        }
        // A busy server's refusal is tried again with fewer connections, unseen by the player.
        Fill();
        const net::FetchResult& result = m_pool.Result(slot.id);
        if (m_progress && !slot.pending && result.bytesReceived != shown) {
            shown = result.bytesReceived;
            m_progress(result.bytesReceived, result.byteTotal);
        }
        if (result.done && !slot.pending) {
            break;
        }
        platform::Pump();
    }
    const net::FetchResult& result = m_pool.Result(slot.id);
    slot.file.got.GetSucceeded = result.succeeded;
    slot.file.got.ByteTotal = result.byteTotal;
    slot.file.got.BytesReceived = result.bytesReceived;
    // A pool that words its failures itself (FTP: the server's reply) is taken at its word.
    slot.file.got.Failure = !result.failure.empty() ? result.failure
                            : result.error          ? net::CauseAndAdvice(result.error)
                                                    : std::string();
    slot.file.sink = slot.sink.get();
    if (m_finished) {
        m_finished(result.succeeded);
    }
    return &slot.file;
}

}  // namespace orvane::app
