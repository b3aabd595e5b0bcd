#include "update/chunk_plans.h"

#include "update/chunk_index.h"
#include "update/local_names.h"
#include "update/signed_list.h"
#include "update/update_list.h"

namespace orvane::update {

bool IsChunkedEntry(std::string_view entryLine) {
    const TodoEntry entry = ParseTodoEntry(entryLine);
    const bool singleFile =
        entry.type == "E" || entry.type == "e" || entry.type == "O" || entry.type == "o";
    return entry.changedFile && singleFile && IsUsableLocalName(entry.localName) &&
           ChunkIndexOfLine(entryLine).has_value() &&
           TodoEntryDigests(entryLine).installed.state == DigestField::State::Valid;
}

RunChunkPlans::RunChunkPlans(const std::vector<std::string>& todo, const std::string& appDir,
                             Transfer& transfer, const std::function<bool()>& stopped,
                             std::size_t maxChunksKept)
    : m_entries(todo.size()), m_plans(todo.size()) {
    std::size_t chunksKept = 0;
    for (std::size_t i = 0; i < todo.size(); ++i) {
        if (stopped()) {
            return;
        }
        if (!IsChunkedEntry(todo[i])) {
            continue;
        }
        PlannedChunks& planned = m_entries[i];
        const std::string localPath = appDir + ParseTodoEntry(todo[i]).localName;
        std::optional<ChunkPlan> plan =
            PlanChunkRebuild(transfer, *ChunkIndexOfLine(todo[i]), localPath, planned.reason);
        if (!plan) {
            planned.state = PlannedChunks::State::Failed;
            continue;
        }
        planned.state = PlannedChunks::State::Planned;
        planned.bytesToFetch = plan->bytesToFetch;
        planned.bytesReused = plan->bytesReused;
        planned.indexBytes = plan->indexBytes;
        const std::size_t chunks = plan->local.size() + plan->index.chunks.size();
        if (chunksKept + chunks <= maxChunksKept) {
            chunksKept += chunks;
            m_plans[i] = std::make_unique<ChunkPlan>(std::move(*plan));
        }
    }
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
