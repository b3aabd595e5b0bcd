#pragma once

// Several HTTP gets at once for the chunks of a rebuild, on a fetch pool of their own: the
// transfer's ParallelGet over the server in use.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/fetch_pool.h"
#include "update/transfer.h"

namespace orvane::app {

struct ParallelGetSettings {
    std::string baseUrl;            // HttpBaseUrl, "http://host/"
    std::size_t parallel = 8;       // gets at once
    int timeOutMs = 0;              // the bound of every single wait of a get
    int attempts = 3;               // tries per name
    std::function<bool()> stopped;  // the run is over: give up at once
    // Each get that ended whole or not, with its body bytes (for the overall progress).
    std::function<void(std::uint64_t bytes)> arrived;
    // Makes the pool the gets run on; without it, an HTTP pool of the time-out and attempts
    // above.
    std::function<std::unique_ptr<net::FetchPool>()> makePool;
};

class ParallelGets final : public update::ParallelGet {
public:
    explicit ParallelGets(ParallelGetSettings settings) : m_settings(std::move(settings)) {}

    std::vector<std::optional<std::string>> GetAll(const std::vector<std::string>& names,
                                                   std::uint64_t maxBody) override;

private:
    ParallelGetSettings m_settings;
};

}  // namespace orvane::app
