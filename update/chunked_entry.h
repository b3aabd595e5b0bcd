#pragma once

// A changed file's entry applied by rebuilding it from chunks, when its line names a chunk
// index; the update run falls back to the whole file whenever this does not succeed.

#include <optional>
#include <string>
#include <string_view>

#include "update/chunk_rebuild.h"
#include "update/transfer.h"

namespace orvane::update {

// Rebuilds the file at `localPath` (a program path) for the to-do entry `entryLine` of type
// "E" or "O" whose line names a chunk index and a valid installed digest. Nothing when the
// entry names no index or no installed digest (the whole file is fetched as ever); otherwise
// what the rebuild came to. `plan`, when given, is the entry's plan made before the run
// (its index already fetched, the installed file already cut); otherwise one is made here.
std::optional<ChunkRebuildResult> ApplyChunkedEntry(std::string_view entryLine,
                                                    const std::string& localPath,
                                                    Transfer& transfer,
                                                    const ChunkPlan* plan = nullptr);

}  // namespace orvane::update
