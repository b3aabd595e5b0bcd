// The update run of a file rebuilt from chunks over HTTP, one get at a time and with several
// at once: the file is rebuilt without being fetched whole, and the overall progress counts
// the chunks to fetch and what was reused from the start.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/app/form1_fixture.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/gzip_writer.h"
#include "update/chunk_folder.h"
#include "update/digest.h"

namespace orvane::app {
namespace {

using orvane::test::FakeHttpServer;
using test::FormFixture;

FakeHttpServer::Script Ok(const std::string& body) {
    return FakeHttpServer::Reply("HTTP/1.0 200 OK",
                                 {"Content-Length: " + std::to_string(body.size())}, body);
}

// The MiB after "of " in an overall progress text ("0 of 1 files, 0.0 of 0.3 MiB ...").
double TotalMiB(const std::string& tip) {
    const std::size_t at = tip.find(" of ", tip.find("files, "));
    return at == std::string::npos ? -1 : std::atof(tip.c_str() + at + 4);
}

// A game directory with data\big.dat at `v1` and version 1, and a live server that serves
// its next version `v2` whole and in chunks; the form created and checked against it.
void ServeChunked(FormFixture& f, FakeHttpServer& live, const std::string& v1,
                  const std::string& v2, int parallel) {
    namespace fs = std::filesystem;
    f.dir.Write("data/big.dat", v1);
    f.dir.Write("update2.dat", "AVWSEN\r\ndata\\big.dat 1\r\n");
    update::ChunkFolderWriter writer(fs::path(f.dir.Path()) / "pub");
    writer.Write(v2);
    const update::CutFile cut = writer.End();
    const std::string whole = orvane::test::ZlibGzip(v2);
    live.PushFor("/update3.dat",
                 Ok("HEADER\r\nE big.gz data\\big.dat 2 " + std::to_string(whole.size()) +
                    " sha256=" + update::ToHex(update::Sha256Of(whole)) +
                    " installed-sha256=" + update::ToHex(cut.installedDigest) +
                    " chunks=" + update::ToHex(cut.indexDigest) + "\r\n"));
    live.PushFor("/big.gz", Ok(whole));
    for (const auto& file : fs::directory_iterator(fs::path(f.dir.Path()) / "pub")) {
        std::ifstream in(file.path(), std::ios::binary);
        live.PushFor("/orvane-chunks/" + file.path().filename().string(),
                     Ok(std::string((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>())));
    }
    fs::remove_all(fs::path(f.dir.Path()) / "pub");
    f.dir.Write("isp0.dat",
                "Live 127.0.0.1:" + std::to_string(live.Port()) + " 8080 3000 u\r\nend\r\n");
    f.dialogs.serverAnswers = {{0, true}};
    f.dir.Write("FtpConfig.ini", "[HTTP]\r\nPARALLEL=" + std::to_string(parallel) + "\r\n");
    f.CreateAndCheck();
}

TEST(Form1Delta, ChunksFetchedAndCountedFromTheStart) {
    namespace fs = std::filesystem;
    for (const int parallel : {1, 8}) {
        SCOPED_TRACE("PARALLEL=" + std::to_string(parallel));
        const std::string v1 = orvane::test::GameLikeBytes(4 << 20, 11);
        std::string v2 = v1;
        v2.insert(1 << 20, orvane::test::GameLikeBytes(100 << 10, 12));
        FormFixture f;
        FakeHttpServer live;
        ServeChunked(f, live, v1, v2, parallel);
        f.form->Image2MouseUp();
        f.RunLoop();

        EXPECT_EQ(f.dir.Read("data/big.dat"), v2);
        EXPECT_EQ(f.dir.Read("update2.dat"), "AVWSEN\r\ndata\\big.dat 2\r\n");
        const std::vector<std::string> requests = live.Requests();
        // Request lines ("GET /big.gz HTTP/1.0"): the whole file was never asked for, the
        // chunks were.
        const auto asked = [&](std::string_view part) {
            return std::count_if(requests.begin(), requests.end(), [&](const std::string& r) {
                return r.find(part) != std::string::npos;
            });
        };
        EXPECT_EQ(asked(" /big.gz "), 0);
        EXPECT_GT(asked(" /orvane-chunks/"), 1);
        // The first overall progress already has the chunks' total, not the 4 MiB file, and
        // says how much of it is already here.
        ASSERT_FALSE(f.view.toolTips.empty());
        const std::string& first = f.view.toolTips.front();
        EXPECT_GT(TotalMiB(first), 0.0) << first;
        EXPECT_LT(TotalMiB(first), 1.0) << first;
        EXPECT_NE(first.find(" MiB already here)"), std::string::npos) << first;
        for (const std::string& tip : f.view.toolTips) {
            EXPECT_EQ(TotalMiB(tip), TotalMiB(first)) << tip;
        }
    }
}

// A close while the installed file is cut (the window pumps between its slices) ends the
// run there: no chunk and no whole file is fetched, and the installed file, its folder and
// update2.dat are as they were.
TEST(Form1Delta, ACloseWhileTheInstalledFileIsCutEndsTheRun) {
    namespace fs = std::filesystem;
    std::string v1(32 << 20, '\0');
    for (std::size_t at = 0; at < v1.size(); at += 65536) {
        v1[at] = static_cast<char>(at / 65536 % 251 + 1);  // every chunk its own
    }
    std::string v2 = v1;
    v2.insert(20 << 20, "an edit far into the file");
    FormFixture f;
    FakeHttpServer live;
    ServeChunked(f, live, v1, v2, 1);
    const auto indexAsked = [&] {
        const std::vector<std::string> requests = live.Requests();
        return std::any_of(requests.begin(), requests.end(), [](const std::string& r) {
            return r.find(".idx ") != std::string::npos;
        });
    };
    // Past the few pumps that end the index's get, the cut's own: without them the next
    // pumps would be the first chunk's get, which the server would have seen.
    int pumpsAfterIndex = 0;
    bool closed = false;
    test::ScopedPump pump([&] {
        if (!closed && indexAsked() && ++pumpsAfterIndex == 8) {
            closed = true;
            f.form->FormClose();
        }
    });
    f.form->Image2MouseUp();
    f.RunLoop();

    EXPECT_TRUE(closed);
    const std::vector<std::string> requests = live.Requests();
    // The list and the index, nothing after them (request lines: "GET /path HTTP/1.0").
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[1].find(".idx "), std::string::npos) << requests[1];
    EXPECT_TRUE(f.dir.Read("data/big.dat") == v1);
    EXPECT_EQ(f.dir.Read("update2.dat"), "AVWSEN\r\ndata\\big.dat 1\r\n");
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(fs::path(f.dir.Path()) / "data")) {
        names.push_back(item.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"big.dat"});
}

}  // namespace
}  // namespace orvane::app
