// The fetch-ahead continuing files an earlier run left partly fetched, over a pool that skips
// what a sink already holds (as a Range request does): the partial of the same version is
// continued, one of another version is removed before anything is fetched, and a continued
// file that does not check out is fetched whole once more.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/fetch_ahead.h"
#include "tests/support/gzip_writer.h"
#include "tests/support/temp_dir.h"
#include "update/digest.h"
#include "update/entry_file_sink.h"
#include "update/resume_key.h"

namespace orvane::app {
namespace {

// Serves whole files by name at once, from the first byte a sink does not hold yet.
class SkippingPool : public net::FetchPool {
public:
    std::map<std::string, std::string> served;
    struct Request {
        std::string name;
        std::uint64_t from = 0;
    };
    std::vector<Request> requests;

    Id Start(std::string name, net::FetchSink& sink, std::uint64_t) override {
        m_fetches.push_back({std::move(name), &sink, {}});
        return m_fetches.size() - 1;
    }
    void SetMaxBody(std::uint64_t) override {}
    void SetMinRate(const net::RateFloor&) override {}
    const net::FetchResult& Result(Id id) const override { return m_fetches[id].result; }
    std::size_t Running() const override {
        std::size_t running = 0;
        for (const Fetch& fetch : m_fetches) {
            running += fetch.result.done ? 0 : 1;
        }
        return running;
    }
    void Poll(std::chrono::milliseconds) override { RunAll(); }
    void PollFor(Id, std::chrono::milliseconds) override { RunAll(); }
    void Wait(Id) override { RunAll(); }
    void Cancel(Id id) override { m_fetches[id].result.done = true; }
    void CancelAll() override {
        for (Fetch& fetch : m_fetches) {
            fetch.result.done = true;
        }
    }

private:
    struct Fetch {
        std::string name;
        net::FetchSink* sink;
        net::FetchResult result;
    };
    void RunAll() {
        for (Fetch& fetch : m_fetches) {
            if (fetch.result.done) {
                continue;
            }
            const std::string& body = served.at(fetch.name.substr(fetch.name.rfind('/') + 1));
            std::uint64_t from = fetch.sink->HeldBytes();
            if (from > body.size()) {
                fetch.sink->Restart();
                from = 0;
            }
            requests.push_back({fetch.name, from});
            for (std::size_t at = from; at < body.size(); at += 50000) {
                fetch.sink->Body(std::string_view(body).substr(at, 50000));
            }
            fetch.result.done = fetch.result.succeeded = true;
            fetch.result.replyCode = from > 0 ? 206 : 200;
            fetch.result.byteTotal = fetch.result.bytesReceived = body.size();
            fetch.result.attempts = 1;
        }
    }
    std::vector<Fetch> m_fetches;
};

struct Fixture {
    test::TempDir dir;
    std::string data = orvane::test::GameLikeBytes(12 << 20, 31);
    std::string served = orvane::test::GzipMember(data);
    std::string line = "E big.gz big.bin 3 " + std::to_string(served.size()) +
                       " sha256=" + update::ToHex(update::Sha256Of(served));
    update::ResumeKey key{"big.gz", served.size(),
                          "sha256=" + update::ToHex(update::Sha256Of(served))};
    SkippingPool* pool = nullptr;

    std::string PartialName(const update::ResumeKey& of) const {
        return std::filesystem::path(update::PartialPath(dir.Path() + "big.bin", of))
            .filename()
            .string();
    }
    // What an earlier run left: the first `bytes` of the served file, as served.
    void LeaveCut(std::size_t bytes) {
        update::EntryFileSink sink(update::EntryFileSink::Kind::Decode, dir.Path() + "big.bin");
        sink.KeepForResume(key);
        sink.Body(std::string_view(served).substr(0, bytes));
    }
    // Runs the fetch-ahead for the one entry and puts its file in place.
    std::string Fetch(const std::string& installed = "big.bin") {
        FetchAheadSettings settings;
        settings.baseUrl = "http://127.0.0.1/";
        settings.appDir = dir.Path();
        settings.parallel = 2;
        settings.decodeLimit = std::uint64_t{1} << 30;
        settings.maxBody = std::uint64_t{1} << 30;
        settings.makePool = [this] {
            auto made = std::make_unique<SkippingPool>();
            made->served["big.gz"] = served;
            pool = made.get();
            return made;
        };
        FetchAhead ahead({line}, settings, [] { return false; });
        ahead.Advance(0);
        update::FetchedFile* file = ahead.Take("big.gz");
        EXPECT_NE(file, nullptr);
        if (file == nullptr) {
            return {};
        }
        const update::EntryFileSink::Outcome outcome = file->sink->Finish();
        EXPECT_FALSE(outcome.decodeError);
        EXPECT_EQ(file->sink->ServedDigest(), update::Sha256Of(served));
        EXPECT_TRUE(file->sink->ReplaceTarget());
        requests = pool->requests;
        return dir.Read(installed);
    }
    std::vector<SkippingPool::Request> requests;

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& item : std::filesystem::directory_iterator(dir.Path())) {
            names.push_back(item.path().filename().string());
        }
        return names;
    }
};

TEST(FetchAheadResume, ContinuesThePartialOfTheSameVersion) {
    Fixture f;
    const std::size_t cut = f.served.size() * 9 / 10;
    f.LeaveCut(cut);
    EXPECT_TRUE(f.Fetch() == f.data);
    ASSERT_EQ(f.requests.size(), 1u);
    EXPECT_EQ(f.requests[0].from, cut);  // only the last tenth asked for
    EXPECT_EQ(f.Names(), std::vector<std::string>{"big.bin"});
}

// Fetched ahead before its folder existed, the file's partial was kept in the game folder; by
// the next run an earlier entry has made the folder, and the partial is continued all the same.
TEST(FetchAheadResume, ContinuesAPartialKeptWhileItsFolderWasMissing) {
    Fixture f;
    f.line = "E big.gz data\\big.bin 3 " + std::to_string(f.served.size()) +
             " sha256=" + update::ToHex(update::Sha256Of(f.served));
    const std::size_t cut = f.served.size() / 3;
    {
        update::EntryFileSink sink(update::EntryFileSink::Kind::Decode,
                                   f.dir.Path() + "data\\big.bin", f.dir.Path() + "fetched");
        sink.KeepForResume(f.key);
        sink.Body(std::string_view(f.served).substr(0, cut));
    }
    std::filesystem::create_directory(f.dir.Path() + "data");
    EXPECT_TRUE(f.Fetch("data/big.bin") == f.data);
    ASSERT_EQ(f.requests.size(), 1u);
    EXPECT_EQ(f.requests[0].from, cut);
    EXPECT_EQ(f.Names(), std::vector<std::string>{"data"});
}

TEST(FetchAheadResume, RemovesThePartialOfAnotherVersionBeforeFetching) {
    Fixture f;
    f.LeaveCut(f.served.size() / 2);
    const std::string old = f.PartialName(f.key);
    // The list now serves another version of the same remote name.
    f.data = orvane::test::GameLikeBytes(12 << 20, 32);
    f.served = orvane::test::GzipMember(f.data);
    f.line = "E big.gz big.bin 4 " + std::to_string(f.served.size()) +
             " sha256=" + update::ToHex(update::Sha256Of(f.served));
    f.dir.Write("other.dat.orvane-part-0123456789abcdef", "a file no entry names");
    EXPECT_TRUE(f.Fetch() == f.data);
    ASSERT_EQ(f.requests.size(), 1u);
    EXPECT_EQ(f.requests[0].from, 0u);
    EXPECT_EQ(f.Names(), std::vector<std::string>{"big.bin"});
}

TEST(FetchAheadResume, FetchesADamagedPartialWholeOnceMore) {
    Fixture f;
    const std::size_t cut = f.served.size() / 2;
    f.LeaveCut(cut);
    const std::string partial = f.PartialName(f.key);
    std::string bytes = f.dir.Read(partial);
    bytes[cut / 2] ^= 0x01;  // a bit flipped on the disk
    f.dir.Write(partial, bytes);
    EXPECT_TRUE(f.Fetch() == f.data);
    ASSERT_EQ(f.requests.size(), 2u);
    EXPECT_EQ(f.requests[0].from, cut);
    EXPECT_EQ(f.requests[1].from, 0u);  // the whole file, once
    EXPECT_EQ(f.Names(), std::vector<std::string>{"big.bin"});
}

}  // namespace
}  // namespace orvane::app
