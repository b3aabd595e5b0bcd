#include "app/fetch_ahead.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>

#include "net/http_error.h"
#include "net/http_fetch_pool.h"
#include "net/net_error.h"
#include "platform/ascii.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "platform/pump.h"
#include "update/entry_bounds.h"
#include "update/entry_digests.h"
#include "update/file_routines.h"
#include "update/local_names.h"
#include "update/resume_key.h"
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

}  // namespace

// A run killed while it fetched ahead leaves its temporaries ("<name>.orvane-fetch<n>")
// beside their targets and in AppDir: the next run removes them from those folders first.
// Resume: the partials of this run's entries ("<name>.orvane-part-<key>") stay for their
// sinks to continue; those of any other file or version go.
void RemoveStaleFetches(const std::vector<std::string>& todo, const std::string& appDir) {
    std::set<std::string> folders{platform::NativePath(appDir)};
    std::set<std::string> partials;
    for (const std::string& line : todo) {
        const std::string localName = update::ParseTodoEntry(line).localName;
        if (!localName.empty()) {
            folders.insert(std::filesystem::path(platform::NativePath(appDir + localName))
                               .parent_path()
                               .string());
            if (const auto key = update::ResumeKeyOf(line)) {
                for (const std::string& base : {appDir + localName, appDir + "fetched"}) {
                    partials.insert(
                        std::filesystem::path(platform::NativePath(update::PartialPath(base, *key)))
                            .filename()
                            .string());
                }
            }
        }
    }
    static constexpr std::string_view kMark = ".orvane-fetch";
    for (const std::string& folder : folders) {
        std::error_code error;
        for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
            const std::string name = item.path().filename().string();
            if (name.find(update::kPartialMark) != std::string::npos && partials.count(name) == 0 &&
                item.is_regular_file(error)) {
                platform::RemoveFile(item.path().string());
                continue;
            }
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

namespace {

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
      m_poolOwned(m_settings.makePool ? m_settings.makePool() : [this] {
          auto pool = std::make_unique<net::HttpFetchPool>(m_settings.timeOutMs, m_settings.attempts);
          pool->SetPersistent(true);  // fetched ahead over kept connections
          return pool;
      }()),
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
    slot.remoteName = entry.remoteName;
    slot.url = m_settings.baseUrl + entry.remoteName;
    // Fetched ahead, a file continues what an earlier fetch of the same version left.
    slot.sink = update::MakeEntrySink(m_todo[slot.index], entry, m_settings.appDir,
                                      m_settings.decodeLimit, true);
    slot.toSink.sink = slot.sink.get();
    const std::int64_t size = update::ParseDecimalField(entry.size);
    slot.size = size < 0 ? 0 : static_cast<std::uint64_t>(size);
    // A decoded file takes its installed size when the list records it; otherwise its served
    // size is the best guess there is.
    slot.diskBytes = slot.size;
    if (update::FetchedKind(entry.type) == update::EntryFileSink::Kind::Decode) {
        slot.diskBytes =
            std::max(slot.diskBytes, update::InstalledSizeOf(m_todo[slot.index]).value_or(0));
    }
    Launch(slot);
}

void FetchAhead::Launch(Slot& slot) {
    // The pool restarts the sink at the attempt's start, so a relaunch begins a fresh file.
    slot.id = m_pool.Start(slot.url, slot.toSink, slot.size);
    slot.started = true;
    slot.pending = false;
    slot.limitAtStart = m_limit;
}

// Resume: whether a file continued from an earlier fetch came out as its entry says: its
// size, its served digest, and (gzip files, packages) its decoding.
bool FetchAhead::ResumedFileChecks(Slot& slot) {
    const update::EntryFileSink::Outcome outcome = slot.sink->Finish();
    return slot.sink->HeldBytes() == slot.size && !outcome.decodeError &&
           update::ServedDigestMatches(m_todo[slot.index], slot.sink->ServedDigest());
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

FetchAhead::Ahead FetchAhead::Beyond() const {
    Ahead ahead;
    for (const auto& slot : m_slots) {
        if (slot->index > m_current && slot->started) {
            ++ahead.started;
            ahead.done += !slot->pending && m_pool.Result(slot->id).done;
            ahead.bytes += slot->diskBytes;
        }
    }
    return ahead;
}

void FetchAhead::Fill() {
    if (m_stoppedAll) {
        return;
    }
    BackOff();
    // A file fetched whole that waits for its turn is finished now: its decoding ends, its
    // temporary is closed and its buffers go, so what waits costs disk, not memory or handles.
    for (const auto& slot : m_slots) {
        if (slot->started && !slot->pending && !slot->settled && slot->index > m_current) {
            const net::FetchResult& result = m_pool.Result(slot->id);
            if (result.done && result.succeeded) {
                slot->sink->Finish();
                slot->settled = true;
            }
        }
    }
    // What a busy server refused goes first, in the run's order, under the lowered limit.
    std::size_t running = Running();
    for (const auto& slot : m_slots) {
        if (slot->pending && running < m_limit) {
            Launch(*slot);
            ++running;
        }
    }
    // Only fetches still running hold a connection; those done wait on disk for their turn,
    // within the budget. The current entry's file is fetched whatever the budget.
    Ahead ahead = Beyond();
    while (running < m_limit && m_next < m_todo.size() &&
           (m_next <= m_current ||
            (ahead.bytes < m_settings.aheadBytes && ahead.started < kMostFilesAhead))) {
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
        ++running;
        if (index > m_current) {
            ++ahead.started;
            ahead.bytes += slot->diskBytes;
        }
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
    std::uint64_t shownAll = ~std::uint64_t{0};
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
        m_side.PollOthers();
        // A busy server's refusal is tried again with fewer connections, unseen by the player.
        Fill();
        const net::FetchResult& result = m_pool.Result(slot.id);
        // The files behind a stalled one go on arriving: the run's progress counts them too.
        const std::uint64_t all = BytesReceived();
        if (m_progress && !slot.pending && (result.bytesReceived != shown || all != shownAll)) {
            shown = result.bytesReceived;
            shownAll = all;
            m_progress(result.bytesReceived, result.byteTotal);
        }
        if (result.done && !slot.pending) {
            // Resume: a continued file that does not check out is fetched whole once more.
            if (!result.succeeded || !slot.sink->Resumed() || ResumedFileChecks(slot)) {
                break;
            }
            slot.sink->Restart();
            Launch(slot);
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
    if (!result.succeeded && !m_settings.failingServer.empty() &&
        std::max(result.bytesReceived, result.byteTotal) <= slot.size) {
        // The text after the server's name, as the single download words it.
        std::string text =
            result.failure.empty() ? net::CauseAndAdvice(result.error) : result.failure;
        const std::string named = m_settings.failingServer + ": ";
        if (text.compare(0, named.size(), named) == 0) {
            text.erase(0, named.size());
        }
        throw net::ServerError(result.error, m_settings.failingServer, text);
    }
    return &slot.file;
}

}  // namespace orvane::app
