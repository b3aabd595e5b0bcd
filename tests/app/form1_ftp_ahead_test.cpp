// The update run over FTP fetching ahead over several sessions ([FTP] PARALLEL 8) against the
// same run one file at a time over the check's session (PARALLEL 1): on the same published
// game and the same server, both record the same update2.dat, show the same texts and leave
// the same files, and no temporary.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "tests/app/form1_fixture.h"
#include "tests/support/file_ftp_server.h"
#include "tests/support/gzip_writer.h"
#include "update/package_writer.h"

namespace orvane::app {
namespace {

using orvane::test::FileFtpServer;
using test::FormFixture;

// One line of the published game. RunCase joins `type`, `remote`, `local` and a size into a to-do
// line, and puts `served` on the server under `remote`, so a case can make the list and the server
// disagree.
struct Published {
    std::string type, remote, local;
    std::string served;
    std::int64_t listedSize = -1;  // the size the list gives; -1 for the served size
};

// Other code picks entries by position: 2 is pack.gz, 3 is big.gz, and m2.gz comes seventh. Adding
// or moving an entry before those means changing Cases() and the expected counts too. Each call
// builds the same bytes again, which lets the tests compare against fresh GameLikeBytes calls.
std::vector<Published> Game() {
    const std::string big = orvane::test::GameLikeBytes(300 * 1024, 9);
    const std::string package = update::BuildPackage(
        {{"p1.txt", "first member"}, {"sub\\p2.txt", orvane::test::GameLikeBytes(5000, 4)}});
    std::vector<Published> game = {
        {"E", "a.gz", "a.bin", orvane::test::ZlibGzip("the first file")},
        {"O", "readme.txt", "docs\\readme.txt", "plain text, as it is"},
        {"C", "pack.gz", "pack.dat", orvane::test::ZlibGzip(package)},
        {"E", "big.gz", "data\\big.bin", orvane::test::ZlibGzip(big)},
    };
    // Enough small files that the sessions each serve several.
    for (int i = 0; i < 24; ++i) {
        game.push_back({"E", "m" + std::to_string(i) + ".gz", "maps\\m" + std::to_string(i),
                        orvane::test::ZlibGzip(orvane::test::GameLikeBytes(2000 + i * 97, i))});
    }
    game.push_back({"O", "last.txt", "last.txt", "the last one"});
    return game;
}

// Either hook may be empty; RunCase tests it first, because calling an empty std::function throws.
// `changeGame` works on the entries before the server and the list are made from them,
// `changeServer` on the filled server before it starts.
struct Case {
    std::string name;
    std::function<void(std::vector<Published>&)> changeGame;
    std::function<void(FileFtpServer&)> changeServer;
};

struct RunOutcome {
    std::string update2;
    std::vector<std::string> entries;          // "name applied reason"
    std::vector<std::string> boxes;            // "kind: text"
    std::map<std::string, std::string> files;  // name: size and hash
    std::vector<std::string> statuses;         // distinct texts of the hidden status line
    bool operator==(const RunOutcome&) const = default;
};

// Keeps a failed comparison readable where the file is 300 KB. std::hash need only agree within
// one execution of the program, so these texts can be compared with each other but not written
// down as expected constants.
std::string Summary(const std::string& bytes) {
    return std::to_string(bytes.size()) + " bytes, hash " +
           std::to_string(std::hash<std::string>{}(bytes));
}

// Plays one case on a fresh server and game directory. It connects the form and fills its lists by
// hand instead of running the check, then presses the button and collects what is left.
RunOutcome RunCase(const Case& c, int parallel, int* sessions = nullptr) {
    std::vector<Published> game = Game();
    if (c.changeGame) {
        c.changeGame(game);
    }
    FileFtpServer server;
    server.SetAskPassword(true);
    for (const Published& p : game) {
        server.AddFile(p.remote, p.served);
    }
    // The hooks name files already added (RemoveFile, CutFile), so this has to follow the AddFile
    // loop.
    if (c.changeServer) {
        c.changeServer(server);
    }
    server.Start();

    FormFixture f;
    f.dir.Write("FtpConfig.ini", "[FTP]\r\nPARALLEL=" + std::to_string(parallel) + "\r\n");
    f.Create();
    const std::vector<std::string> order = {
        "Tried h 21 1000 u",
        "A " + server.Address() + " " + std::to_string(server.Port()) + " 3000 player", "end"};
    int position = 0;
    f.form->ConnectNextFtpServer(order, position);
    EXPECT_TRUE(f.form->Connected);
    f.form->ProgressEnabled = true;
    f.form->Lists = std::make_unique<update::UpdateLists>();
    f.form->Lists->LocalList = {"AVWSEN", ""};
    for (const Published& p : game) {
        // Taken after `changeGame`, so a damaged file of unchanged length still lists its true
        // size, while a `listedSize` of 5 for pack.gz contradicts the bytes served.
        const std::int64_t size =
            p.listedSize >= 0 ? p.listedSize : static_cast<std::int64_t>(p.served.size());
        f.form->Lists->TodoList.push_back(p.type + " " + p.remote + " " + p.local + " 3 " +
                                          std::to_string(size));
        f.form->Lists->PendingNames.push_back(p.local);
    }
    // RunLoop returns once no posted call is left, so everything read below is the state at the
    // end of the run.
    f.form->Button1Click();
    f.RunLoop();

    RunOutcome out;
    const std::string dir = f.dir.Path();
    // A missing file leaves `update2` empty, the same as an empty one; `files` tells the two
    // apart.
    if (std::filesystem::exists(dir + "update2.dat")) {
        out.update2 = f.dir.Read("update2.dat");
    }
    for (const EntryProgress& e : f.view.entries) {
        out.entries.push_back(e.localName + (e.applied ? " applied " : " not applied ") + e.reason);
    }
    // Each run has a server of its own: its port is no part of the outcome.
    const std::string serverName = server.Address() + ":" + std::to_string(server.Port());
    for (const auto& box : f.prompt.boxes) {
        std::string text = box.text;
        // Searches from the start after each replacement and ends because "<server>" does not
        // contain the name it replaces.
        for (std::size_t at; (at = text.find(serverName)) != std::string::npos;) {
            text.replace(at, serverName.size(), "<server>");
        }
        out.boxes.push_back(box.kind + ": " + text);
    }
    for (const std::string& status : f.view.statusHistory) {
        if (std::find(out.statuses.begin(), out.statuses.end(), status) == out.statuses.end()) {
            out.statuses.push_back(status);
        }
    }
    namespace fs = std::filesystem;
    for (const auto& item : fs::recursive_directory_iterator(dir)) {
        // Backslashes of the list become directories on disk, and generic_string gives forward
        // slashes: data\big.bin is found as "data/big.bin".
        const std::string name = fs::relative(item.path(), dir).generic_string();
        // Its PARALLEL value differs between the compared runs, so it would make every comparison
        // fail.
        if (name == "FtpConfig.ini") {
            continue;
        }
        if (item.is_regular_file()) {
            std::ifstream in(item.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            out.files[name] = Summary(bytes.str());
        } else {
            // Directories are recorded with a trailing slash, so one left over or missing shows as
            // a difference even when it is empty.
            out.files[name + "/"] = "";
        }
    }
    if (sessions != nullptr) {
        *sessions = static_cast<int>(server.Sessions().size());
    }
    return out;
}

// TheCasesEndWhereTheyShould takes these by index, so new cases belong at the end.
std::vector<Case> Cases() {
    std::vector<Case> cases;
    cases.push_back({"every kind applies", {}, {}});
    cases.push_back({"a size mismatch in the middle is not applied, the run goes on",
                     [](auto& game) { game[2].listedSize = 5; },
                     {}});
    cases.push_back({"damaged gzip data is not applied",
                     [](auto& game) {
                         // XOR with a nonzero mask is certain to change the byte and keeps the
                         // length, so the size still matches the list and only the gzip data is
                         // wrong.
                         std::string& bytes = game[3].served;
                         bytes[bytes.size() / 2] =
                             static_cast<char>(bytes[bytes.size() / 2] ^ 0x55);
                     },
                     {}});
    cases.push_back({"a file the server refuses ends the run with its reply",
                     {},
                     [](FileFtpServer& server) { server.RemoveFile("m2.gz"); }});
    return cases;
}

TEST(FtpFetchAheadRunTest, OneSessionAndEightAtOnceLeaveTheSameOutcome) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const RunOutcome serial = RunCase(c, 1);
        const RunOutcome ahead = RunCase(c, 8);
        EXPECT_EQ(serial.update2, ahead.update2);
        EXPECT_EQ(serial.entries, ahead.entries);
        EXPECT_EQ(serial.boxes, ahead.boxes);
        EXPECT_EQ(serial.files, ahead.files);
        for (const auto& [name, bytes] : ahead.files) {
            EXPECT_EQ(name.find(".orvane-"), std::string::npos) << name;
        }
    }
}

// The case table must see the outcomes it names, or equal outcomes prove nothing.
TEST(FtpFetchAheadRunTest, TheCasesEndWhereTheyShould) {
    const std::vector<Case> cases = Cases();
    int sessions = 0;
    const RunOutcome all = RunCase(cases[0], 8, &sessions);
    EXPECT_EQ(all.entries.size(), Game().size());
    EXPECT_TRUE(all.boxes.empty());
    EXPECT_EQ(all.files.at("data/big.bin"), Summary(orvane::test::GameLikeBytes(300 * 1024, 9)));
    EXPECT_EQ(all.files.at("sub/p2.txt"), Summary(orvane::test::GameLikeBytes(5000, 4)));
    // The package is unpacked into its members, such as sub/p2.txt above, and does not stay under
    // its own local name.
    EXPECT_EQ(all.files.count("pack.dat"), 0u);
    EXPECT_EQ(all.files.count("a.gz"), 0u);  // no download lies under its remote name
    EXPECT_GT(sessions, 2);                  // the check's session and more than one other
    // At most eight fetching sessions besides the check's one: 8 + 1 = 9.
    EXPECT_LE(sessions, 9);
    EXPECT_NE(std::find(all.statuses.begin(), all.statuses.end(), "Data Transfer Complete"),
              all.statuses.end());

    const RunOutcome mismatch = RunCase(cases[1], 8);
    // The entry that was not applied is still reported, and so are all those after it.
    EXPECT_EQ(mismatch.entries.size(), Game().size());
    EXPECT_NE(mismatch.entries[2].find("pack.dat not applied"), std::string::npos)
        << mismatch.entries[2];

    const RunOutcome damaged = RunCase(cases[2], 8);
    // Entries keep the local name as the list spells it, with a backslash, unlike the keys of
    // `files`.
    EXPECT_NE(damaged.entries[3].find("data\\big.bin not applied"), std::string::npos)
        << damaged.entries[3];

    const RunOutcome refused = RunCase(cases[3], 8);
    // Reported before the refusal are a.bin, readme.txt, pack.dat, big.bin, m0 and m1. Later files
    // may already have been fetched by other sessions, but they must not be reported.
    EXPECT_EQ(refused.entries.size(), 6u);  // the run ends at the seventh entry
    ASSERT_FALSE(refused.boxes.empty());
    EXPECT_NE(refused.boxes.back().find("550 Failed to open file."), std::string::npos)
        << refused.boxes.back();
    EXPECT_NE(std::find(refused.statuses.begin(), refused.statuses.end(), "Download failure"),
              refused.statuses.end());
}

// A data connection cut once fails the one session's run; fetched ahead it is fetched again
// (from where it stopped when its partial file is kept) and the run completes.
TEST(FtpFetchAheadRunTest, ACutDataConnectionIsFetchedAgainAhead) {
    const Case cut{"a cut data connection", {}, [](FileFtpServer& server) {
                       server.CutFile("big.gz", 50000);
                   }};
    // Shows that the cut really happens; without the 426 here, a clean run ahead would prove
    // nothing.
    const RunOutcome serial = RunCase(cut, 1);
    ASSERT_FALSE(serial.boxes.empty());
    EXPECT_NE(serial.boxes.back().find("426"), std::string::npos) << serial.boxes.back();
    // RunCase starts a new server and applies the hook again, so this run meets the cut as well.
    const RunOutcome ahead = RunCase(cut, 8);
    EXPECT_TRUE(ahead.boxes.empty()) << (ahead.boxes.empty() ? "" : ahead.boxes.back());
    ASSERT_EQ(ahead.entries.size(), Game().size()) << ahead.entries.back();
    // Comparing size and hash of the whole file catches a continued download joined at the wrong
    // place.
    EXPECT_EQ(ahead.files.at("data/big.bin"), Summary(orvane::test::GameLikeBytes(300 * 1024, 9)));
}

}  // namespace
}  // namespace orvane::app
