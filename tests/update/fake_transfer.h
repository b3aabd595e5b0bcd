#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"
#include "platform/paths.h"
#include "update/transfer.h"

namespace orvane::test {

// A transfer that serves files from a map, as the FTP or the HTTP client would, with knobs
// for what a real server can do wrong.
class FakeTransfer final : public update::Transfer {
public:
    bool http = false;
    std::map<std::string, std::string> served;  // remote name -> bytes
    std::optional<std::int64_t> ftpTotal;       // FTP byte total instead of what arrived
    bool getSucceeds = true;                    // HTTP: GetSucceeded
    std::optional<std::uint64_t> byteTotal;     // HTTP: announced length instead of the true one
    std::optional<std::size_t> cutAfter;        // HTTP: only this many bytes arrive
    std::function<void()> whileWaiting;         // a handler the pump runs during the transfer
    bool parallel = false;                      // HTTP: offers several gets at once
    std::vector<std::string> requests;
    std::vector<std::size_t> batches;        // the names of each call for several gets at once
    std::vector<std::uint64_t> batchLimits;  // the body bound each such call was given

    bool HttpMode() const override { return http; }

    std::vector<std::uint64_t> sizeLimits;  // as each Download or Get was given it

    std::int64_t Download(const std::string& remoteName, const std::string& localPath,
                          std::uint64_t sizeLimit) override {
        EXPECT_FALSE(http) << "Download in HTTP mode";
        requests.push_back(remoteName);
        sizeLimits.push_back(sizeLimit);
        Wait();
        const auto it = served.find(remoteName);
        if (it == served.end()) {
            throw Error("550 " + remoteName + ": No such file or directory.");
        }
        std::ofstream out(platform::NativePath(localPath), std::ios::binary | std::ios::trunc);
        if (!out) {
            throw Error("Cannot create file " + localPath);
        }
        // As the shell's transfer: stopped at the limit, with what came up to it kept, and
        // more than the limit reported as arrived.
        if (it->second.size() > sizeLimit) {
            out << it->second.substr(0, static_cast<std::size_t>(sizeLimit));
            return static_cast<std::int64_t>(it->second.size());
        }
        out << it->second;
        out.close();
        return ftpTotal.value_or(static_cast<std::int64_t>(it->second.size()));
    }

    update::HttpGetResult Get(std::string_view name, std::string& buffer,
                              std::uint64_t sizeLimit) override {
        EXPECT_TRUE(http) << "Get in FTP mode";
        requests.emplace_back(name);
        sizeLimits.push_back(sizeLimit);
        Wait();
        const auto it = served.find(std::string(name));
        if (it == served.end() || !getSucceeds) {
            return update::HttpGetResult{};
        }
        const std::uint64_t total = byteTotal.value_or(it->second.size());
        const std::size_t arriving = cutAfter.value_or(it->second.size());
        if (total > sizeLimit || arriving > sizeLimit) {
            return update::HttpGetResult{
                false, total, std::min<std::uint64_t>(arriving, sizeLimit + 1), {}};
        }
        buffer = it->second.substr(0, arriving);
        return update::HttpGetResult{
            true, byteTotal.value_or(it->second.size()), buffer.size(), {}};
    }

    update::ParallelGet* Parallel() override { return http && parallel ? &m_parallel : nullptr; }

    std::function<bool()> breathe;  // answers Breathe: true once the run is over
    std::size_t breaths = 0;
    bool Breathe() override {
        ++breaths;
        return breathe && breathe();
    }

private:
    // Several gets at once as the served map answers them, a body of any size as it is.
    struct ManyGets final : update::ParallelGet {
        explicit ManyGets(FakeTransfer* transfer) : owner(transfer) {}
        FakeTransfer* owner;
        std::vector<std::optional<std::string>> GetAll(const std::vector<std::string>& names,
                                                       std::uint64_t maxBody) override {
            owner->batches.push_back(names.size());
            owner->batchLimits.push_back(maxBody);
            std::vector<std::optional<std::string>> bodies;
            for (const std::string& name : names) {
                owner->requests.push_back(name);
                const auto it = owner->served.find(name);
                bodies.push_back(it == owner->served.end() ? std::nullopt
                                                           : std::optional(it->second));
            }
            owner->Wait();
            return bodies;
        }
    };
    ManyGets m_parallel{this};

    void Wait() {
        if (whileWaiting) {
            whileWaiting();
        }
    }
};

}  // namespace orvane::test
