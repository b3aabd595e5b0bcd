// A transfer's failure in the player's language: every error code of the network code has its
// cause and its advice in the catalogue, in both stored forms, and the boxes and the list of
// servers tried say them in Chinese in a Chinese face; the English stays for the logs.

#include <gtest/gtest.h>

#include <algorithm>
#include <asio/error.hpp>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/connection_causes.h"
#include "app/entry_reasons.h"
#include "net/ftp_client.h"
#include "net/http_error.h"
#include "net/http_handlers.h"
#include "net/net_error.h"
#include "platform/codepage.h"
#include "tests/app/form1_fixture.h"
#include "tests/support/fake_ftp_server.h"
#include "tests/support/fake_http_server.h"
#include "ui/text/big5.h"
#include "ui/text/messages.h"
#include "update/entry_reason.h"

namespace orvane::app {
namespace {

using orvane::test::FakeFtpServer;
using orvane::test::FakeHttpServer;
using test::FormFixture;
using text::MessageId;

constexpr std::string_view kServer = "ftp.example:21";
const std::vector<std::string> kAddresses = {"192.0.2.7", "192.0.2.1"};

// Every code of a category, from 1 until the category no longer knows the value.
std::vector<std::error_code> CodesOf(const std::error_category& category) {
    const std::string unknown = category.message(0);
    std::vector<std::error_code> codes;
    for (int value = 1; category.message(value) != unknown; ++value) {
        codes.emplace_back(value, category);
    }
    return codes;
}

std::vector<std::error_code> OwnCodes() {
    std::vector<std::error_code> codes = CodesOf(net::NetErrorCategory());
    const std::vector<std::error_code> http = CodesOf(net::HttpErrorCategory());
    codes.insert(codes.end(), http.begin(), http.end());
    return codes;
}

// Chinese in the encoding of `lang`: double-byte characters that the players' code page reads
// whole, none of them blanked when the simplified form was made.
void ExpectChinese(const text::LocalText& t, char lang) {
    EXPECT_EQ(t.encoding, lang);
    EXPECT_NE(std::find_if(t.bytes.begin(), t.bytes.end(),
                           [](char c) { return static_cast<unsigned char>(c) >= 0x80; }),
              t.bytes.end())
        << t.bytes;
    if (lang == 't') {
        EXPECT_EQ(text::Big5ToGB(t.bytes).find("  "), std::string::npos);
        EXPECT_TRUE(platform::AnsiToUtf8(t.bytes, platform::kCodePageBig5).has_value());
    } else {
        EXPECT_TRUE(platform::AnsiToUtf8(t.bytes, platform::kCodePageGbk).has_value());
    }
}

bool Has(const std::string& bytes, std::string_view part) {
    return bytes.find(part) != std::string::npos;
}

TEST(ConnectionCausesTest, EveryCodeHasItsCauseAndAdviceInBothForms) {
    const std::vector<std::error_code> codes = OwnCodes();
    // The walk reaches the last code of each category.
    ASSERT_NE(std::find(codes.begin(), codes.end(), net::NetError::DataFromOtherAddress),
              codes.end());
    ASSERT_NE(std::find(codes.begin(), codes.end(), net::HttpError::BodyCut), codes.end());
    for (const std::error_code& code : codes) {
        SCOPED_TRACE(code.category().name() + std::string(" ") + code.message());
        const std::optional<MessageId> id = CauseMessage(code);
        ASSERT_TRUE(id.has_value());
        // A cause names what the error carries, and nothing it does not.
        ASSERT_LE(text::ArgumentCount(*id), kAddresses.size());
        const text::LocalText english = ConnectionCause(code, kAddresses, 'n');
        EXPECT_EQ(english.encoding, 'n');
        EXPECT_FALSE(english.bytes.empty());
        EXPECT_FALSE(Has(english.bytes, "%"));
        for (const char lang : {'t', 's'}) {
            const text::LocalText chinese = ConnectionCause(code, kAddresses, lang);
            ExpectChinese(chinese, lang);
            EXPECT_FALSE(Has(chinese.bytes, "%"));
            for (std::size_t i = 0; i < kAddresses.size(); ++i) {
                EXPECT_EQ(Has(english.bytes, kAddresses[i]), i < text::ArgumentCount(*id));
                EXPECT_EQ(Has(chinese.bytes, kAddresses[i]), i < text::ArgumentCount(*id));
            }
        }

        // The player's English advice is the log's, word for word; the Chinese one a sentence.
        const net::Advice advice = net::AdviceFor(code);
        const MessageId adviceId = AdviceMessage(advice);
        EXPECT_EQ(text::FormatText(adviceId, 'n').bytes, net::AdviceText(advice));
        EXPECT_EQ(text::ArgumentCount(adviceId), 0u);
        const text::LocalText chineseAdvice = text::FormatText(adviceId, 't');
        ExpectChinese(chineseAdvice, 't');
        EXPECT_EQ(chineseAdvice.bytes.substr(chineseAdvice.bytes.size() - 2), "\xA1\x43");  // 。
    }
}

TEST(ConnectionCausesTest, TheBoxOfAFailureSaysTheServerCauseAndAdviceInThePlayersLanguage) {
    for (const std::error_code& code : OwnCodes()) {
        SCOPED_TRACE(code.message());
        const std::string english = net::ServerErrorText(code, kServer);
        const net::ServerError error(code, std::string(kServer), english, kAddresses);
        const text::LocalText advice = text::FormatText(AdviceMessage(net::AdviceFor(code)), 't');
        const text::LocalText general = text::FormatText(MessageId::ServerFailed, 't', {"", ""});
        for (const char lang : {'t', 's'}) {
            const text::LocalText box = ServerFailureText(error, lang);
            ExpectChinese(box, lang);
            EXPECT_EQ(box.bytes.rfind(std::string(kServer), 0), 0u);
            EXPECT_TRUE(Has(box.bytes, ConnectionCause(code, kAddresses, lang).bytes));
            // What to do: the cause's own advice, or the general one of a network failure.
            const std::string converted = lang == 't' ? advice.bytes : text::Big5ToGB(advice.bytes);
            const std::string generalTail =
                (lang == 't' ? general.bytes : text::Big5ToGB(general.bytes)).substr(4);
            EXPECT_TRUE(Has(box.bytes, converted) || Has(box.bytes, generalTail)) << box.bytes;
            // The log's English never reaches a Chinese face.
            EXPECT_FALSE(Has(box.bytes, english.substr(kServer.size() + 2, 12)));
        }
        const text::LocalText box = ServerFailureText(error, 'n');
        EXPECT_EQ(box.encoding, 'n');
        EXPECT_EQ(box.bytes.rfind(std::string(kServer) + ": ", 0), 0u);
        EXPECT_TRUE(Has(box.bytes, ConnectionCause(code, kAddresses, 'n').bytes));
    }
}

TEST(ConnectionCausesTest, ASystemErrorWithoutATextOfOursKeepsTheSystemsWords) {
    struct Case {
        const char* what;
        std::error_code error;
        std::optional<MessageId> cause;
    };
    const Case cases[] = {
        {"refused", asio::error::connection_refused, MessageId::CauseRefused},
        {"reset", asio::error::connection_reset, MessageId::CauseClosed},
        {"end of file", asio::error::eof, MessageId::CauseClosed},
        {"a write after the peer dropped", asio::error::broken_pipe, MessageId::CauseClosed},
        {"unreachable", asio::error::network_unreachable, MessageId::CauseUnreachable},
        {"timed out", asio::error::timed_out, MessageId::CauseTimedOut},
        {"host unknown", asio::error::host_not_found, MessageId::CauseHostUnknown},
        {"access denied", asio::error::access_denied, std::nullopt},
        {"a value no code of ours has", std::error_code(999, net::NetErrorCategory()),
         std::nullopt},
        {"an HTTP value no code has", std::error_code(999, net::HttpErrorCategory()), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CauseMessage(c.error), c.cause);
        for (const char lang : {'t', 's', 'n'}) {
            const text::LocalText cause = ConnectionCause(c.error, {}, lang);
            if (c.cause) {
                EXPECT_EQ(cause.bytes, text::FormatText(*c.cause, lang).bytes);
            } else {
                EXPECT_EQ(cause.bytes, text::FormatText(MessageId::CauseNoConnection, lang,
                                                        {net::ErrorText(c.error)})
                                           .bytes);
                EXPECT_TRUE(Has(cause.bytes, net::ErrorText(c.error)));
            }
            // The box frames it with the general advice of a network failure.
            const net::ServerError error(c.error, std::string(kServer),
                                         net::ServerErrorText(c.error, kServer));
            EXPECT_EQ(
                ServerFailureText(error, lang).bytes,
                text::FormatText(MessageId::ServerFailed, lang, {kServer, cause.bytes}).bytes);
        }
    }
}

// A download that failed with a code of the client: the box of the run says the code's cause
// and advice in the player's language, the English box and the run's lines the client's words.
TEST(ConnectionCausesTest, ATransfersReasonByItsCodeIsSaidInThePlayersLanguage) {
    for (const std::error_code& code : OwnCodes()) {
        SCOPED_TRACE(code.message());
        const std::string english = net::CauseAndAdvice(code);
        const update::EntryReason reason{
            update::Reason::NotDeliveredBecause, {"data\\a.dat", english}, code};
        const PlayerError failure = ReasonFailure(update::ReasonError(reason), 't');
        EXPECT_EQ(failure.what(), update::EnglishReason(reason));
        EXPECT_EQ(ReasonText(reason, 'n').bytes, update::EnglishReason(reason));
        for (const char lang : {'t', 's'}) {
            const text::LocalText said = ReasonText(reason, lang);
            EXPECT_EQ(said.bytes,
                      text::FormatText(MessageId::ReasonNotDeliveredBecause, lang,
                                       {"data\\a.dat", CauseAndAdviceText(code, lang).bytes})
                          .bytes);
            ExpectChinese(said, lang);
            EXPECT_FALSE(Has(said.bytes, english.substr(0, 12)));
        }
        EXPECT_EQ(failure.Shown().bytes, ReasonText(reason, 't').bytes);
    }
    // Without a code the client's words are all there is, in every language.
    const update::EntryReason words{update::Reason::NotDeliveredBecause,
                                    {"a.dat", "550 No such file."}};
    EXPECT_TRUE(Has(ReasonText(words, 't').bytes, "550 No such file."));
}

// The check over HTTP against a server that closes inside its reply header: the box of no
// usable list names the server with the cause in the player's language.
TEST(Form1ErrorTextsTest, AReplyCutInsideItsHeaderIsNamedInThePlayersLanguage) {
    for (const char lang : {'t', 's', 'n'}) {
        SCOPED_TRACE(lang);
        FakeHttpServer server;
        for (int i = 0; i < net::kHttpGetAttempts; ++i) {
            server.Push({FakeHttpServer::Send("HTTP/1.0 200 OK\r\nContent-")});
        }
        const std::string host = "127.0.0.1:" + std::to_string(server.Port());
        FormFixture f;
        f.dir.Write("isp0.dat", "A " + host + " 80 3000 u\r\nend\r\n");
        f.dialogs.serverAnswers = {{0, true}};
        f.CreateAndCheck(lang);

        const text::LocalText cause = text::FormatText(MessageId::CauseHeaderCut, lang);
        EXPECT_EQ(f.prompt.Texts("message"),
                  std::vector<std::string>{
                      text::FormatText(MessageId::NoUsableList, lang, {host + ": " + cause.bytes})
                          .bytes});
        if (lang != 'n') {
            ExpectChinese(cause, lang);
            ASSERT_EQ(f.prompt.boxes.size(), 1u);
            EXPECT_FALSE(Has(f.prompt.boxes[0].text, "reply header"));
        }
    }
}

// A download over FTP slower than [LIMITS] MINRATE ends the run with a box that says the
// cause and what to do (lower MINRATE) in the player's language.
TEST(Form1ErrorTextsTest, ADownloadBelowTheLeastRateEndsTheRunInThePlayersLanguage) {
    for (const char lang : {'t', 'n'}) {
        SCOPED_TRACE(lang);
        // A server of its own each time: the last trickle may still be going out to the
        // previous form's closed connection.
        FakeFtpServer server;
        server.On("USER", FakeFtpServer::Replying("331 Password?\r\n"));
        server.On("PASS", FakeFtpServer::Replying("230 In.\r\n"));
        FakeFtpServer::Response retr;
        retr.reply = "150 Opening BINARY mode data connection (100 bytes).\r\n";
        retr.transfer = FakeFtpServer::Transfer{};
        retr.transfer->data = std::string(100, 't');
        retr.transfer->blockSize = 10;  // about 33 bytes a second
        retr.transfer->blockGapMs = 300;
        retr.finalReply = "226 Transfer complete.\r\n";
        server.On("RETR", retr);
        server.Start();
        const std::string name = "127.0.0.1:" + std::to_string(server.Port());
        FormFixture f;
        f.dir.Write("FtpConfig.ini",
                    "[FTP]\r\nPARALLEL=1\r\n[LIMITS]\r\nMINRATE=1000\r\nRATETIME=1\r\n");
        f.Create();
        f.form->LangCode = lang;
        const std::vector<std::string> order = {
            "Tried h 21 1000 u",
            "A " + server.Address() + " " + std::to_string(server.Port()) + " 3000 u", "end"};
        int position = 0;
        f.form->ConnectNextFtpServer(order, position);
        ASSERT_TRUE(f.form->Connected);
        f.form->ProgressEnabled = true;
        f.form->Lists = std::make_unique<update::UpdateLists>();
        f.form->Lists->LocalList = {"AVWSEN", ""};
        f.form->Lists->TodoList = {"O a.txt data\\a.txt 4 100"};
        f.form->Lists->PendingNames = {"data\\a.txt"};
        f.form->Button1Click();
        f.RunLoop();

        const std::string expected =
            text::FormatText(MessageId::ServerFailedAdvice, lang,
                             {name, text::FormatText(MessageId::CauseTooSlow, lang).bytes,
                              text::FormatText(MessageId::AdviceLowerMinRate, lang).bytes})
                .bytes;
        EXPECT_EQ(f.prompt.Texts("error"), std::vector<std::string>{expected});
        if (lang == 'n') {
            EXPECT_TRUE(Has(expected, "lower MINRATE in the [LIMITS] section of FtpConfig.ini"));
        } else {
            ExpectChinese({expected, lang}, lang);
            EXPECT_TRUE(Has(expected, "MINRATE"));
        }
        EXPECT_FALSE(f.dir.Exists("data/a.txt"));
        f.form->FtpClient.reset();
    }
}

}  // namespace
}  // namespace orvane::app
