// The update run over HTTP fetching ahead ([HTTP] PARALLEL 8) against the same run one file at
// a time (PARALLEL 1): on the same published game and the same server behaviour, both record
// the same update2.dat, show the same texts, leave the same files, and leave no temporary.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "tests/app/form1_fixture.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/gzip_writer.h"
#include "update/package_writer.h"

namespace orvane::app {
namespace {

using orvane::test::FakeHttpServer;
using test::FormFixture;

FakeHttpServer::Script Ok(const std::string& body) {
    return FakeHttpServer::Reply("HTTP/1.0 200 OK",
                                 {"Content-Length: " + std::to_string(body.size())}, body);
}

// One file of the published game: its list line's fields and the bytes served for it.
struct Published {
    std::string type, remote, local;
    std::string served;
    std::int64_t listedSize = -1;  // the size the list gives; -1 for the served size
};

std::vector<Published> Game() {
    const std::string big = orvane::test::GameLikeBytes(300 * 1024, 7);
    const std::string package = update::BuildPackage(
        {{"p1.txt", "first member"}, {"sub\\p2.txt", orvane::test::GameLikeBytes(5000, 3)}});
    return {
        {"E", "a.gz", "a.bin", orvane::test::ZlibGzip("the first file")},
        {"O", "readme.txt", "docs\\readme.txt", "plain text, as it is"},
        {"C", "pack.gz", "pack.dat", orvane::test::ZlibGzip(package)},
        {"E", "big.gz", "data\\big.bin", orvane::test::ZlibGzip(big)},
        {"O", "last.txt", "last.txt", "the last one"},
    };
}

std::string ServerList(const std::vector<Published>& game) {
    std::string list = "HEADER\r\n";
    for (const Published& p : game) {
        const std::int64_t size =
            p.listedSize >= 0 ? p.listedSize : static_cast<std::int64_t>(p.served.size());
        list += p.type + " " + p.remote + " " + p.local + " 3 " + std::to_string(size) + "\r\n";
    }
    return list;
}

// How the server and the player behave in one case.
struct Case {
    std::string name;
    std::function<void(std::vector<Published>&)> changeGame;
    // Scripts for a path queued before the normal reply, in the order they are played.
    std::map<std::string, std::vector<FakeHttpServer::Script>> before;
    std::function<void(orvane::test::TempDir&)> prepare;
    int exitAfterEntries = -1;  // the player confirms an exit once this many entries are done
};

// Everything a run leaves that a player or the next start can see.
struct RunOutcome {
    std::string update2;
    std::vector<std::string> entries;          // "name applied reason"
    std::vector<std::string> boxes;            // "kind: text"
    std::map<std::string, std::string> files;  // name: Summary of its bytes
    std::vector<std::string> requests;         // sorted
    bool operator==(const RunOutcome&) const = default;
};

std::string Normalised(std::string text, const std::string& dir) {
    for (std::size_t at; (at = text.find(dir)) != std::string::npos;) {
        text.replace(at, dir.size(), "<game>/");
    }
    return text;
}

// A file's size and content hash: equal files compare equal, and a failure stays readable.
std::string Summary(const std::string& bytes) {
    return std::to_string(bytes.size()) + " bytes, hash " +
           std::to_string(std::hash<std::string>{}(bytes));
}

RunOutcome RunCase(const Case& c, int parallel) {
    std::vector<Published> game = Game();
    if (c.changeGame) {
        c.changeGame(game);
    }
    FakeHttpServer refusing(false);
    FakeHttpServer live;
    live.PushFor("/update3.dat", Ok(ServerList(game)));
    for (const auto& [path, scripts] : c.before) {
        for (const auto& script : scripts) {
            live.PushFor(path, script);
        }
    }
    for (const Published& p : game) {
        live.PushFor("/" + p.remote, Ok(p.served));
    }
    FormFixture f;
    f.dir.Write("isp0.dat", "Dead 127.0.0.1:" + std::to_string(refusing.Port()) +
                                " 80 3000 u\r\nLive 127.0.0.1:" + std::to_string(live.Port()) +
                                " 8080 3000 u\r\nend\r\n");
    f.dialogs.serverAnswers = {{0, true}};
    f.dir.Write("FtpConfig.ini", "[HTTP]\r\nPARALLEL=" + std::to_string(parallel) + "\r\n");
    if (c.prepare) {
        c.prepare(f.dir);
    }
    f.CreateAndCheck();

    std::size_t done = 0;
    f.view.onEntryDone = [&](const EntryProgress&) { ++done; };
    bool handled = false;
    test::ScopedPump pump([&] {
        if (c.exitAfterEntries >= 0 && done >= static_cast<std::size_t>(c.exitAfterEntries) &&
            !handled) {
            handled = true;
            f.prompt.answers = {true};
            f.form->Button4Click();
        }
    });
    f.form->Image2MouseUp();
    f.RunLoop();

    RunOutcome out;
    const std::string dir = f.dir.Path();
    out.update2 = f.dir.Read("update2.dat");
    for (const EntryProgress& e : f.view.entries) {
        out.entries.push_back(e.localName + (e.applied ? " applied " : " not applied ") +
                              Normalised(e.reason, dir));
    }
    for (const auto& box : f.prompt.boxes) {
        out.boxes.push_back(box.kind + ": " + Normalised(box.text, dir));
    }
    namespace fs = std::filesystem;
    for (const auto& item : fs::recursive_directory_iterator(dir)) {
        const std::string name = fs::relative(item.path(), dir).generic_string();
        if (name == "FtpConfig.ini" || name == "isp0.dat") {
            continue;  // the settings and the servers' ports are meant to differ
        }
        if (item.is_regular_file()) {
            std::ifstream in(item.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            out.files[name] = Summary(bytes.str());
        } else {
            out.files[name + "/"] = "";
        }
    }
    out.requests = live.Requests();
    std::sort(out.requests.begin(), out.requests.end());
    return out;
}

std::vector<Case> Cases() {
    std::vector<Case> cases;
    cases.push_back({"every kind applies", {}, {}, {}, -1});
    cases.push_back({"a size mismatch in the middle ends the run there",
                     [](auto& game) { game[2].listedSize = 5; },
                     {},
                     {},
                     -1});
    cases.push_back({"a file that cannot be replaced is the busy outcome",
                     {},
                     {},
                     [](orvane::test::TempDir& dir) { dir.Write("docs/readme.txt/held", "x"); },
                     -1});
    cases.push_back({"damaged gzip data raises the decoder's text after the size tests",
                     [](auto& game) {
                         std::string& bytes = game[3].served;
                         bytes[bytes.size() / 2] =
                             static_cast<char>(bytes[bytes.size() / 2] ^ 0x55);
                     },
                     {},
                     {},
                     -1});
    cases.push_back({"a reset connection is tried again and the file arrives",
                     {},
                     {{"/pack.gz", {{FakeHttpServer::Reset()}}}},
                     {},
                     -1});
    const std::string extra(70 * 1024, 'x');
    cases.push_back({"a body far past its announced size fails every attempt",
                     {},
                     {{"/big.gz", std::vector<FakeHttpServer::Script>(
                                      3, FakeHttpServer::Reply("HTTP/1.0 200 OK",
                                                               {"Content-Length: 10"}, extra))}},
                     {},
                     -1});
    cases.push_back(
        {"a body a little past its announced size is not applied",
         {},
         {{"/a.gz", {FakeHttpServer::Reply("HTTP/1.0 200 OK", {"Content-Length: 3"}, "abcdef")}}},
         {},
         -1});
    cases.push_back({"an exit confirmed during the run records what was applied", {}, {}, {}, 2});
    cases.push_back({"an exit while a later fetch stalls stops it at once",
                     {},
                     {{"/big.gz", {{FakeHttpServer::Stall()}}}},
                     {},
                     3});
    cases.push_back({"a killed run's temporaries are removed before the run fetches",
                     {},
                     {},
                     [](orvane::test::TempDir& dir) {
                         dir.Write("docs/readme.txt.orvane-fetch7", "cut short");
                         dir.Write("fetched.orvane-fetch12", "cut short");
                     },
                     -1});
    return cases;
}

TEST(FetchAheadRunTest, OneAtATimeAndEightAtOnceLeaveTheSameOutcome) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const RunOutcome serial = RunCase(c, 1);
        const RunOutcome ahead = RunCase(c, 8);
        EXPECT_EQ(serial.update2, ahead.update2);
        EXPECT_EQ(serial.entries, ahead.entries);
        EXPECT_EQ(serial.boxes, ahead.boxes);
        EXPECT_EQ(serial.files, ahead.files);
        for (const RunOutcome* run : {&serial, &ahead}) {
            for (const auto& [name, bytes] : run->files) {
                EXPECT_EQ(name.find(".orvane-fetch"), std::string::npos) << name;
            }
        }
    }
}

TEST(FetchAheadRunTest, TheRunsSendTheSameRequestsAndInstallTheGame) {
    const Case all{"every kind applies", {}, {}, {}, -1};
    const RunOutcome serial = RunCase(all, 1);
    const RunOutcome ahead = RunCase(all, 8);
    // Fetched ahead, a file is asked over a kept connection: the single get's request with
    // HTTP/1.1, the port in the Host line and a Connection line, and nothing else changed.
    std::vector<std::string> asSingleGets;
    for (std::string request : ahead.requests) {
        const std::size_t version = request.find(" HTTP/1.1\r\n");
        if (version != std::string::npos) {
            request.replace(version, 11, " HTTP/1.0\r\n");
            const std::size_t kept = request.find("\r\nConnection: keep-alive\r\n");
            ASSERT_NE(kept, std::string::npos) << request;
            request.erase(kept, 24);
            const std::size_t host = request.find("\r\nHost: ");
            const std::size_t port = request.find(':', host + 8);
            ASSERT_LT(port, request.find("\r\n", host + 2)) << request;
            request.erase(port, request.find("\r\n", port) - port);
        }
        asSingleGets.push_back(request);
    }
    std::sort(asSingleGets.begin(), asSingleGets.end());
    EXPECT_EQ(serial.requests, asSingleGets);
    EXPECT_EQ(ahead.requests.size(), 6u);
    EXPECT_EQ(ahead.files.at("a.bin"), Summary("the first file"));
    EXPECT_EQ(ahead.files.at("docs/readme.txt"), Summary("plain text, as it is"));
    EXPECT_EQ(ahead.files.at("p1.txt"), Summary("first member"));
    EXPECT_EQ(ahead.files.at("data/big.bin"), Summary(orvane::test::GameLikeBytes(300 * 1024, 7)));
    EXPECT_EQ(ahead.files.count("pack.dat"), 0u);
    EXPECT_EQ(ahead.update2,
              "AVWSEN\r\n\r\na.bin 3\r\ndocs\\readme.txt 3\r\npack.dat 3\r\ndata\\big.bin "
              "3\r\nlast.txt 3\r\n");
}

// The case tables above must see the outcomes they name, or equal outcomes prove nothing.
TEST(FetchAheadRunTest, TheCasesEndWhereTheyShould) {
    const std::vector<Case> cases = Cases();
    auto outcome = [&](std::size_t i) { return RunCase(cases[i], 8); };
    EXPECT_EQ(outcome(1).entries.size(), 3u);  // the mismatch at the third entry ends the run
    EXPECT_EQ(outcome(2).entries.size(), 2u);  // the held file is the second
    const RunOutcome damaged = outcome(3);
    ASSERT_FALSE(damaged.boxes.empty());
    EXPECT_NE(damaged.boxes.back().find("data error"), std::string::npos) << damaged.boxes.back();
    EXPECT_EQ(outcome(4).entries.size(), 5u);  // the reset one arrived on its second attempt
    EXPECT_EQ(outcome(5).entries.size(), 4u);
    EXPECT_EQ(outcome(6).entries.size(), 1u);
    EXPECT_EQ(outcome(7).entries.size(), 2u);
    const RunOutcome stalled = outcome(8);
    EXPECT_EQ(stalled.entries.size(), 3u);
    EXPECT_EQ(stalled.files.count("data/big.bin"), 0u);
}

}  // namespace
}  // namespace orvane::app
