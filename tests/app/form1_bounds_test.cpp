// What a server sends never runs past what the update list allows: a file's body is stopped
// at its size, on the single gets as on the fetches ahead; a trickling file ends the run with
// its cause once [LIMITS] MINRATE over RATETIME is not met, and a slow but steady one
// installs; an update3.sig past 4 KiB is refused unread and the next server is tried.

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <utility>

#include "tests/app/form1_fixture.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/gzip_writer.h"
#include "tests/support/test_keys.h"
#include "ui/text/messages.h"
#include "update/digest.h"
#include "update/gzip_buffer.h"
#include "update/signature.h"
#include "update/signed_list.h"

namespace orvane::app {
namespace {

using orvane::test::FakeHttpServer;
using test::FormFixture;

std::string Isp(const std::vector<const FakeHttpServer*>& servers) {
    std::string text;
    int n = 0;
    for (const FakeHttpServer* server : servers) {
        text += "S" + std::to_string(++n) + " 127.0.0.1:" + std::to_string(server->Port()) +
                " 8080 3000 u\r\n";
    }
    return text + "end\r\n";
}

// The check against `servers` in order (the first chosen) with `settings` as FtpConfig.ini,
// then the update.
void CheckAndUpdate(FormFixture& f, const std::vector<const FakeHttpServer*>& servers,
                    const std::string& settings, char lang = 'n') {
    f.dir.Write("isp0.dat", Isp(servers));
    f.dialogs.serverAnswers = {{0, true}};
    f.dir.Write("FtpConfig.ini", settings);
    f.CreateAndCheck(lang);
    f.form->Image2MouseUp();
    f.RunLoop();
}

// One run over HTTP of a list with the one plain file `data.bin` of `size` bytes, whose
// gets play `script` (each attempt the same), with `settings` in FtpConfig.ini.
struct RunResult {
    std::vector<EntryProgress> entries;
    std::string update2;
    bool installed = false;
};
RunResult RunOne(std::uint64_t size, const FakeHttpServer::Script& script,
                 const std::string& settings, const std::string& expected = {}) {
    FakeHttpServer live;
    live.PushFor("/update3.dat", FakeHttpServer::Ok("HEADER\r\nO data.bin data.bin 4 " +
                                                    std::to_string(size) + "\r\n"));
    for (int attempt = 0; attempt < 3; ++attempt) {
        live.PushFor("/data.bin", script);
    }
    FormFixture f;
    CheckAndUpdate(f, {&live}, settings);
    RunResult run;
    run.entries = f.view.entries;
    run.update2 = f.dir.Read("update2.dat");
    run.installed = f.dir.Exists("data.bin") && f.dir.Read("data.bin") == expected;
    return run;
}

TEST(BoundsRunTest, ABodyPastTheEntrysSizeIsStoppedThereOnBothHttpPaths) {
    const std::string file(6000, 'f');
    const FakeHttpServer::Script floods[] = {
        {FakeHttpServer::Send("HTTP/1.0 200 OK\r\n\r\n"), FakeHttpServer::SendForever(file)},
        {FakeHttpServer::Send("HTTP/1.0 200 OK\r\nContent-Length: 536870912\r\n\r\n"),
         FakeHttpServer::SendForever(file)},
        FakeHttpServer::Ok(file + "!"),
    };
    for (const int parallel : {1, 8}) {
        for (const auto& flood : floods) {
            SCOPED_TRACE("PARALLEL " + std::to_string(parallel));
            const RunResult run = RunOne(file.size(), flood,
                                         "[HTTP]\r\nPARALLEL=" + std::to_string(parallel) + "\r\n");
            ASSERT_EQ(run.entries.size(), 1u);
            EXPECT_FALSE(run.entries[0].applied);
            EXPECT_EQ(run.entries[0].reason,
                      "data.bin: the server sent more than the 6000 bytes the update list gives "
                      "for data.bin; the transfer was stopped there. Tell the server's operator");
            EXPECT_EQ(run.update2, "AVWSEN\r\n\r\n");
            EXPECT_FALSE(run.installed);
        }
    }
}

TEST(BoundsRunTest, ATricklingFileEndsTheRunWithItsCauseAndASlowSteadyOneInstalls) {
    const std::string settings = "[LIMITS]\r\nMINRATE=1000\r\nRATETIME=1\r\n[HTTP]\r\nPARALLEL=";
    const std::string trickled(200, 't');
    const FakeHttpServer::Script trickle = {
        FakeHttpServer::Send("HTTP/1.0 200 OK\r\nContent-Length: 200\r\n\r\n"),
        FakeHttpServer::SendSlowly(trickled, 20)};  // 50 bytes a second
    std::string steadyBody;
    FakeHttpServer::Script steady = {
        FakeHttpServer::Send("HTTP/1.0 200 OK\r\nContent-Length: 8000\r\n\r\n")};
    for (int i = 0; i < 8; ++i) {  // 4000 bytes a second for two seconds
        const std::string block(1000, static_cast<char>('a' + i));
        steadyBody += block;
        steady.push_back(FakeHttpServer::Pause(250));
        steady.push_back(FakeHttpServer::Send(block));
    }
    for (const int parallel : {1, 8}) {
        SCOPED_TRACE("PARALLEL " + std::to_string(parallel));
        const std::string ini = settings + std::to_string(parallel) + "\r\n";
        const RunResult slow = RunOne(trickled.size(), trickle, ini);
        ASSERT_EQ(slow.entries.size(), 1u);
        EXPECT_FALSE(slow.entries[0].applied);
        EXPECT_EQ(slow.entries[0].reason,
                  "data.bin: the server did not deliver data.bin: The server sent the data slower "
                  "than the least rate the patcher waits for. Try again later; on a network "
                  "connection this slow, lower MINRATE in the [LIMITS] section of FtpConfig.ini "
                  "(0 waits for any rate).");
        EXPECT_EQ(slow.update2, "AVWSEN\r\n\r\n");

        const RunResult good = RunOne(steadyBody.size(), steady, ini, steadyBody);
        ASSERT_EQ(good.entries.size(), 1u);
        EXPECT_TRUE(good.entries[0].applied) << good.entries[0].reason;
        EXPECT_TRUE(good.installed);
        EXPECT_EQ(good.update2, "AVWSEN\r\n\r\ndata.bin 4\r\n");
    }
}

// A signature file streamed without end (or announced at 256 MiB) is refused unread, as a
// file that holds no signature, and the next server's list is used.
TEST(BoundsRunTest, AnEndlessSignatureIsRefusedUnreadAndTheNextServerIsUsed) {
    const update::Ed25519SecretKey key = orvane::test::FixedEd25519Key(0);
    const std::string file = "signed bytes\r\n";
    const std::string list =
        update::FormatSignedListHeader({1, static_cast<std::int64_t>(std::time(nullptr)) + 86400}) +
        " AVWSEN\r\nO data.bin data.bin 4 " + std::to_string(file.size()) +
        " sha256=" + update::ToHex(update::Sha256Of(file)) + "\r\n";
    const std::string signature = update::FormatSignatureFile(update::SignList(key, list));
    const FakeHttpServer::Script endless[] = {
        {FakeHttpServer::Send("HTTP/1.0 200 OK\r\n\r\n"),
         FakeHttpServer::SendForever(std::string(65536, 's'))},
        {FakeHttpServer::Send("HTTP/1.0 200 OK\r\nContent-Length: 268435456\r\n\r\n"),
         FakeHttpServer::SendForever(std::string(65536, 's'))},
    };
    for (const auto& script : endless) {
        FakeHttpServer hostile;
        FakeHttpServer good;
        hostile.PushFor("/update3.dat", FakeHttpServer::Ok(list));
        for (int attempt = 0; attempt < 3; ++attempt) {
            hostile.PushFor("/update3.sig", script);
        }
        good.PushFor("/update3.dat", FakeHttpServer::Ok(list));
        good.PushFor("/update3.sig", FakeHttpServer::Ok(signature));
        good.PushFor("/data.bin", FakeHttpServer::Ok(file));
        FormFixture f;
        CheckAndUpdate(
            f, {&hostile, &good},
            "[TRUST]\r\nKEY=" + update::ToHex(key.publicKey.data(), key.publicKey.size()) +
                "\r\n[HTTP]\r\nPARALLEL=1\r\n");
        EXPECT_EQ(f.dir.Read("data.bin"), file);
        EXPECT_EQ(f.dir.Read("update2.dat"), "AVWSEN\r\n\r\ndata.bin 4\r\n");
        // The hostile server was asked for its signature, and so for nothing else.
        const std::vector<std::string> asked = hostile.Requests();
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.back().substr(0, 21), "GET /update3.sig HTTP");
    }
}

}  // namespace
}  // namespace orvane::app

namespace orvane::app {
namespace {

// Every HTTP entry streams to disk, one at a time as fetched ahead, so [LIMITS] MAXFILEMB no
// longer refuses a plain file larger than it, nor a gzip file whose line records an installed
// size past it. A gzip file whose line records none is still stopped at MAXFILEMB decoded,
// with the limit and its setting named in the player's language.
TEST(BoundsRunTest, MaxFileMBBoundsOnlyADecodingOfUnknownSize) {
    const std::string plain = orvane::test::GameLikeBytes((1 << 20) + 4096, 21);
    const std::string decoded = orvane::test::GameLikeBytes((1 << 20) + 1, 22);
    const std::string gz = orvane::test::ZlibGzip(decoded);
    auto digests = [](const std::string& served, const std::string& installed) {
        return " sha256=" + update::ToHex(update::Sha256Of(served)) +
               " installed-sha256=" + update::ToHex(update::Sha256Of(installed)) +
               " installed-size=" + std::to_string(installed.size());
    };
    struct Case {
        const char* name;
        std::string line;
        std::string remote;
        std::string served;
        std::string local;
        std::string installed;
        bool refused;
    };
    const Case cases[] = {
        {"a plain file past MAXFILEMB",
         "O big.bin big.bin 4 " + std::to_string(plain.size()) + digests(plain, plain), "/big.bin",
         plain, "big.bin", plain, false},
        {"a gzip file recorded to decode past MAXFILEMB",
         "E big.gz big.dat 4 " + std::to_string(gz.size()) + digests(gz, decoded), "/big.gz", gz,
         "big.dat", decoded, false},
        {"a gzip file of unknown size decoding past MAXFILEMB",
         "E big.gz big.dat 4 " + std::to_string(gz.size()), "/big.gz", gz, "big.dat", decoded,
         true},
    };
    for (const Case& c : cases) {
        for (const int parallel : {1, 8}) {
            for (const char lang : {'n', 't'}) {
                SCOPED_TRACE(std::string(c.name) + ", PARALLEL " + std::to_string(parallel) + " " +
                             lang);
                FakeHttpServer live;
                live.PushFor("/update3.dat", FakeHttpServer::Ok("HEADER\r\n" + c.line + "\r\n"));
                for (int attempt = 0; attempt < 3; ++attempt) {
                    live.PushFor(c.remote, FakeHttpServer::Ok(c.served));
                }
                FormFixture f;
                CheckAndUpdate(f, {&live},
                               "[LIMITS]\r\nMAXFILEMB=1\r\n[HTTP]\r\nPARALLEL=" +
                                   std::to_string(parallel) + "\r\n",
                               lang);
                const bool installed = f.dir.Exists(c.local) && f.dir.Read(c.local) == c.installed;
                if (!c.refused) {
                    EXPECT_TRUE(installed);
                    ASSERT_EQ(f.view.entries.size(), 1u);
                    EXPECT_TRUE(f.view.entries[0].applied) << f.view.entries[0].reason;
                    EXPECT_TRUE(f.prompt.Texts("error").empty());
                    continue;
                }
                EXPECT_FALSE(installed);
                EXPECT_FALSE(f.dir.Exists(c.local));
                if (lang == 'n') {
                    EXPECT_EQ(f.prompt.Texts("error"),
                              std::vector<std::string>{update::GunzipLimitText(1 << 20, c.local)});
                } else {
                    EXPECT_EQ(f.prompt.Texts("error"),
                              std::vector<std::string>{
                                  text::FormatText(text::MessageId::ReasonPastMaxFile, lang,
                                                   {c.local, "1"})
                                      .bytes});
                }
            }
        }
    }
}

}  // namespace
}  // namespace orvane::app

namespace orvane::app {
namespace {

// An update list past [LIMITS] LISTMB, streamed without end or announced larger, is not read
// past the bound; the status line says why, and the next server's list is used.
// A gzip file that decodes past the installed size its line records ends the run on both HTTP
// paths (held in memory, and fetched ahead to disk) with a box in the player's language that
// names the file and the size; nothing of it is installed or recorded.
TEST(BoundsRunTest, DataPastItsInstalledSizeEndsTheRunInThePlayersLanguage) {
    const std::string decoded(4096, 'd');
    const std::string gz = orvane::test::ZlibGzip(decoded);
    const std::string line = "E big.gz big.dat 4 " + std::to_string(gz.size()) +
                             " sha256=" + update::ToHex(update::Sha256Of(gz)) +
                             " installed-size=100";
    for (const int parallel : {1, 8}) {
        for (const char lang : {'n', 't'}) {
            SCOPED_TRACE("PARALLEL " + std::to_string(parallel) + " " + lang);
            FakeHttpServer live;
            live.PushFor("/update3.dat", FakeHttpServer::Ok("HEADER\r\n" + line + "\r\n"));
            for (int attempt = 0; attempt < 3; ++attempt) {
                live.PushFor("/big.gz", FakeHttpServer::Ok(gz));
            }
            FormFixture f;
            CheckAndUpdate(f, {&live}, "[HTTP]\r\nPARALLEL=" + std::to_string(parallel) + "\r\n",
                           lang);
            const std::string expected =
                lang == 'n' ? "The file big.dat decodes to more than the 100 bytes the update "
                              "list gives for it (installed-size=): the download is not the "
                              "published file. Tell the server's operator"
                            : text::FormatText(text::MessageId::ReasonPastInstalledSize, lang,
                                               {"big.dat", "100"})
                                  .bytes;
            EXPECT_EQ(f.prompt.Texts("error"), std::vector<std::string>{expected});
            EXPECT_FALSE(f.dir.Exists("big.dat"));
            ASSERT_TRUE(f.form->Lists);
            EXPECT_EQ(f.form->Lists->LocalList.size(), 2u);  // the header and its empty line
        }
    }
}

TEST(BoundsRunTest, AListPastListMBIsNotReadAndTheNextServerIsUsed) {
    const std::string file = "small\r\n";
    const FakeHttpServer::Script endless[] = {
        {FakeHttpServer::Send("HTTP/1.0 200 OK\r\n\r\nHEADER\r\n"),
         FakeHttpServer::SendForever(std::string(65536, '#'))},
        {FakeHttpServer::Send("HTTP/1.0 200 OK\r\nContent-Length: 1073741824\r\n\r\n"),
         FakeHttpServer::SendForever(std::string(65536, '#'))},
    };
    for (const auto& script : endless) {
        FakeHttpServer hostile;
        FakeHttpServer good;
        for (int attempt = 0; attempt < 3; ++attempt) {
            hostile.PushFor("/update3.dat", script);
        }
        good.PushFor("/update3.dat", FakeHttpServer::Ok("HEADER\r\nO data.bin data.bin 4 " +
                                                        std::to_string(file.size()) + "\r\n"));
        good.PushFor("/data.bin", FakeHttpServer::Ok(file));
        FormFixture f;
        CheckAndUpdate(f, {&hostile, &good}, "[LIMITS]\r\nLISTMB=1\r\n[HTTP]\r\nPARALLEL=1\r\n");
        EXPECT_EQ(f.dir.Read("data.bin"), file);
        const std::vector<std::string>& statuses = f.view.statusHistory;
        const std::string hostile127 = "127.0.0.1:" + std::to_string(hostile.Port());
        EXPECT_NE(
            std::find(statuses.begin(), statuses.end(),
                      hostile127 +
                          ": update3.dat is larger than the 1 MiB a check takes, the "
                          "limit that [LIMITS] LISTMB in FtpConfig.ini sets; raise it there if "
                          "the list is genuine, otherwise tell the server's operator."),
            statuses.end())
            << testing::PrintToString(statuses);
    }
}

// With no other server, the closing box names the bound and its setting in the player's
// language, as it does every other cause.
TEST(BoundsRunTest, AListPastListMBIsNamedInThePlayersLanguage) {
    for (const char lang : {'n', 't', 's'}) {
        SCOPED_TRACE(lang);
        FakeHttpServer hostile;
        for (int attempt = 0; attempt < 3; ++attempt) {
            hostile.PushFor(
                "/update3.dat",
                {FakeHttpServer::Send("HTTP/1.0 200 OK\r\nContent-Length: 1073741824\r\n\r\n"),
                 FakeHttpServer::SendForever(std::string(65536, '#'))});
        }
        FormFixture f;
        CheckAndUpdate(f, {&hostile}, "[LIMITS]\r\nLISTMB=1\r\n", lang);
        const std::vector<std::string> boxes = f.prompt.Texts("message");
        ASSERT_EQ(boxes.size(), 1u);
        const std::string cause =
            text::FormatText(text::MessageId::CauseListTooLarge, lang, {"1"}).bytes;
        EXPECT_NE(boxes[0].find("127.0.0.1:" + std::to_string(hostile.Port()) + ": " + cause),
                  std::string::npos)
            << boxes[0];
        EXPECT_EQ(boxes[0].find("a check takes") == std::string::npos, lang != 'n') << boxes[0];
        EXPECT_FALSE(f.dir.Exists("update3.dat"));
    }
}

}  // namespace
}  // namespace orvane::app
