// The fetch-ahead's window over a pool whose fetches end when the test says: a file whose
// bytes are all there frees its connection for the next, and what waits for its turn on
// disk stays within the budget.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/fetch_ahead.h"
#include "platform/paths.h"
#include "tests/app/form1_fixture.h"
#include "tests/support/busy_http_server.h"
#include "tests/support/gzip_writer.h"
#include "tests/support/temp_dir.h"

namespace orvane::app {
namespace {

// A pool that is run only by Poll: each poll gives every running fetch its next piece, the
// whole body for a quick file, `bytesPerPoll` for a slow one.
class StepPool final : public net::FetchPool {
public:
    struct File {
        std::string body;
        std::size_t bytesPerPoll = 0;  // 0: the whole body in one poll
        std::size_t silentPolls = 0;   // polls that bring nothing, before the first byte
    };
    std::map<std::string, File> files;  // by URL
    std::size_t peakRunning = 0;

    Id Start(std::string name, net::FetchSink& sink, std::uint64_t) override {
        m_fetches.push_back({std::move(name), &sink, {}, 0, 0});
        m_fetches.back().sink->Restart();
        peakRunning = std::max(peakRunning, Running());
        return m_fetches.size() - 1;
    }
    void SetMaxBody(std::uint64_t) override {}
    void SetMinRate(const net::RateFloor&) override {}
    const net::FetchResult& Result(Id id) const override { return m_fetches.at(id).result; }
    std::size_t Running() const override {
        return static_cast<std::size_t>(std::count_if(
            m_fetches.begin(), m_fetches.end(), [](const Fetch& f) { return !f.result.done; }));
    }
    void Poll(std::chrono::milliseconds) override {
        for (Fetch& fetch : m_fetches) {
            if (!fetch.result.done) {
                Step(fetch);
            }
        }
    }
    void PollFor(Id, std::chrono::milliseconds slice) override { Poll(slice); }
    void Wait(Id id) override {
        while (!m_fetches.at(id).result.done) {
            Poll({});
        }
    }
    void Cancel(Id id) override {
        Fetch& fetch = m_fetches.at(id);
        if (!fetch.result.done) {
            fetch.result.done = true;
            fetch.result.error = asio::error::operation_aborted;
        }
    }
    void CancelAll() override {
        for (Id id = 0; id < m_fetches.size(); ++id) {
            Cancel(id);
        }
    }

private:
    struct Fetch {
        std::string url;
        net::FetchSink* sink;
        net::FetchResult result;
        std::size_t sent;
        std::size_t polls;
    };
    void Step(Fetch& fetch) {
        const File& file = files.at(fetch.url);
        if (fetch.polls++ < file.silentPolls) {
            return;
        }
        const std::size_t piece = file.bytesPerPoll == 0 ? file.body.size() : file.bytesPerPoll;
        const std::string_view rest = std::string_view(file.body).substr(fetch.sent, piece);
        fetch.sink->Body(rest);
        fetch.sent += rest.size();
        fetch.result.replyCode = 200;
        fetch.result.byteTotal = file.body.size();
        fetch.result.bytesReceived = fetch.sent;
        if (fetch.sent == file.body.size()) {
            fetch.result.done = true;
            fetch.result.succeeded = true;
            fetch.result.attempts = 1;
        }
    }
    std::deque<Fetch> m_fetches;  // results stay where they are as fetches are added
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(platform::NativePath(path), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A game of plain files "f0".."fN-1", the first one slow when `slowHead`.
struct Window {
    orvane::test::TempDir dir;
    std::vector<std::string> todo;
    std::vector<std::string> bodies;
    StepPool* pool = nullptr;
    std::unique_ptr<FetchAhead> ahead;

    Window(std::size_t files, std::size_t fileBytes, std::size_t parallel, std::uint64_t budget,
           bool slowHead) {
        auto owned = std::make_unique<StepPool>();
        pool = owned.get();
        for (std::size_t i = 0; i < files; ++i) {
            const std::string name = "f" + std::to_string(i);
            bodies.push_back(std::string(fileBytes, static_cast<char>('a' + i % 26)));
            todo.push_back("O " + name + " " + name + " 3 " + std::to_string(fileBytes));
            pool->files["http://server/" + name] = {bodies.back(), i == 0 && slowHead ? 7u : 0u};
        }
        FetchAheadSettings settings;
        settings.baseUrl = "http://server/";
        settings.appDir = dir.Path() + "/";
        settings.parallel = parallel;
        settings.aheadBytes = budget;
        settings.makePool = [&owned] { return std::move(owned); };
        ahead = std::make_unique<FetchAhead>(todo, std::move(settings), [] { return false; });
    }
};

TEST(FetchAheadWindowTest, QuickFilesBehindASlowHeadAllArriveWhileItRuns) {
    // Nine quick files after a slow one, four connections: a finished file gives its
    // connection to the next, so all nine are on disk before the head's last byte.
    Window w(10, 700, 4, std::uint64_t{1} << 30, true);
    FetchAhead::Ahead atHeadsEnd;
    std::uint64_t headReceived = 0;
    w.ahead->SetProgress([&](std::uint64_t received, std::uint64_t) {
        headReceived = received;
        atHeadsEnd = w.ahead->Beyond();
    });
    w.ahead->Advance(0);
    update::FetchedFile* head = w.ahead->Take("f0");
    ASSERT_NE(head, nullptr);
    EXPECT_TRUE(head->got.GetSucceeded);
    EXPECT_EQ(headReceived, 700u);
    EXPECT_EQ(atHeadsEnd.started, 9u);
    EXPECT_EQ(atHeadsEnd.done, 9u);
    // Never more than the setting at once, the head's fetch included.
    EXPECT_EQ(w.pool->peakRunning, 4u);
    // The files that waited are whole when their turn comes, in the list's order.
    for (std::size_t i = 0; i < w.todo.size(); ++i) {
        w.ahead->Advance(i);
        update::FetchedFile* file = w.ahead->Take("f" + std::to_string(i));
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(file->got.GetSucceeded);
        ASSERT_EQ(file->sink->Finish().writeFailed, false);
        EXPECT_EQ(ReadFile(file->sink->TemporaryPath()), w.bodies[i]) << i;
    }
}

TEST(FetchAheadWindowTest, WhileTheHeadIsSilentTheOthersBytesAreShown) {
    // The head sends nothing for a while; the nine after it arrive meanwhile, and the run's
    // progress hears of their bytes although the head's own count stays at nought.
    Window w(10, 700, 4, std::uint64_t{1} << 30, true);
    w.pool->files["http://server/f0"].silentPolls = 50;
    std::uint64_t shownWhileSilent = 0;
    w.ahead->SetProgress([&](std::uint64_t received, std::uint64_t) {
        if (received == 0) {
            shownWhileSilent = std::max(shownWhileSilent, w.ahead->BytesReceived());
        }
    });
    w.ahead->Advance(0);
    ASSERT_NE(w.ahead->Take("f0"), nullptr);
    EXPECT_EQ(shownWhileSilent, 9u * 700u);
    EXPECT_EQ(w.ahead->BytesReceived(), 10u * 700u);
}

TEST(FetchAheadWindowTest, TheDiskBudgetStopsTheLookAhead) {
    struct Row {
        const char* name;
        std::size_t fileBytes;
        std::uint64_t budget;
        std::size_t mostAhead;  // files beyond the head at any time
    };
    const Row rows[] = {
        // Each file alone is past the budget: one waits beyond the head, never two.
        {"files larger than the budget", 5000, 1000, 1},
        // Three fit below it (3 x 1000 < 3500), the fourth begins while they take 3000.
        {"files a quarter of the budget", 1000, 3500, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Window w(8, row.fileBytes, 8, row.budget, true);
        std::size_t most = 0;
        w.ahead->SetProgress([&](std::uint64_t, std::uint64_t) {
            most = std::max(most, w.ahead->Beyond().started);
        });
        for (std::size_t i = 0; i < w.todo.size(); ++i) {
            w.ahead->Advance(i);
            most = std::max(most, w.ahead->Beyond().started);
            update::FetchedFile* file = w.ahead->Take("f" + std::to_string(i));
            ASSERT_NE(file, nullptr);
            EXPECT_TRUE(file->got.GetSucceeded);
            ASSERT_FALSE(file->sink->Finish().writeFailed);
            EXPECT_EQ(ReadFile(file->sink->TemporaryPath()), w.bodies[i]) << i;
            most = std::max(most, w.ahead->Beyond().started);
        }
        EXPECT_EQ(most, row.mostAhead);
    }
}

TEST(FetchAheadWindowTest, NoMoreFilesWaitThanTheirCountBound) {
    // Small files and a budget they never reach: the count of open temporaries still holds.
    Window w(kMostFilesAhead + 40, 700, 64, std::uint64_t{1} << 40, true);
    std::size_t most = 0;
    w.ahead->SetProgress(
        [&](std::uint64_t, std::uint64_t) { most = std::max(most, w.ahead->Beyond().started); });
    w.ahead->Advance(0);
    ASSERT_NE(w.ahead->Take("f0"), nullptr);
    EXPECT_EQ(most, kMostFilesAhead);
}

// Over a real connection: the head's reply waits until every file after it was served, then
// comes slowly but steadily, above MINRATE, while those wait on disk within the budget. Every
// file installs, in the list's order.
TEST(FetchAheadWindowTest, TheOthersOvertakeASlowSteadyHeadAndEverythingInstalls) {
    std::map<std::string, std::string> files;
    std::string list = "HEADER\r\n";
    auto add = [&](const std::string& name, std::string bytes) {
        list += "O " + name + " " + name + " 4 " + std::to_string(bytes.size()) + "\r\n";
        files["/" + name] = std::move(bytes);
    };
    add("head.bin", orvane::test::GameLikeBytes(8000, 99));
    constexpr int kQuick = 6;
    for (int i = 0; i < kQuick; ++i) {
        add("q" + std::to_string(i) + ".bin",
            orvane::test::GameLikeBytes(600 * 1024, static_cast<unsigned>(i)));
    }
    files["/update3.dat"] = list;
    orvane::test::BusyHttpServer::Options options;
    options.capacity = 0;
    options.unheld = {"/update3.dat"};
    options.holdUntilServed["/head.bin"] = 1 + kQuick;  // the list and the quick files
    options.holdMs = 20000;
    options.paceMs = 200;  // ten pieces: about 4000 bytes a second for two seconds
    orvane::test::BusyHttpServer server(files, options);

    test::FormFixture f;
    f.dir.Write("isp0.dat",
                "Live 127.0.0.1:" + std::to_string(server.Port()) + " 8080 3000 u\r\nend\r\n");
    f.dialogs.serverAnswers = {{0, true}};
    f.dir.Write("FtpConfig.ini",
                "[LIMITS]\r\nMINRATE=1000\r\nRATETIME=1\r\n[HTTP]\r\nPARALLEL=8\r\nMEMORY=8\r\n");
    f.CreateAndCheck();
    f.form->Image2MouseUp();
    f.RunLoop();
    EXPECT_EQ(server.HoldsMet(), 1);
    EXPECT_TRUE(f.prompt.boxes.empty());
    ASSERT_EQ(f.view.entries.size(), 1u + kQuick);
    std::string update2 = "AVWSEN\r\n\r\n";
    for (const EntryProgress& entry : f.view.entries) {
        EXPECT_TRUE(entry.applied) << entry.reason;
        EXPECT_EQ(f.dir.Read(entry.localName), files.at("/" + entry.localName));
        update2 += entry.localName + " 4\r\n";
    }
    EXPECT_EQ(f.view.entries.front().localName, "head.bin");
    EXPECT_EQ(f.dir.Read("update2.dat"), update2);
}

}  // namespace
}  // namespace orvane::app
