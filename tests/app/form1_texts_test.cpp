// TForm1's own texts in the player's language: the boxes of a damaged server list or setting,
// of a refused signed list, of a serial that cannot be recorded and of an entry naming a line
// that update2.dat lacks or a field that is no number, in Big5, GB2312 or English as the language
// says.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "app/entry_reasons.h"
#include "app/form1_parts.h"
#include "platform/codepage.h"
#include "tests/app/form1_fixture.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/test_keys.h"
#include "ui/text/big5.h"
#include "ui/text/messages.h"
#include "update/entry_reason.h"
#include "update/file_routines.h"
#include "update/signature.h"
#include "update/signed_list.h"

namespace orvane::app {
namespace {

using orvane::test::FakeHttpServer;
using platform::Charset;
using test::FormFixture;
using text::MessageId;

// The Content-Length header is computed from the body itself, so the announced length and the
// bytes sent agree whatever list or signature file a test passes in.
FakeHttpServer::Script Ok(const std::string& body) {
    return FakeHttpServer::Reply("HTTP/1.0 200 OK",
                                 {"Content-Length: " + std::to_string(body.size())}, body);
}

// Any letter but 't' and 's' falls through to Ascii, so 'n' needs no case of its own. The tests
// compare this with the charset each box was opened with, apart from comparing its bytes.
Charset CharsetFor(char lang) {
    return lang == 't' ? Charset::Big5 : lang == 's' ? Charset::Gb2312 : Charset::Ascii;
}

// A box in Chinese carries Chinese: double-byte characters, none of them blanked by the
// conversion (a Big5 text that Big5ToGB blanks would show gaps).
void ExpectChinese(const std::string& bytes, char lang) {
    // English text would have no high bytes to find, so callers leave 'n' out. An ASSERT in a
    // helper returns from the helper alone: after a failure here the calling test still runs on.
    ASSERT_NE(lang, 'n');
    // The cast matters where plain char is signed: a lead byte such as 0xA4 would then be negative
    // and fail the comparison with 0x80. One high byte is enough to pass, so this tells Chinese
    // from English but does not check the wording.
    EXPECT_TRUE(std::any_of(bytes.begin(), bytes.end(),
                            [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
    // Only the Big5 form goes through the conversion here. Two adjacent spaces count as a blanked
    // character, so a text or an argument with a double space of its own would fail as well.
    if (lang == 't') {
        EXPECT_EQ(text::Big5ToGB(bytes).find("  "), std::string::npos);
    }
}

// A signed list without file lines, serial `serial`, expiring in a day.
std::string SignedList(std::uint64_t serial) {
    // The expiry is counted from the real clock, 86400 seconds ahead, so the list is current
    // whenever the test runs. With no file lines after the header, an accepted list ends the check
    // as NothingToUpdate, which the tests below rely on.
    return update::FormatSignedListHeader(
               {serial, static_cast<std::int64_t>(std::time(nullptr)) + 86400}) +
           "\r\n";
}

// Ties together a signing key, a fake server and the game folder that trusts them. Prepare writes
// the folder, Serve queues the replies, and both must run before the form's check. Both read `key`
// at the moment they are called, so a test that wants another key has to set it first.
struct SignedServer {
    update::Ed25519SecretKey key = orvane::test::FixedEd25519Key(0);
    FakeHttpServer server;

    // The game directory trusts `key` and names this server alone.
    void Prepare(FormFixture& f) {
        // A test that needs another KEY setting writes FtpConfig.ini again after Prepare; written
        // before, its setting would be replaced by this one.
        f.dir.Write("FtpConfig.ini",
                    "[TRUST]\r\nKEY=" + update::FormatEd25519PublicKey(key.publicKey) + "\r\n");
        f.dir.Write("isp0.dat", "Signed " + Host() + " 8080 3000 u\r\nend\r\n");
        // This queues a single answer to the server dialog, enough for one check. A test that
        // checks again in the same folder has to queue another.
        f.dialogs.serverAnswers = {{0, true}};
    }
    std::string Host() const { return "127.0.0.1:" + std::to_string(server.Port()); }
    // Queues the two replies of one check, the list first and then its signature file. The
    // signature is made over exactly the bytes served, so changing the list between the two pushes
    // would make it invalid. Each further check needs its own call.
    void Serve(const std::string& list) {
        server.Push(Ok(list));
        server.Push(Ok(update::FormatSignatureFile(update::SignList(key, list))));
    }
};

TEST(Form1TextsTest, DamagedServerListOrSettingIsToldInThePlayersLanguage) {
    // An empty `ftpConfig` means that no such file is written, and an empty `argument` that the
    // text names no line or value, so the search for it is skipped.
    struct Case {
        const char* what;
        const char* isp0;
        const char* ftpConfig;
        MessageId id;
        std::string argument;  // the line or the setting's value the text names
    };
    const Case cases[] = {
        {"a line without a port", "Bad 127.0.0.1 x 3000 u\r\nend\r\n", "",
         MessageId::ServerLineSkipped, "Bad 127.0.0.1 x 3000 u"},
        {"no server before end", "end\r\n", "", MessageId::ServerListEmpty, ""},
        {"a [TRUST] KEY that is no key", "A 127.0.0.1 21 3000 u\r\nend\r\n",
         "[TRUST]\r\nKEY=not-a-key\r\n", MessageId::MalformedTrustKey, "not-a-key"},
    };
    for (const Case& c : cases) {
        for (const char lang : {'t', 's', 'n'}) {
            SCOPED_TRACE(std::string(c.what) + " " + lang);
            FormFixture f;
            f.dir.Write("isp0.dat", c.isp0);
            // Without this test the first two cases would get an empty FtpConfig.ini instead of
            // none at all.
            if (*c.ftpConfig != '\0') {
                f.dir.Write("FtpConfig.ini", c.ftpConfig);
            }
            f.dialogs.serverAnswers = {{0, true}};
            f.CreateAndCheck(lang);

            // A damaged line is skipped; with no other server, the end says why none answered.
            const bool skipped = c.id == MessageId::ServerLineSkipped;
            // The skipped line brings a box of its own and then the closing one, so two; the other
            // two cases stop after one. This is an ASSERT because the boxes are indexed right
            // below.
            ASSERT_EQ(f.prompt.boxes.size(), skipped ? 2u : 1u);
            const test::ScriptedPrompt::Box& box = f.prompt.boxes[0];
            EXPECT_EQ(box.kind, "message");
            if (skipped) {
                EXPECT_EQ(
                    f.prompt.boxes[1].text,
                    text::FormatText(
                        MessageId::NoUsableList, lang,
                        {"127.0.0.1: " + text::FormatText(MessageId::CauseLineSkipped, lang).bytes})
                        .bytes);
            }
            EXPECT_EQ(box.charset, CharsetFor(lang));
            // MalformedTrustKey takes two arguments, the full path of the settings file and the
            // bad value; the other texts take at most one. The English form is built in each
            // language's round, as the Chinese boxes are checked for differing from it.
            const std::string english =
                c.id == MessageId::MalformedTrustKey
                    ? text::FormatText(c.id, 'n', {f.dir.Path() + "FtpConfig.ini", c.argument})
                          .bytes
                    : text::FormatText(c.id, 'n', {c.argument}).bytes;
            if (lang == 'n') {
                EXPECT_EQ(box.text, english);
            } else {
                // The Chinese boxes are held only to differing from the English one and carrying
                // Chinese; the checks below then look for the file name and the argument, which
                // are ASCII and so can be searched for in either encoding.
                EXPECT_NE(box.text, english);
                ExpectChinese(box.text, lang);
            }
            // Whatever the language, the box names what is wrong.
            EXPECT_NE(
                box.text.find(c.id == MessageId::MalformedTrustKey ? "FtpConfig.ini" : "isp0.dat"),
                std::string::npos);
            if (!c.argument.empty()) {
                EXPECT_NE(box.text.find(c.argument), std::string::npos);
            }
            // Even the case that goes on past its damaged line ends as Failed and without lists,
            // since that line was the only server.
            EXPECT_EQ(f.form->LastCheck(), CheckOutcome::Failed);
            EXPECT_FALSE(f.form->Lists);
        }
    }
    // Spelled out once in full: the comparisons above use FormatText on both sides, so they would
    // not notice a change in the wording itself.
    EXPECT_EQ(text::FormatText(MessageId::ServerListEmpty, 'n').bytes,
              "The server list isp0.dat names no server before its \"end\" line. Please "
              "reinstall isp0.dat or ask the game's support.");
}

TEST(Form1TextsTest, TrustStateThatCannotBeUsedStopsTheCheckBeforeAnyServer) {
    const update::Ed25519SecretKey key = orvane::test::FixedEd25519Key(0);
    // The seed in hex serves twice: as part of a KEY setting the check has to turn down, and as
    // the text that must not turn up in the box. The search uses its first 16 digits, which are 8
    // bytes of the seed.
    const std::string seed = update::ToHex(key.seed.data(), key.seed.size());
    const std::string publicKey = update::ToHex(key.publicKey.data(), key.publicKey.size());
    // Good stands for writing nothing: the folder then has no update3.serial at all, and the KEY
    // setting is the only fault.
    enum class Serial { Good, Garbage, Folder };
    const struct {
        const char* what;
        std::string keySetting;
        Serial serial;
        MessageId id;
        std::string file;  // the file the box names
    } cases[] = {
        {"the secret key file's line", update::FormatEd25519SecretKey(key), Serial::Good,
         MessageId::SecretTrustKey, "FtpConfig.ini"},
        {"a seed beside its public key", seed + " " + publicKey, Serial::Good,
         MessageId::SecretTrustKey, "FtpConfig.ini"},
        {"garbage in update3.serial", publicKey, Serial::Garbage, MessageId::SerialDamaged,
         "update3.serial"},
        {"a folder as update3.serial", publicKey, Serial::Folder, MessageId::SerialUnreadable,
         "update3.serial"},
    };
    for (const auto& c : cases) {
        for (const char lang : {'t', 'n'}) {
            SCOPED_TRACE(std::string(c.what) + " " + lang);
            SignedServer signedServer;
            FormFixture f;
            signedServer.Prepare(f);
            // Has to follow Prepare, whose FtpConfig.ini holds the good public key. In the two
            // serial cases the setting is again a good key, so that the record alone is at fault.
            f.dir.Write("FtpConfig.ini", "[TRUST]\r\nKEY=" + c.keySetting + "\r\n");
            if (c.serial == Serial::Garbage) {
                f.dir.Write("update3.serial", "\x8f\x02\x9c rubbish\r\n");
            } else if (c.serial == Serial::Folder) {
                // Writing a file below that name turns update3.serial into a folder: the name
                // exists but cannot be read as a file, which must be told apart from there being
                // no record.
                f.dir.Write("update3.serial/x", "");
            }
            // A good list with a valid signature is on offer, so the server gives no reason to
            // fail. The empty request log checked below then shows that the check stopped before
            // contacting it.
            signedServer.Serve(SignedList(5));
            f.CreateAndCheck(lang);

            ASSERT_EQ(f.prompt.boxes.size(), 1u);
            const test::ScriptedPrompt::Box& box = f.prompt.boxes[0];
            EXPECT_EQ(box.text, text::FormatText(c.id, lang, {f.dir.Path() + c.file}).bytes);
            EXPECT_NE(box.text.find(c.file), std::string::npos);
            // The secret half is never shown, not even in part.
            EXPECT_EQ(box.text.find(seed.substr(0, 16)), std::string::npos);
            EXPECT_TRUE(signedServer.server.Requests().empty());
            EXPECT_EQ(f.form->LastCheck(), CheckOutcome::Failed);
            EXPECT_FALSE(f.form->Lists);
            if (c.serial == Serial::Garbage) {
                // The damaged record must stay byte for byte as it was. Overwriting it would lose
                // the mark of a serial accepted before and open the way to older lists.
                EXPECT_EQ(f.dir.Read("update3.serial"), "\x8f\x02\x9c rubbish\r\n");
            }
        }
    }
}

TEST(Form1TextsTest, ListSignedByTheNextKeyIsAcceptedDuringAKeyChange) {
    SignedServer signedServer;
    // Set before Prepare and Serve, since both take the key as it is when they are called. The
    // server now signs with key 1, while key 0 is the current one.
    signedServer.key = orvane::test::FixedEd25519Key(1);
    FormFixture f;
    signedServer.Prepare(f);
    const update::Ed25519SecretKey current = orvane::test::FixedEd25519Key(0);
    // Replaces the file from Prepare, which trusts the signing key alone; with that one left in
    // place the test would pass without ever trying a second key. The signing key is put last, so
    // a check that read only the first would refuse the list.
    f.dir.Write("FtpConfig.ini", "[TRUST]\r\nKEY=" + update::ToHex(current.publicKey.data(), 32) +
                                     ", " + update::ToHex(signedServer.key.publicKey.data(), 32) +
                                     "\r\n");
    // The record starts at 4, so serial 5 is a step forward, and the 5 read back at the end can
    // only have been written by this check.
    ASSERT_TRUE(update::WriteAcceptedSerial(f.dir.Path(), 4));
    signedServer.Serve(SignedList(5));
    f.CreateAndCheck('n');
    EXPECT_TRUE(f.prompt.boxes.empty());
    EXPECT_EQ(f.form->LastCheck(), CheckOutcome::NothingToUpdate);
    EXPECT_EQ(update::ReadAcceptedSerial(f.dir.Path()).Last(), 5u);
}

// Two checks in the same game folder, the second list of a higher serial: both are accepted,
// and the record moves up to the second, so that a list between the two is refused next.
TEST(Form1TextsTest, TwoRisingSerialsAreAcceptedAndTheSecondIsRecorded) {
    SignedServer signedServer;
    FormFixture f;
    signedServer.Prepare(f);
    // Replaces the form while the folder, and with it the recorded serial, stays. The next list
    // has to be queued beforehand, because the check runs inside this call.
    auto checkAgain = [&f] {
        // The player starts the patcher anew in the same folder.
        f.form->FormClose();
        f.form->FormDestroy();
        // The boxes belong to the fixture and outlast the form; without clearing them the counts
        // after each round would include earlier boxes.
        f.prompt.boxes.clear();
        // The assignment destroys the old form, so `f.view.form` points at a dead object until the
        // next line sets it anew. The exit function was set on the old form too and has to be
        // given again.
        f.form = std::make_unique<TForm1>(f.view, f.dir.Path());
        f.view.form = f.form.get();
        f.form->SetExitFunction([&f](int code) { f.exits.push_back(code); });
        f.dialogs.serverAnswers = {{0, true}};
        f.CreateAndCheck('n');
    };
    signedServer.Serve(SignedList(5));
    f.CreateAndCheck('n');
    EXPECT_TRUE(f.prompt.boxes.empty());
    EXPECT_EQ(f.form->LastCheck(), CheckOutcome::NothingToUpdate);
    EXPECT_EQ(update::ReadAcceptedSerial(f.dir.Path()).Last(), 5u);

    signedServer.Serve(SignedList(9));
    checkAgain();
    EXPECT_TRUE(f.prompt.boxes.empty());
    EXPECT_EQ(f.form->LastCheck(), CheckOutcome::NothingToUpdate);
    EXPECT_EQ(update::ReadAcceptedSerial(f.dir.Path()).Last(), 9u);

    // Serial 7 is above the first accepted serial 5 but below the second, 9. It is refused only if
    // the record moved up to 9; a record left at 5 would let it through.
    signedServer.Serve(SignedList(7));
    checkAgain();
    ASSERT_EQ(f.prompt.boxes.size(), 1u);
    // Searched for, not compared whole, because the refusal reason is nested inside the longer
    // text of the box. The arguments are the offered serial, then the recorded one.
    EXPECT_NE(f.prompt.boxes[0].text.find(
                  text::FormatText(MessageId::RefusedRollback, 'n', {"7", "9"}).bytes),
              std::string::npos)
        << f.prompt.boxes[0].text;
    EXPECT_FALSE(f.form->Lists);
    // A refused list must leave the record alone: lowering it to 7 would let the same list in at
    // the next start.
    EXPECT_EQ(update::ReadAcceptedSerial(f.dir.Path()).Last(), 9u);
}

TEST(Form1TextsTest, RefusedSignedListIsToldInThePlayersLanguage) {
    for (const char lang : {'t', 's', 'n'}) {
        SCOPED_TRACE(lang);
        SignedServer signedServer;
        FormFixture f;
        signedServer.Prepare(f);
        // Serial 9 is recorded here: the server's list with serial 5 is a rollback.
        ASSERT_TRUE(update::WriteAcceptedSerial(f.dir.Path(), 9));
        signedServer.Serve(SignedList(5));
        f.CreateAndCheck(lang);

        EXPECT_EQ(f.view.label3, text::GetText(MessageId::Disconnected, lang).bytes);
        ASSERT_EQ(f.prompt.boxes.size(), 1u);
        const test::ScriptedPrompt::Box& box = f.prompt.boxes[0];
        EXPECT_EQ(box.charset, CharsetFor(lang));
        // The expected text is built from the inside out: this reason goes into ListRefused
        // together with the host, and that text goes into NoUsableList as the cause.
        const std::string reason =
            text::FormatText(MessageId::RefusedRollback, lang, {"5", "9"}).bytes;
        // The refusal is the cause the box gives for the one server tried.
        EXPECT_EQ(box.text, text::FormatText(MessageId::NoUsableList, lang,
                                             {text::FormatText(MessageId::ListRefused, lang,
                                                               {signedServer.Host(), reason})
                                                  .bytes})
                                .bytes);
        // The literal pins the English wording and the way the three nested texts join, line
        // breaks included, which the comparison above cannot do as it formats both sides alike.
        if (lang == 'n') {
            EXPECT_EQ(box.text,
                      "Disconnected: no server gave an update list that could be used.\n"
                      "The update list of the server " +
                          signedServer.Host() +
                          " is refused: update3.dat has serial 5, older than the "
                          "serial 9 already installed here. It may not come from the "
                          "game's publisher. No file is updated; please try again "
                          "later or choose another server, and tell the game's "
                          "operator if this goes on.\nPlease check the network "
                          "connection and try again later, or choose another server; "
                          "if this goes on, tell the game's operator.");
        } else {
            ExpectChinese(box.text, lang);
        }
        EXPECT_FALSE(f.form->Lists);
        EXPECT_EQ(update::ReadAcceptedSerial(f.dir.Path()).Last(), 9u);
    }
}

TEST(Form1TextsTest, RefusalReasonsReadAsTheChecksOwnInEnglish) {
    const update::Ed25519SecretKey key = orvane::test::FixedEd25519Key(0);
    const update::Ed25519SecretKey other = orvane::test::FixedEd25519Key(1);
    // A fixed time is handed to the check, so the outcome does not hang on the clock: the good
    // header expires 60 seconds after it, the expired one a second before.
    const std::int64_t now = 2000000000;
    const std::string header = update::FormatSignedListHeader({7, now + 60}) + "\r\n";
    const auto sign = [&](const std::string& list, const update::Ed25519SecretKey& by) {
        return update::FormatSignatureFile(update::SignList(by, list));
    };
    // The header is good and the list is later signed by the trusted key, so the file line without
    // a sha256= field is its only fault.
    const std::string withoutDigest = header + "O a.txt a.txt 1 5\r\n";
    const std::string expired = update::FormatSignedListHeader({7, now - 1}) + "\r\n";
    // No value in `signature` means that there is no signature file at all, unlike "junk", which
    // is a file without a valid signature. No value in `lastAccepted` means that no serial is
    // recorded yet.
    struct Case {
        update::ListVerdict verdict;
        std::string list;
        std::optional<std::string> signature;
        std::optional<std::uint64_t> lastAccepted;
    };
    // Each list carries a single fault, so that its verdict cannot be taken by another: the bad
    // header, the missing digest and the expired list are all properly signed, and the rollback is
    // a current, signed list of serial 7 against a recorded 8.
    const Case cases[] = {
        {update::ListVerdict::NoSignature, header, std::nullopt, std::nullopt},
        {update::ListVerdict::BadSignatureFile, header, "junk", std::nullopt},
        {update::ListVerdict::BadSignature, header, sign(header, other), std::nullopt},
        {update::ListVerdict::BadHeader, "HEADER\r\n", sign("HEADER\r\n", key), std::nullopt},
        {update::ListVerdict::MissingDigest, withoutDigest, sign(withoutDigest, key), std::nullopt},
        {update::ListVerdict::Rollback, header, sign(header, key), 8},
        {update::ListVerdict::Expired, expired, sign(expired, key), std::nullopt},
    };
    for (const Case& c : cases) {
        // An optional string is turned into an optional view by hand, keeping "no signature" apart
        // from a signature's text. The view points into the case, which outlives the loop body.
        const std::optional<std::string_view> signature =
            c.signature ? std::optional<std::string_view>(*c.signature) : std::nullopt;
        const update::ListCheck check =
            update::CheckSignedList(c.list, signature, key.publicKey, c.lastAccepted, now);
        SCOPED_TRACE(check.reason);
        // The verdict is asserted first, as the texts compared below mean something only if the
        // intended fault was the one found.
        ASSERT_EQ(check.verdict, c.verdict);
        const text::LocalText english = RefusalReason(check, c.lastAccepted, 'n');
        EXPECT_EQ(english.bytes, check.reason);
        EXPECT_EQ(english.encoding, 'n');
        const text::LocalText traditional = RefusalReason(check, c.lastAccepted, 't');
        EXPECT_EQ(traditional.encoding, 't');
        ExpectChinese(traditional.bytes, 't');
        // The simplified form is expected to be the traditional one converted, byte for byte, so
        // there is no second Chinese wording to keep in step.
        EXPECT_EQ(RefusalReason(check, c.lastAccepted, 's').bytes,
                  text::Big5ToGB(traditional.bytes));
    }
}

TEST(Form1TextsTest, SerialThatCannotBeRecordedIsToldAndTheUpdateGoesOn) {
    for (const char lang : {'t', 'n'}) {
        SCOPED_TRACE(lang);
        SignedServer signedServer;
        FormFixture f;
        signedServer.Prepare(f);
        // A folder where the record's temporary goes: the record can be read (there is none)
        // but not written.
        f.dir.Write(std::string("update3.serial") + std::string(update::kTemporarySuffix) + "/keep",
                    "");
        // List and signature are both good, so the box about the record is the only one that can
        // be expected.
        signedServer.Serve(SignedList(5));
        f.CreateAndCheck(lang);

        ASSERT_EQ(f.prompt.boxes.size(), 1u);
        const test::ScriptedPrompt::Box& box = f.prompt.boxes[0];
        EXPECT_EQ(box.charset, CharsetFor(lang));
        EXPECT_EQ(box.text, text::FormatText(MessageId::SerialNotRecorded, lang,
                                             {f.dir.Path() + "update3.serial"})
                                .bytes);
        if (lang != 'n') {
            ExpectChinese(box.text, lang);
        }
        // The list itself was good: the check ends as it would have.
        EXPECT_EQ(f.form->LastCheck(), CheckOutcome::NothingToUpdate);
        // The label shows the normal end of a check and not the Disconnected of a refused list:
        // failing to record the serial warns the player but does not stop the update.
        EXPECT_EQ(f.view.label3, text::GetText(MessageId::NothingToUpdate, lang).bytes);
    }
}

TEST(Form1TextsTest, EntryWithABadFieldIsToldInThePlayersLanguage) {
    // The one entry is "U 1 O a.txt a.txt 2 5"; each case changes one field of it.
    struct Case {
        const char* what;
        const char* entry;
        MessageId id;
        // Kept in the order the text takes them, which differs by message: a missing line gives
        // the file, the line asked for and the last line there is; a bad number gives the faulty
        // value first and then the file.
        std::vector<std::string> arguments;
        std::string english;
    };
    const Case cases[] = {
        {"a line update2.dat lacks",
         "U 4 O a.txt a.txt 2 5",
         MessageId::EntryLineMissing,
         {"a.txt", "4", "1"},
         "The update entry for a.txt names line 4 of the local version list update2.dat, which "
         "has lines 1 to 1. Close the patcher and start it again to compare the lists afresh."},
        {"a line that is no number",
         "U x1 O a.txt a.txt 2 5",
         MessageId::EntryLineNotNumber,
         {"x1", "a.txt"},
         "'x1' is not a valid integer value (the local list line of a.txt in the server's "
         "update list update3.dat). The update list is damaged: please try again later."},
        {"a size that is no number",
         "U 1 O a.txt a.txt 2 5z",
         MessageId::EntrySizeNotNumber,
         {"5z", "a.txt"},
         "'5z' is not a valid integer value (the size of a.txt in the server's update list "
         "update3.dat). The update list is damaged: please try again later."},
    };
    for (const Case& c : cases) {
        for (const char lang : {'t', 's', 'n'}) {
            SCOPED_TRACE(std::string(c.what) + " " + lang);
            FakeHttpServer server;
            // One reply is enough here: this folder has no [TRUST] KEY, and the list with its
            // plain HEADER line is used without a signature.
            server.Push(Ok("HEADER\r\nO a.txt a.txt 2 5\r\n"));
            FormFixture f;
            f.dir.Write("isp0.dat", "Web 127.0.0.1:" + std::to_string(server.Port()) +
                                        " 8080 3000 u\r\nend\r\n");
            f.dialogs.serverAnswers = {{0, true}};
            // The local list has a.txt at version 1 on its first line, the server has version 2
            // with size 5. The check turns this into "U 1 O a.txt a.txt 2 5": the 1 is the local
            // line, the rest is the server's own line.
            f.dir.Write("update2.dat", "AVWSEN\r\na.txt 1\r\n");
            f.CreateAndCheck(lang);
            ASSERT_TRUE(f.form->Lists);
            ASSERT_EQ(f.form->Lists->TodoList, std::vector<std::string>{"U 1 O a.txt a.txt 2 5"});
            // The entry is swapped after the check has built its lists, so the bad field reaches
            // the update run itself and not the comparison of the two lists.
            f.form->Lists->TodoList[0] = c.entry;

            f.form->Image2MouseUp();

            // The click only starts the update; the loop has to run before the boxes are counted.
            f.RunLoop();
            ASSERT_EQ(f.prompt.boxes.size(), 1u);
            const test::ScriptedPrompt::Box& box = f.prompt.boxes[0];
            EXPECT_EQ(box.kind, "error");
            EXPECT_EQ(box.charset, CharsetFor(lang));
            std::string expected;
            // The arguments are written out as a braced list, so their number has to be fixed in
            // the source: three for the missing line, two for the bad numbers.
            if (c.arguments.size() == 3) {
                expected =
                    text::FormatText(c.id, lang, {c.arguments[0], c.arguments[1], c.arguments[2]})
                        .bytes;
            } else {
                expected = text::FormatText(c.id, lang, {c.arguments[0], c.arguments[1]}).bytes;
            }
            EXPECT_EQ(box.text, expected);
            if (lang == 'n') {
                // As the entry itself words it.
                EXPECT_EQ(box.text, c.english);
            } else {
                ExpectChinese(box.text, lang);
            }
            // The entry that failed must not be recorded as installed. With a.txt still at version
            // 1 here, the next check can offer it again.
            EXPECT_EQ(f.dir.Read("update2.dat"), "AVWSEN\r\na.txt 1\r\n");
        }
    }
}

// The traditional forms as they read, arguments ARG1, ARG2, ... put in.
struct Written {
    MessageId id;
    // Decides which FormatText call the test below makes, so it has to match the highest ARG
    // number in the text.
    int arguments;
    // The traditional wording only; the simplified form is not compared with any text of its own.
    std::string utf8;
};
// Adjacent literals join without a gap, and some breaks fall inside a placeholder: "ARG" and "2
// 還舊" make ARG2. The numbers follow the argument order, not the reading order, so ARG2 may come
// first, as in ListUnreadable. A message is checked here only if it has a row.
const Written kWritten[] = {
    {MessageId::NoServerSelected, 0,
     "未選取伺服器：isp1.dat 記錄的選擇不在 isp0.dat 的"
     "伺服器清單中。請重新選擇伺服器，或刪除 isp1.dat。"},
    {MessageId::ServerLineDamaged, 1,
     "伺服器清單 isp0.dat 已損壞：「ARG1」這一行的連接埠或逾"
     "時設定無效（第 3、4 欄必須是整數）。請重新安裝 isp0.dat"
     "，或洽詢遊戲客服。"},
    {MessageId::ServerListEmpty, 0,
     "伺服器清單 isp0.dat 在「end」這一行之前沒有列出任何伺服"
     "器。請重新安裝 isp0.dat，或洽詢遊戲客服。"},
    {MessageId::MalformedTrustKey, 2,
     "ARG1 中的 [TRUST] KEY 設定不是 Ed25519 公"
     "開金鑰（應為 64 個十六進位數字，或 44 個 base64 字元"
     "）：「ARG2」。本次不會更新任何檔案。請填入遊戲發行商提供的公開金"
     "鑰（或刪除這項設定），然後重新啟動更新程式。"},
    {MessageId::ListRefused, 2,
     "已拒絕伺服器 ARG1 的更新清單：ARG2。這份清單可能不是由遊戲"
     "發行商發布的。沒有更新任何檔案；請稍後再試或選擇其他伺服器，若情況持"
     "續，請通知遊戲營運團隊。"},
    {MessageId::RefusedNoSignature, 0, "找不到清單的簽章檔 update3.sig"},
    {MessageId::RefusedBadSignatureFile, 0, "update3.sig 中沒有有效的簽章"},
    {MessageId::RefusedBadSignature, 0,
     "update3.dat 並非以 FtpConfig.ini [TRU"
     "ST] KEY 所設定的金鑰簽署"},
    {MessageId::RefusedBadHeader, 0, "update3.dat 的第一行沒有序號與到期時間"},
    {MessageId::RefusedMissingDigest, 1,
     "update3.dat 的第 ARG1 行沒有有效的 sha256="
     " 欄位"},
    {MessageId::RefusedRollback, 2,
     "update3.dat 的序號 ARG1 比本機已安裝的序號 ARG"
     "2 還舊"},
    {MessageId::RefusedExpired, 1, "update3.dat 已於 ARG1 到期"},
    {MessageId::ListUnreadable, 2,
     "剛從 ARG2 下載的更新清單 ARG1 無法讀取。請檢查遊戲資料夾"
     "的存取權限，然後再試一次。"},
    {MessageId::ListNotPlaced, 1,
     "已通過檢查的更新清單無法存為 ARG1（檔案是否為唯讀，或正被其他程"
     "式開啟？）。請再試一次。"},
    {MessageId::ListIncomplete, 3,
     "ARG1：update3.dat 下載不完整（只收到 ARG2 位元"
     "組，應為 ARG3 位元組）。請稍後再試。"},
    {MessageId::NoFtpConnection, 1,
     "沒有可用的 FTP 連線來下載 ARG1：連線檢查未能連上任何 FT"
     "P 伺服器。請重新啟動更新程式。"},
    {MessageId::LocalListNotSaved, 1,
     "無法寫入已安裝版本清單 ARG1（磁碟是否已滿或設為唯讀？）。檔案都"
     "已更新，但若關閉更新程式時仍無法儲存這份清單，下次啟動時會重新下載這"
     "些檔案。"},
    {MessageId::EntryLineMissing, 3,
     "ARG1 的更新項目指向本機版本清單 update2.dat 的第 "
     "ARG2 行，但這份清單只有第 1 到 ARG3 行。請關閉更新程式"
     "後重新啟動，以重新比對清單。"},
    {MessageId::EntryLineMissingNoLines, 2,
     "ARG1 的更新項目指向本機版本清單 update2.dat 的第 "
     "ARG2 行，但這份清單沒有任何檔案記錄。請關閉更新程式後重新啟動，"
     "以重新比對清單。"},
    {MessageId::SerialNotRecorded, 1,
     "無法將已接受的更新清單序號記錄到 ARG1（磁碟是否已滿或設為唯讀？"
     "）。更新會繼續進行，但日後可能在未察覺的情況下接受較舊的清單；請確認"
     "遊戲資料夾可以寫入，然後重新啟動更新程式。"},
    {MessageId::SecretTrustKey, 1,
     "ARG1 中的 [TRUST] KEY "
     "設定是簽署用的私密金鑰，而不是公開金鑰。本次不會更新任何檔案，也不會顯示這項設定的內容。請立"
     "即刪除它並填入遊戲發行商提供的公開金鑰，然後重新啟動更新程式；也請通知遊戲營運團隊，這把私密"
     "金鑰必須視為已外洩。"},
    {MessageId::SerialUnreadable, 1,
     "已接受更新清單的序號紀錄 ARG1 "
     "存在，但無法讀取。為避免接受較舊的清單，本次不會更新任何檔案。請確認這個檔案可以讀取，然後重"
     "新啟動更新程式；若問題持續，請洽詢遊戲客服。"},
    {MessageId::SerialDamaged, 1,
     "已接受更新清單的序號紀錄 ARG1 "
     "已損壞：其中沒有序號。為避免接受較舊的清單，本次不會更新任何檔案。請向遊戲客服詢問目前的序號"
     "並寫入這個檔案，或刪除這個檔案，然後重新啟動更新程式。"},
    {MessageId::EntrySizeNotNumber, 2,
     "伺服器更新清單 update3.dat 中 ARG2 的檔案大小「A"
     "RG1」不是有效的整數。更新清單已損壞，請稍後再試。"},
    {MessageId::EntryLineNotNumber, 2,
     "伺服器更新清單 update3.dat 中 ARG2 的本機清單行號"
     "「ARG1」不是有效的整數。更新清單已損壞，請稍後再試。"},
    {MessageId::CauseTimedOut, 0, "伺服器沒有及時回應"},
    {MessageId::CauseRefused, 0, "伺服器拒絕連線"},
    {MessageId::CauseClosed, 0, "伺服器關閉了連線"},
    {MessageId::CauseHostUnknown, 0, "無法查詢主機名稱"},
    {MessageId::CauseUnreachable, 0, "無法從這個網路連到伺服器"},
    {MessageId::CauseNotUpdateServer, 0, "它的回應不像更新伺服器"},
    {MessageId::CauseDataFromOther, 2, "資料連線來自 ARG1，而不是伺服器的位址 ARG2，已拒絕"},
    {MessageId::ServerFailed, 2,
     "ARG1：ARG2。請檢查網路連線與伺服器清單 "
     "isp0.dat，或稍後再試；若情況持續，請通知遊戲營運團隊。"},
    {MessageId::EntryNotAppliedLine, 2, "ARG1：ARG2"},
    {MessageId::ReasonUnknownType, 1, "類型字母「ARG1」不是 E、O 或 C"},
    {MessageId::ReasonNameRefused, 0,
     "這個項目指向遊戲資料夾以外的檔案，或 Windows 無法建立的檔名"},
    {MessageId::ReasonSentPastSize, 2,
     "伺服器傳送的 ARG2 超過更新清單所列的 ARG1 位元組，傳輸已在該處停止。請通知伺服器的管理者"},
    {MessageId::ReasonNotDelivered, 1, "伺服器沒有傳送 ARG1"},
    {MessageId::ReasonNotDeliveredBecause, 2, "伺服器沒有傳送 ARG1：ARG2"},
    {MessageId::ReasonAnnouncedOther, 3, "伺服器宣告 ARG2 有 ARG1 位元組，卻傳送了 ARG3 位元組"},
    {MessageId::ReasonSizeMismatch, 2,
     "伺服器傳送了 ARG1 位元組，但更新清單所列的大小是 ARG2 位元組"},
    {MessageId::ReasonDigestDiffers, 1,
     "伺服器為 ARG1 傳送的內容與更新清單所列的不同（SHA-256 不符）"},
    {MessageId::ReasonNotWritten, 1, "無法寫入 ARG1"},
    {MessageId::ReasonInUse, 1, "無法寫入 ARG1，可能有其他程式正在使用它"},
    {MessageId::ReasonMemberNotWritten, 0, "封裝檔中有檔案無法寫入"},
    {MessageId::ReasonMemberInUse, 0, "封裝檔中有檔案無法寫入，可能有其他程式正在使用它"},
    {MessageId::ReasonDownloadDamaged, 1, "下載的 ARG1 已損壞（不是有效的 gzip 資料）"},
    {MessageId::ReasonPastInstalledSize, 2,
     "檔案 ARG1 解壓縮後超過更新清單所列的 ARG2 "
     "位元組（installed-size=）：下載的不是發布的檔案。請通知伺服器的管理者"},
    {MessageId::ReasonPastMaxFile, 2,
     "檔案 ARG1 解壓縮後超過 ARG2 MiB，這是 FtpConfig.ini 中 [LIMITS] MAXFILEMB "
     "設定的上限；若要安裝這個檔案，請在那裡提高上限"},
    {MessageId::ReasonPackageCantOpen, 1, "無法開啟封裝檔：ARG1"},
    {MessageId::ReasonPackageCantRead, 1, "無法讀取封裝檔：ARG1"},
    {MessageId::ReasonPackageShort, 1, "封裝檔已損壞（比它 ARG1 位元組的目錄還短）"},
    {MessageId::ReasonPackageShortFile, 2, "封裝檔已損壞（比它 ARG1 位元組的目錄還短）：ARG2"},
    {MessageId::ReasonPackageDirectoryUnread, 1, "無法讀取封裝檔的目錄：ARG1"},
    {MessageId::ReasonPackageTooManyMembers, 2,
     "範圍檢查錯誤：封裝檔列出 ARG1 個檔案，最多只能有 ARG2 個"},
    {MessageId::ReasonPackageMembersPastLimit, 1, "封裝檔已損壞（其中的檔案合計超過 ARG1 位元組）"},

};

TEST(Form1TextsTest, OurTextsReadAsWrittenThroughTheSystemsCodePages) {
    const std::string_view args[] = {"ARG1", "ARG2", "ARG3"};
    for (const Written& w : kWritten) {
        SCOPED_TRACE(w.utf8);
        text::LocalText t, s;
        // One branch for each number of arguments, since the braced lists cannot be built from a
        // count. The last branch passes three, so a row with more would need a branch of its own.
        switch (w.arguments) {
            case 0:
                t = text::FormatText(w.id, 't');
                s = text::FormatText(w.id, 's');
                break;
            case 1:
                t = text::FormatText(w.id, 't', {args[0]});
                s = text::FormatText(w.id, 's', {args[0]});
                break;
            case 2:
                t = text::FormatText(w.id, 't', {args[0], args[1]});
                s = text::FormatText(w.id, 's', {args[0], args[1]});
                break;
            default:
                t = text::FormatText(w.id, 't', {args[0], args[1], args[2]});
                s = text::FormatText(w.id, 's', {args[0], args[1], args[2]});
                break;
        }
        // Big5 as the system reads it (the players' code page 950), and the GB2312 form as
        // the simplified Chinese code page reads it: both whole, no byte left over.
        EXPECT_EQ(platform::AnsiToUtf8(t.bytes, platform::kCodePageBig5), w.utf8);
        // Asks only that the bytes can be decoded as a whole; a wrong but valid character would
        // pass here. The wording is held by the Big5 comparison above.
        EXPECT_TRUE(platform::AnsiToUtf8(s.bytes, platform::kCodePageGbk).has_value());
    }
}

// The English box says a reason as the update run's own lines do, and the Chinese boxes say
// it in Chinese, for every reason an entry or its data can give.
TEST(Form1TextsTest, EveryReasonReadsInEnglishAsTheRunWordsIt) {
    using update::Reason;
    // All three are given to every reason, including those that use fewer; the comparison below
    // finds out which ones a text really carries.
    const std::vector<std::string> args = {"ARG1", "ARG2", "ARG3"};
    // Walks the enum by number, so its values must run without gaps between these two. A reason
    // added after PackageMembersPastLimit is not covered until the upper bound is moved.
    for (int code = static_cast<int>(Reason::UnknownType);
         code <= static_cast<int>(Reason::PackageMembersPastLimit); ++code) {
        SCOPED_TRACE(code);
        const update::EntryReason reason{static_cast<Reason>(code), args};
        const text::LocalText english = ReasonText(reason, 'n');
        EXPECT_EQ(english.bytes, update::EnglishReason(reason));
        // Needed beside the equality above, which two empty texts would satisfy.
        EXPECT_FALSE(english.bytes.empty());
        for (const char lang : {'t', 's'}) {
            const text::LocalText chinese = ReasonText(reason, lang);
            EXPECT_EQ(chinese.encoding, lang);
            ExpectChinese(chinese.bytes, lang);
            // Every argument the English form carries, the Chinese one carries too.
            for (const std::string& arg : args) {
                // Compares absence with absence, so it works both ways: a Chinese text fails if it
                // drops an argument the English one has, and also if it shows one the English one
                // leaves out.
                EXPECT_EQ(english.bytes.find(arg) == std::string::npos,
                          chinese.bytes.find(arg) == std::string::npos)
                    << arg;
            }
        }
    }
}

}  // namespace
}  // namespace orvane::app
