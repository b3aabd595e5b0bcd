#include "update/chunk_plans.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>

#include "platform/paths.h"
#include "update/chunk_index.h"
#include "update/entry_bounds.h"
#include "update/local_names.h"
#include "update/serial_work.h"
#include "update/signed_list.h"
#include "update/update_list.h"

namespace orvane::update {
namespace {

// Installed files cut at once while planning, each on a thread of its own (at most one a core).
constexpr std::size_t kMostCutsAtOnce = 8;

// A chunked entry of the run, in list order.
struct IndexWanted {
    std::size_t entry = 0;
    Sha256Digest digest{};
    std::string localPath;
    std::uint64_t bound = 0;
};

// Every index of `wanted`, fetched several at once in batches that keep their bounds within
// kMaxIndexBatchBytes; nothing for one that did not arrive whole, with its reason.
std::vector<std::optional<std::string>> FetchIndexes(ParallelGet& parallel,
                                                     const std::vector<IndexWanted>& wanted,
                                                     std::vector<std::string>& reasons,
                                                     const std::function<bool()>& stopped) {
    std::vector<std::optional<std::string>> indexes(wanted.size());
    for (std::size_t from = 0; from < wanted.size() && !stopped();) {
        std::size_t to = from;
        std::uint64_t widest = 0;
        while (to < wanted.size() && to - from < kMaxFetchWindowChunks) {
            const std::uint64_t width = std::max(widest, wanted[to].bound);
            if (to > from && (to - from + 1) * width > kMaxIndexBatchBytes) {
                break;
            }
            widest = width;
            ++to;
        }
        std::vector<std::string> names;
        for (std::size_t n = from; n < to; ++n) {
            names.push_back(ServedChunkIndexPath(wanted[n].digest));
        }
        std::vector<std::optional<std::string>> bodies = parallel.GetAll(names, widest);
        for (std::size_t n = from; n < to; ++n) {
            const std::size_t at = n - from;
            if (at >= bodies.size() || !bodies[at]) {
                reasons[n] = "the server did not send " + names[at];
            } else if (bodies[at]->size() > wanted[n].bound) {
                reasons[n] = names[at] + " has more than the " + std::to_string(wanted[n].bound) +
                             " bytes it may have";
            } else {
                indexes[n] = std::move(bodies[at]);
            }
        }
        from = to;
    }
    return indexes;
}

// Several gets at once over the run's stream: started together, taken as they end.
struct StreamBatch final : ParallelGet {
    explicit StreamBatch(GetStream& s) : stream(s) {}
    GetStream& stream;
    std::vector<std::optional<std::string>> GetAll(const std::vector<std::string>& names,
                                                   std::uint64_t maxBody) override {
        std::vector<GetStream::Ticket> tickets;
        for (const std::string& name : names) {
            tickets.push_back(stream.Start(name, maxBody));
        }
        std::vector<std::optional<std::string>> bodies;
        for (const GetStream::Ticket ticket : tickets) {
            stream.Wait(ticket);
            bodies.push_back(stream.Take(ticket));
        }
        return bodies;
    }
};

}  // namespace

bool IsChunkedEntry(std::string_view entryLine) {
    const TodoEntry entry = ParseTodoEntry(entryLine);
    const bool singleFile =
        entry.type == "E" || entry.type == "e" || entry.type == "O" || entry.type == "o";
    return entry.changedFile && singleFile && IsUsableLocalName(entry.localName) &&
           ChunkIndexOfLine(entryLine).has_value() &&
           TodoEntryDigests(entryLine).installed.state == DigestField::State::Valid;
}

std::uint64_t ChunkIndexBound(std::string_view entryLine) {
    const std::optional<std::uint64_t> size = InstalledSizeOf(entryLine);
    if (!size) {
        return kMaxChunkIndexSize;
    }
    const std::uint64_t records = *size / kMinChunkSize + 1;
    const std::uint64_t most = kChunkIndexHeaderSize + std::uint64_t{kChunkRecordSize} * records;
    return std::min<std::uint64_t>(most, kMaxChunkIndexSize);
}

RunChunkPlans::RunChunkPlans(const std::vector<std::string>& todo, const std::string& appDir,
                             Transfer& transfer, const std::function<bool()>& stopped,
                             std::size_t maxChunksKept)
    : m_entries(todo.size()), m_plans(todo.size()) {
    std::vector<IndexWanted> wanted;
    for (std::size_t i = 0; i < todo.size(); ++i) {
        if (IsChunkedEntry(todo[i])) {
            wanted.push_back({i, *ChunkIndexOfLine(todo[i]),
                              appDir + ParseTodoEntry(todo[i]).localName,
                              ChunkIndexBound(todo[i])});
        }
    }
    // The store first: each file's chunks go out as soon as it is planned, and arrive while
    // the next files are cut. Its stream, when the transfer offers one, also brings the
    // indexes, so the chunks find its connections open.
    m_store = std::make_unique<ChunkStore>(appDir + std::string(kKeptChunkFolder) + "\\");
    std::optional<StreamBatch> overStream;
    if (!wanted.empty()) {
        m_store->Stream(transfer);
        if (GetStream* stream = m_store->Streaming()) {
            overStream.emplace(*stream);
        }
    }
    // Every index at once, a round trip for all of them instead of one each.
    std::vector<std::string> reasons(wanted.size());
    ParallelGet* const parallel = overStream          ? &*overStream
                                  : wanted.size() > 1 ? transfer.Parallel()
                                                      : nullptr;
    std::vector<std::optional<std::string>> indexes;
    if (parallel != nullptr) {
        indexes = FetchIndexes(*parallel, wanted, reasons, stopped);
    }
    const auto abandon = [this] {
        for (std::unique_ptr<ChunkPlan>& plan : m_plans) {
            plan.reset();
        }
        m_store.reset();  // its gets stop; what it kept stays for the next run
    };
    // The installed files are cut on threads of their own, a few at once, while this thread
    // keeps the stream going and the window alive; the plans are taken in the list's order.
    struct Cut {
        std::optional<ChunkPlan> plan;
        std::future<LocalChunks> local;
        bool stopped = false;
    };
    std::vector<Cut> cuts(wanted.size());
    std::atomic<bool> cancel{false};
    struct JoinCuts {
        std::vector<Cut>& cuts;
        std::atomic<bool>& cancel;
        ~JoinCuts() {
            cancel = true;
            for (Cut& cut : cuts) {
                if (cut.local.valid()) {
                    cut.local.wait();
                }
            }
        }
    } join{cuts, cancel};
    const std::size_t mostAtOnce =
        std::clamp<std::size_t>(SerialWork::WorkerLimit(), 1, kMostCutsAtOnce);
    std::size_t launched = 0;
    const auto launch = [&](std::size_t n) {
        const IndexWanted& want = wanted[n];
        std::optional<std::string> bytes =
            parallel != nullptr ? std::move(indexes[n])
                                : FetchServedFile(transfer, ServedChunkIndexPath(want.digest),
                                                  want.bound, want.localPath, reasons[n]);
        if (bytes) {
            cuts[n].plan = PlanOfIndex(*bytes, want.digest, reasons[n]);
        }
        if (cuts[n].plan) {
            cuts[n].local =
                std::async(std::launch::async, [native = platform::NativePath(want.localPath),
                                                sizes = cuts[n].plan->index.sizes, &cancel,
                                                stopped = &cuts[n].stopped] {
                    return CutLocalFile(
                        native, sizes, [&cancel] { return cancel.load(); }, stopped);
                });
        }
    };
    DigestSet named;  // every chunk the planned indexes name
    bool complete = true;
    std::size_t chunksKept = 0;
    for (std::size_t n = 0; n < wanted.size(); ++n) {
        if (stopped()) {
            abandon();
            return;
        }
        // An index fetched alone is fetched at its entry's turn, as the run may stop first.
        const std::size_t ahead = parallel != nullptr ? mostAtOnce : 1;
        while (launched < wanted.size() && launched < n + ahead) {
            launch(launched++);
        }
        Cut& cut = cuts[n];
        while (cut.local.valid() &&
               cut.local.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
            m_store->Poll();  // the chunks of files planned before this one go on arriving
            if (transfer.Breathe()) {
                abandon();
                return;
            }
        }
        const IndexWanted& want = wanted[n];
        PlannedChunks& planned = m_entries[want.entry];
        std::optional<ChunkPlan> plan = std::move(cut.plan);
        if (plan) {
            plan->local = cut.local.get();
            CountPlan(*plan);
        }
        if (!plan) {
            planned.state = PlannedChunks::State::Failed;
            planned.reason = reasons[n];
            complete = false;  // the chunks it names are not known
            continue;
        }
        for (const ChunkRecord& record : plan->index.chunks) {
            named.insert(record.digest);
        }
        planned.state = PlannedChunks::State::Planned;
        planned.bytesToFetch = plan->bytesToFetch;
        planned.bytesReused = plan->bytesReused;
        planned.indexBytes = plan->indexBytes;
        const std::size_t chunks = plan->local.size() + plan->index.chunks.size();
        if (chunksKept + chunks <= maxChunksKept) {
            chunksKept += chunks;
            m_plans[want.entry] = std::make_unique<ChunkPlan>(std::move(*plan));
            const ChunkPlan& kept = *m_plans[want.entry];
            m_plans[want.entry]->store = m_store.get();
            m_store->Plan(kept);
            // What the folder holds already (an earlier run's, or an earlier file's of this
            // run) is not to fetch; what the stream brings from now on is, and is counted as
            // it comes.
            for (const ChunkRecord& record : ChunksToFetch(kept)) {
                if (m_store->Holds(record.digest)) {
                    planned.bytesToFetch -= record.length;
                }
            }
            m_store->Stream(transfer);
        }
    }
    if (complete) {
        m_store->KeepOnly(named);
    }
    m_store->EndPlanning();
}

const ChunkPlan* RunChunkPlans::PlanOf(std::size_t i) const {
    return i < m_plans.size() ? m_plans[i].get() : nullptr;
}

void RunChunkPlans::Forget(std::size_t i) {
    if (i < m_plans.size()) {
        m_plans[i].reset();
    }
}

}  // namespace orvane::update
