#pragma once

// Files published with their chunks into a fake transfer, for the tests of rebuilds.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/update/fake_transfer.h"
#include "update/chunk_folder.h"
#include "update/publish_gzip.h"

namespace orvane::test {

// Publishes `bytes` as data\NAME with its chunks into `transfer`; the line of a changed file.
inline std::string PublishChunked(TempDir& dir, FakeTransfer& transfer, const std::string& name,
                                  const std::string& bytes) {
    namespace fs = std::filesystem;
    const std::string whole = update::GzipDeterministic(bytes);
    transfer.served[name + ".gz"] = whole;
    const fs::path pub = fs::path(dir.Path()) / ("pub-" + name);
    update::ChunkFolderWriter writer(pub);
    writer.Write(bytes);
    const update::CutFile cut = writer.End();
    for (const auto& file : fs::directory_iterator(pub)) {
        std::ifstream in(file.path(), std::ios::binary);
        transfer.served["orvane-chunks/" + file.path().filename().string()] =
            std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return "U 1 E " + name + ".gz data\\" + name + " 2 " + std::to_string(whole.size()) +
           " sha256=" + update::ToHex(update::Sha256Of(whole)) +
           " installed-sha256=" + update::ToHex(cut.installedDigest) +
           " installed-size=" + std::to_string(bytes.size()) +
           " chunks=" + update::ToHex(cut.indexDigest);
}

// How many of `requests` begin with `prefix`.
inline std::size_t CountRequests(const std::vector<std::string>& requests,
                                 std::string_view prefix) {
    return static_cast<std::size_t>(std::count_if(
        requests.begin(), requests.end(),
        [&](const std::string& r) { return r.compare(0, prefix.size(), prefix) == 0; }));
}

}  // namespace orvane::test
