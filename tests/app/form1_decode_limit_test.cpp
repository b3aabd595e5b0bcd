// [LIMITS] MAXFILEMB bounds what a gzip file or package fetched over HTTP may decode to, in
// the run that gets one file at a time into HttpBuffer ([HTTP] PARALLEL 1) as in the run that
// fetches ahead: a file decoding past it ends the run with the same text, naming the file,
// one decoding to it exactly is installed.

#include <gtest/gtest.h>

#include "tests/app/form1_fixture.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/gzip_writer.h"
#include "update/gzip_buffer.h"
#include "update/package.h"
#include "update/package_writer.h"

namespace orvane::app {
namespace {

using orvane::test::FakeHttpServer;
using test::FormFixture;

constexpr std::uint64_t kLimit = std::uint64_t{1} << 20;  // MAXFILEMB=1

FakeHttpServer::Script Ok(const std::string& body) {
    return FakeHttpServer::Reply("HTTP/1.0 200 OK",
                                 {"Content-Length: " + std::to_string(body.size())}, body);
}

// What one run over HTTP left behind.
struct Outcome {
    std::vector<std::string> errors;
    std::string update2;
    bool installed = false;  // the file (or the package's member) is in the game folder
};

// Publishes one entry of `type` ("E" or "C") whose served gzip decodes to `decodedSize`
// bytes, and runs the update with MAXFILEMB=1 and [HTTP] PARALLEL `parallel`.
Outcome RunUpdate(char type, std::uint64_t decodedSize, int parallel) {
    const std::string member = orvane::test::GameLikeBytes(
        type == 'C' ? decodedSize - update::kPackageDirectorySize : decodedSize, 11);
    const std::string decoded =
        type == 'C' ? update::BuildPackage({{"inside.dat", member}}) : member;
    EXPECT_EQ(decoded.size(), decodedSize);
    const std::string served = orvane::test::ZlibGzip(decoded);
    const std::string local = type == 'C' ? "pack.dat" : "big.dat";

    FakeHttpServer live;
    live.PushFor("/update3.dat", Ok("HEADER\r\n" + std::string(1, type) + " file.gz " + local +
                                    " 4 " + std::to_string(served.size()) + "\r\n"));
    live.PushFor("/file.gz", Ok(served));
    FormFixture f;
    f.dir.Write("isp0.dat",
                "Live 127.0.0.1:" + std::to_string(live.Port()) + " 8080 3000 u\r\nend\r\n");
    f.dialogs.serverAnswers = {{0, true}};
    f.dir.Write("FtpConfig.ini", "[LIMITS]\r\nMAXFILEMB=1\r\n[HTTP]\r\nPARALLEL=" +
                                     std::to_string(parallel) + "\r\n");
    f.CreateAndCheck();
    f.form->Image2MouseUp();
    f.RunLoop();

    Outcome out;
    out.errors = f.prompt.Texts("error");
    out.update2 = f.dir.Read("update2.dat");
    const std::string installed = type == 'C' ? "inside.dat" : "big.dat";
    out.installed = f.dir.Exists(installed) && f.dir.Read(installed) == member;
    return out;
}

TEST(DecodeLimitRunTest, OneByteOverTheLimitEndsTheRunAndTheLimitItselfInstalls) {
    for (const char type : {'E', 'C'}) {
        for (const int parallel : {1, 8}) {
            SCOPED_TRACE(std::string(1, type) + ", PARALLEL " + std::to_string(parallel));
            const Outcome over = RunUpdate(type, kLimit + 1, parallel);
            const std::string local = type == 'C' ? "pack.dat" : "big.dat";
            EXPECT_EQ(over.errors,
                      std::vector<std::string>{
                          "The file " + local +
                          " is larger than 1 MiB when decoded, the limit that [LIMITS] MAXFILEMB "
                          "in FtpConfig.ini sets; raise it there to install the file"});
            EXPECT_FALSE(over.installed);
            EXPECT_EQ(over.update2, "AVWSEN\r\n");

            const Outcome at = RunUpdate(type, kLimit, parallel);
            EXPECT_EQ(at.errors, std::vector<std::string>{});
            EXPECT_TRUE(at.installed);
            EXPECT_EQ(at.update2, "AVWSEN\r\n\r\n" + local + " 4\r\n");
        }
    }
}

}  // namespace
}  // namespace orvane::app
