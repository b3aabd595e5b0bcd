/*
 * Checks the message texts that GetText and FormatText return for the language codes 't' (Big5),
 * 's' (GB2312) and 'n' (English). Two constant tables drive the main tests: one spells out the
 * bytes of all three forms, the other only the English form, leaving the Chinese forms to be
 * checked by their properties. For those, IsMappedBig5 first vouches for the traditional bytes,
 * and Big5ToGB then turns them into the expected simplified ones. The final test walks the whole
 * range of message ids, so it also reaches texts that neither table lists. The tests share nothing
 * but constants and can run in any order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/text/big5.h"
#include "ui/text/language.h"
#include "ui/text/messages.h"

namespace orvane::text {
namespace {

// One row feeds three lookups with the same id and number, one for each language code. The strings
// are compared as bytes, so the spelling, blanks and punctuation of the rows have to match the
// message table exactly, even where the English reads oddly.
struct Expected {
    MessageId id;
    // Handed to the lookup in every language, also where a form does not show it: Connecting with
    // 12 has "12" in the traditional form only. Rows whose texts carry no number pass 0, while
    // FilesRemaining with 0 does print it.
    std::int64_t number;
    // Literals in the rows are cut in two where a digit follows a hex escape. Such an escape
    // swallows every hex digit after it, so \xA4 directly followed by 1 would be read as the
    // single escape \xA41.
    std::string traditional;  // Big5
    std::string simplified;   // GB2312, written out independently of the table
    std::string english;
    // Used only in the failure trace, to tell apart rows that share an id, such as the three for
    // FilesRemaining.
    const char* what;
};

// Each text in its three forms, byte for byte. The simplified forms were encoded from the
// simplified characters, not produced by Big5ToGB, so they check the table too.
const Expected kThreeForms[] = {
    {MessageId::Connecting, 1,
     "\xB3\x73\xBD\x75\xA4\xA4"
     "1...",
     "\xC1\xAC\xCF\xDF\xD6\xD0...", "connecting...",
     "connecting, first attempt: number only in traditional"},
    {MessageId::Connecting, 12,
     "\xB3\x73\xBD\x75\xA4\xA4"
     "12...",
     "\xC1\xAC\xCF\xDF\xD6\xD0...", "connecting...", "connecting, twelfth attempt"},
    {MessageId::Disconnected, 0, "\xB3\x73\xBD\x75\xA4\xA4\xC2\x5F",
     "\xC1\xAC\xCF\xDF\xD6\xD0\xB6\xCF", "Disconnected", "disconnected"},
    {MessageId::FailedToInitialize, 0,
     "\xAA\xEC\xA9\x6C\xA4\xC6\xA5\xA2\xB1\xD1\xA1\x41\xBD\xD0\xB5\x79\xAB\xE1\xA6\x41\xB8\xD5",
     "\xB3\xF5\xCA\xBC\xBB\xAF\xCA\xA7\xB0\xDC\xA3\xAC\xC7\xEB\xC9\xD4\xE1\xE1\xD4\xD9\xCA\xD4",
     "Failed to initialize, try later, please", "failed to initialize"},
    {MessageId::FilesRemaining, 1,
     "\xC1\xD9\xA6\xB3"
     "1\xAD\xD3\xC0\xC9\xAE\xD7\xBB\xDD\xAD\x6E\xA7\xF3\xB7\x73",
     "\xBB\xB9\xD3\xD0"
     "1\xB8\xF6\xB5\xB5\xB0\xB8\xD0\xE8\xD2\xAA\xB8\xFC\xD0\xC2",
     "1file remain to be updated", "one file remains: singular, no blank"},
    {MessageId::FilesRemaining, 12,
     "\xC1\xD9\xA6\xB3"
     "12\xAD\xD3\xC0\xC9\xAE\xD7\xBB\xDD\xAD\x6E\xA7\xF3\xB7\x73",
     "\xBB\xB9\xD3\xD0"
     "12\xB8\xF6\xB5\xB5\xB0\xB8\xD0\xE8\xD2\xAA\xB8\xFC\xD0\xC2",
     "12files remain to be updated", "twelve files remain"},
    {MessageId::FilesRemaining, 0,
     "\xC1\xD9\xA6\xB3"
     "0\xAD\xD3\xC0\xC9\xAE\xD7\xBB\xDD\xAD\x6E\xA7\xF3\xB7\x73",
     "\xBB\xB9\xD3\xD0"
     "0\xB8\xF6\xB5\xB5\xB0\xB8\xD0\xE8\xD2\xAA\xB8\xFC\xD0\xC2",
     "0files remain to be updated", "zero is plural"},
    {MessageId::NothingToUpdate, 0,
     "\xA5\xD8\xAB\x65\xA8\x53\xA6\xB3\xBB\xDD\xAD\x6E\xA7\xF3\xB7\x73\xAA\xBA\xC0\xC9\xAE\xD7",
     "\xC4\xBF\xC7\xB0\xC3\xBB\xD3\xD0\xD0\xE8\xD2\xAA\xB8\xFC\xD0\xC2\xB5\xC4\xB5\xB5\xB0\xB8",
     "No files updateing needed", "nothing to update"},
    {MessageId::FilesUpdated, 0, "\xA7\xF3\xB7\x73\xA7\xB9\xA6\xA8",
     "\xB8\xFC\xD0\xC2\xCD\xEA\xB3\xC9", "files updated", "files updated"},
    {MessageId::FileInUse, 0,
     "\xC0\xC9\xAE\xD7\xA8\xCF\xA5\xCE\xA4\xA4\xB5\x4C\xAA\x6B\xA7\xF3\xB7\x73",
     "\xB5\xB5\xB0\xB8\xCA\xB9\xD3\xC3\xD6\xD0\xCE\xDE\xB7\xA8\xB8\xFC\xD0\xC2",
     "The file is useing", "file in use"},
    {MessageId::WebBusy, 0, "Web \xA6\xA3\xB8\x4C\xA4\xA4\xBD\xD0\xB5\x79\xAB\xE1\xA6\x41\xB8\xD5",
     "Web \xC3\xA6\xC2\xB5\xD6\xD0\xC7\xEB\xC9\xD4\xE1\xE1\xD4\xD9\xCA\xD4",
     "Web is busy, try later, please", "web busy"},
    {MessageId::ForceUpdateQuestion, 0,
     "\xAB\xF6\xA4\x55\xA1\x79\xB1\x6A\xA8\xEE\xA7\xF3\xB7\x73\xA1\x7A\xAB\xE1,"
     "\xA9\xD2\xA6\xB3\xA4\x55\xB8\xFC\xB1\x4E\xA7\xB9\xA5\xFE\xA7\xF3\xB7\x73\xA4\x40\xA6\xB8,"
     "\xB7\x7C\xAF\xD3\xA5\xCE\xB8\xFB\xAA\xF8\xAE\xC9\xB6\xA1,"
     "\xB1\x7A\xAC\x4F\xA7\x5F\xC4\x40\xB7\x4E?",
     "\xB0\xB4\xCF\xC2\xA1\xBA\xC7\xBF\xD6\xC6\xB8\xFC\xD0\xC2\xA1\xBB\xE1\xE1,"
     "\xCB\xF9\xD3\xD0\xCF\xC2\xD4\xD8\xBD\xAB\xCD\xEA\xC8\xAB\xB8\xFC\xD0\xC2\xD2\xBB\xB4\xCE,"
     "\xBB\xE1\xBA\xC4\xD3\xC3\xBD\xCF\xB3\xA4\xCA\xB1\xBC\xE4,"
     "\xC4\xFA\xCA\xC7\xB7\xF1\xD4\xB8\xD2\xE2?",
     "After pushing \"Compulsive update\" button, it will update all downloads completely and will "
     "take longer time. Are you sure you want to do it?",
     "force-update question"},
    {MessageId::ExitQuestion, 0, "\xA7\x41\xBD\x54\xA9\x77\xAD\x6E\xC2\xF7\xB6\x7D\xB6\xDC?",
     "\xC4\xE3\xC8\xB7\xB6\xA8\xD2\xAA\xC0\xEB\xBF\xAA\xC2\xF0?", "Are you sure to exit ?",
     "exit question"},
    {MessageId::OtherServer, 0, "\xA8\xE4\xA5\xA6", "\xC6\xE4\xCB\xFC", "Other", "other server"},
};

// Besides the bytes, the encoding tag is checked for each form, since it is what tells a caller
// how to decode them. A right text under a wrong tag would still be shown as garbage.
TEST(Messages, ThreeFormTextsAreByteExact) {
    for (const Expected& e : kThreeForms) {
        SCOPED_TRACE(e.what);
        const LocalText t = GetText(e.id, 't', e.number);
        const LocalText s = GetText(e.id, 's', e.number);
        const LocalText n = GetText(e.id, 'n', e.number);
        EXPECT_EQ(t.bytes, e.traditional);
        EXPECT_EQ(t.encoding, 't');
        EXPECT_EQ(s.bytes, e.simplified);
        EXPECT_EQ(s.encoding, 's');
        EXPECT_EQ(n.bytes, e.english);
        EXPECT_EQ(n.encoding, 'n');
        // Keeps this table and the one of single-form texts apart: an id belongs to one kind or
        // the other, and the last test relies on this answer to decide what to check.
        EXPECT_FALSE(IsSingleFormText(e.id));
    }
}

// Derives the expected simplified text from the traditional one at run time, so numbers outside
// the fixed rows are covered without writing out more bytes.
TEST(Messages, SimplifiedIsTheConvertedTraditionalWithTheNumberIn) {
    // The count is converted whole, digits included; the connecting text is the one whose
    // simplified form carries no number.
    for (std::int64_t n : {2, 99, 1234567}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(GetText(MessageId::FilesRemaining, 's', n).bytes,
                  Big5ToGB(GetText(MessageId::FilesRemaining, 't', n).bytes));
        // The comparison above would also hold if both forms had lost the number, so its presence
        // in the traditional text is checked on its own.
        EXPECT_NE(GetText(MessageId::FilesRemaining, 't', n).bytes.find(std::to_string(n)),
                  std::string::npos);
        // The same bytes are expected for each n, which shows that the number is really left out
        // and not just absent for one value.
        EXPECT_EQ(GetText(MessageId::Connecting, 's', n).bytes, "\xC1\xAC\xCF\xDF\xD6\xD0...");
    }
}

TEST(Messages, SingleFormTextsAreTheSameInEveryLanguage) {
    // Holds one byte string and one encoding for all languages, where Expected holds three strings
    // and takes the tag from the language asked for.
    struct Single {
        MessageId id;
        std::int64_t number;
        std::string bytes;
        // The encoding of the text itself, not of the language asked for. The launcher message
        // stays 't' even when 's' or 'n' is requested, so callers have to decode by the returned
        // tag.
        char encoding;
    };
    const Single singles[] = {
        {MessageId::PleaseWait, 0, "please wait...", 'n'},
        {MessageId::CloseGameLauncher, 0,
         "\xBD\xD0\xC3\xF6\xB3\xAC\xB9\x43\xC0\xB8\xB5\x7B\xA6\xA1(PlayGate.exe)"
         "\xB0\xF5\xA6\xE6\xC0\xC9",
         't'},
        {MessageId::ZeroPercent, 0, "0%", 'n'},
        {MessageId::ServerDialogTitle, 0, "Orvane Online Update", 'n'},
        {MessageId::AgreementBackgroundError, 0, "CoolForm1.Picture.LoadFromFile Error", 'n'},
        {MessageId::AgreementDisagreeError, 0,
         "image3.Picture.LoadFromFile(apps3 FTP\\FTP_cool_h_D_001b.bmp error", 'n'},
    };
    for (const Single& e : singles) {
        SCOPED_TRACE(e.bytes);
        EXPECT_TRUE(IsSingleFormText(e.id));
        // Also before the language is chosen: the launcher message is shown whatever happens.
        for (char lang : {'t', 's', 'n', '\0'}) {
            // The null code stands for no language chosen yet. Single-form texts have to come back
            // in full for it, whereas the next test expects GetText to give nothing for a
            // three-form text.
            const LocalText text = GetText(e.id, lang, e.number);
            EXPECT_EQ(text.bytes, e.bytes) << lang;
            EXPECT_EQ(text.encoding, e.encoding) << lang;
        }
    }
}

// An unknown code shows itself in two ways: ChooseText returns an empty optional, and GetText
// returns empty bytes with the encoding '\0'. Capital 'T' and 'N' are among the codes, so the
// match has to be case-sensitive.
TEST(Messages, NoThreeFormTextBeforeTheLanguageIsChosen) {
    for (char lang : {'\0', 'x', 'T', 'N'}) {
        // Printed as a number because the null code would be invisible as a character; the trace
        // then reads 0, 120, 84 or 78.
        SCOPED_TRACE(static_cast<int>(lang));
        EXPECT_FALSE(ChooseText(MessageId::Disconnected, lang).has_value());
        const LocalText text = GetText(MessageId::FilesRemaining, lang, 3);
        EXPECT_EQ(text.bytes, "");
        EXPECT_EQ(text.encoding, '\0');
    }
    // An assertion that stops the test, since the next line dereferences the optional and doing so
    // on an empty one is undefined. It also shows that the refusals above came from the language
    // code and not from the id.
    ASSERT_TRUE(ChooseText(MessageId::Disconnected, 'n').has_value());
    EXPECT_EQ(ChooseText(MessageId::Disconnected, 'n')->bytes, "Disconnected");
}

// Our own texts that name a file, a server or a line: the English form byte for byte, with
// the arguments ARG1, ARG2, ... put in.
struct Named {
    MessageId id;
    // How many of ARG1, ARG2, ARG3 the text takes. It has to stay between 0 and 3: WithArguments
    // passes at most three, and the test that reads this table indexes a three-element array with
    // it.
    int arguments;
    // The only form written out. An argument's place in the sentence is fixed here by its ARG
    // name, so swapped places in the English text make the comparison fail.
    std::string english;
};
const Named kNamedTexts[] = {
    {MessageId::NoServerSelected, 0,
     "No server is selected: isp1.dat remembers a choice that isp0.dat does not list. "
     "Please choose a server again, or delete isp1.dat."},
    {MessageId::ServerLineDamaged, 1,
     "The server list isp0.dat is damaged: the line \"ARG1\" has no valid port or "
     "time-out (fields 3 and 4 must be whole numbers). Please reinstall isp0.dat or "
     "ask the game's support."},
    {MessageId::ServerListEmpty, 0,
     "The server list isp0.dat names no server before its \"end\" line. Please reinstall"
     " isp0.dat or ask the game's support."},
    {MessageId::MalformedTrustKey, 2,
     "The setting [TRUST] KEY in ARG1 is not an Ed25519 public key (64 hex digits, or "
     "44 characters of base64): \"ARG2\". Nothing is updated. Please put the public key "
     "the game's publisher gives there (or remove the setting), then start the updater"
     " again."},
    {MessageId::ListRefused, 2,
     "The update list of the server ARG1 is refused: ARG2. It may not come from the "
     "game's publisher. No file is updated; please try again later or choose another "
     "server, and tell the game's operator if this goes on."},
    {MessageId::RefusedNoSignature, 0, "the list's signature update3.sig is missing"},
    {MessageId::RefusedBadSignatureFile, 0, "update3.sig does not hold a signature"},
    {MessageId::RefusedBadSignature, 0,
     "update3.dat is not signed by the key in FtpConfig.ini [TRUST] KEY"},
    {MessageId::RefusedBadHeader, 0,
     "the first line of update3.dat carries no serial number and expiry"},
    {MessageId::RefusedMissingDigest, 1, "line ARG1 of update3.dat has no valid sha256= field"},
    {MessageId::RefusedRollback, 2,
     "update3.dat has serial ARG1, older than the serial ARG2 already installed here"},
    {MessageId::RefusedExpired, 1, "update3.dat expired at ARG1"},
    {MessageId::ListUnreadable, 2,
     "The update list ARG1 just downloaded from ARG2 cannot be read. Please check the "
     "game folder's permissions and try again."},
    {MessageId::ListNotPlaced, 1,
     "The checked update list cannot be put in place as ARG1 (is it write-protected, "
     "or open in another program?). Please try again."},
    {MessageId::ListIncomplete, 3,
     "ARG1: update3.dat arrived incomplete (ARG2 of ARG3 bytes). Try again later."},
    {MessageId::NoFtpConnection, 1,
     "No FTP connection to download ARG1 with: the connection check did not reach an "
     "FTP server. Please restart the updater."},
    {MessageId::LocalListNotSaved, 1,
     "The list of installed versions ARG1 could not be written (disk full or "
     "write-protected?). The files are updated, but the next start will fetch them "
     "again unless the list can be saved when the updater closes."},
    {MessageId::EntryLineMissing, 3,
     "The update entry for ARG1 names line ARG2 of the local version list update2.dat,"
     " which has lines 1 to ARG3. Close the patcher and start it again to compare the "
     "lists afresh."},
    {MessageId::EntryLineMissingNoLines, 2,
     "The update entry for ARG1 names line ARG2 of the local version list update2.dat,"
     " which has no file lines. Close the patcher and start it again to compare the "
     "lists afresh."},
    {MessageId::EntrySizeNotNumber, 2,
     "'ARG1' is not a valid integer value (the size of ARG2 in the server's update list "
     "update3.dat). The update list is damaged: please try again later."},
    {MessageId::EntryLineNotNumber, 2,
     "'ARG1' is not a valid integer value (the local list line of ARG2 in the server's update "
     "list update3.dat). The update list is damaged: please try again later."},
    {MessageId::SerialNotRecorded, 1,
     "The serial of the accepted update list could not be recorded in ARG1 (disk full "
     "or write-protected?). The update goes on, but an older list could later be "
     "accepted unnoticed; please make the game folder writable, then start the updater"
     " again."},
    {MessageId::SecretTrustKey, 1,
     "The setting [TRUST] KEY in ARG1 holds a secret signing key, not the public key. Nothing is "
     "updated, and the setting is not shown. Please remove it at once and put the public key the "
     "game's publisher gives there, then start the updater again; and tell the game's operator, "
     "who must treat that secret key as leaked."},
    {MessageId::SerialUnreadable, 1,
     "The record of accepted update lists ARG1 is there but cannot be read. Nothing is updated, as "
     "an older list could otherwise be accepted. Please make the file readable, then start the "
     "updater again; ask the game's support if this goes on."},
    {MessageId::SerialDamaged, 1,
     "The record of accepted update lists ARG1 is damaged: it does not hold a serial number. "
     "Nothing is updated, as an older list could otherwise be accepted. Please ask the game's "
     "support for the current serial and write it in the file, or delete the file, then start the "
     "updater again."},

    {MessageId::FilesNotUpdated, 1, "ARG1 files not updated"},
    {MessageId::EntriesNotApplied, 3,
     "ARG1 of the ARG2 files to update could not be installed; they keep their old versions "
     "and the game is not up to date:\nARG3\nClose the patcher and start it again to try once "
     "more; if this goes on, tell the game's operator."},
    {MessageId::EntriesNotAppliedMore, 1, "(and ARG1 more files)"},
    {MessageId::LocalListUnknown, 1,
     "The list of installed versions ARG1 is empty or damaged (it does not begin with its "
     "AVWSEN line), so which files are installed is not known. Every file of the update list "
     "is taken as not installed: files that already match the list's installed-sha256= are "
     "kept without a download, the others are downloaded again."},
    {MessageId::ServerLineSkipped, 1,
     "The server list isp0.dat has a damaged line \"ARG1\" (fields 3 and 4 must be whole "
     "numbers): it is skipped and the other servers are tried. Please reinstall isp0.dat or "
     "ask the game's support."},
    {MessageId::ServerListMissing, 1,
     "The server list ARG1 is missing or cannot be read, so no server can be tried. Please "
     "reinstall the game (or put isp0.dat back in the game folder), then start the patcher "
     "again."},
    {MessageId::NoUsableList, 1,
     "Disconnected: no server gave an update list that could be used.\nARG1\nPlease check the "
     "network connection and try again later, or choose another server; if this goes on, tell "
     "the game's operator."},
    {MessageId::CauseHttpStatus, 1, "the server answered with HTTP status ARG1"},
    {MessageId::CauseNoServerList, 0, "no update3.dat on the server"},
    {MessageId::CauseNotHttp, 0, "the server's reply is not HTTP"},
    {MessageId::CauseHttps, 0, "https:// addresses are not supported; please use http://"},
    {MessageId::CauseLineSkipped, 0, "its line in isp0.dat is damaged and was skipped"},
    {MessageId::CauseListIncomplete, 2, "update3.dat arrived incomplete (ARG1 of ARG2 bytes)"},
    {MessageId::CauseNoConnection, 1, "no connection: ARG1"},
    {MessageId::LauncherRefused, 1,
     "The new game launcher ARG1 does not match the update list, so it was not put in "
     "place and has been removed; the game launcher already installed is started "
     "instead. Please start the updater again to download the new launcher, and tell the "
     "game's operator if this goes on."},
    {MessageId::CauseTimedOut, 0, "the server did not answer in time"},
    {MessageId::CauseRefused, 0, "the server refused the connection"},
    {MessageId::CauseClosed, 0, "the server closed the connection"},
    {MessageId::CauseHostUnknown, 0, "the host name could not be looked up"},
    {MessageId::CauseUnreachable, 0, "the server cannot be reached from this network"},
    {MessageId::CauseNotUpdateServer, 0, "it does not behave as an update server"},
    {MessageId::CauseDataFromOther, 2,
     "the data connection came from ARG1, not from the server's address ARG2, and was refused"},
    {MessageId::ServerFailed, 2,
     "ARG1: ARG2. Check the network connection and the server list isp0.dat, or try again later; "
     "if this goes on, tell the game's operator."},
    {MessageId::FileRemoved, 1, "ARG1: removed, the game no longer uses it"},
    {MessageId::FileNotRemoved, 1,
     "ARG1 is no longer part of the game but could not be deleted; close the program that "
     "uses it and run the patcher again."},
};

// True when `bytes` is ASCII and Big5 characters of the standard ranges only, each of which
// the table maps to a GB2312 character.
::testing::AssertionResult IsMappedBig5(const std::string& bytes) {
    // The loop header has no step because characters differ in width: the ASCII branch moves on by
    // one byte, the end of the body by two.
    for (std::size_t i = 0; i < bytes.size();) {
        // Plain char may be signed, and a lead byte such as 0xA7 would then be negative and pass
        // for ASCII in the test below.
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // At the end of the string substr gives back what is left, so a lead byte with nothing
        // after it yields a view of length 1 instead of reading past the end.
        const std::string_view pair = std::string_view(bytes).substr(i, 2);
        const int index = Big5Index(pair);
        // Joins both bytes into one number: 0xA7 and 0x41 give 0xA741. A lone lead byte gets 0 as
        // its second half, and 0xA700 still lies inside the second range below, so the ranges
        // alone do not catch a cut character.
        const unsigned code =
            (lead << 8) | static_cast<unsigned char>(pair.size() > 1 ? pair[1] : 0);
        // Leaves out codes between and after the three blocks, such as 0xC6A1 or 0xF9D6, which are
        // vendor extensions and not standard Big5. Only the joined number is compared, so a second
        // byte that is not valid in Big5 can still fall inside a range; IsBig5Char is asked as
        // well for that reason.
        const bool standard = (code >= 0xA140 && code <= 0xA3BF) ||
                              (code >= 0xA440 && code <= 0xC67E) ||
                              (code >= 0xC940 && code <= 0xF9D5);
        // Has to come before the table lookup: a negative index converted to std::size_t would
        // become a huge subscript.
        if (!IsBig5Char(pair) || index < 0 || !standard) {
            return ::testing::AssertionFailure() << "no Big5 character at byte " << i;
        }
        // A valid Big5 character may still lack a simplified form in the table. It gets a message
        // of its own, so a failure tells a gap in the mapping from broken bytes.
        if (Big5GBTable[static_cast<std::size_t>(index)] == kNoCounterpart) {
            return ::testing::AssertionFailure()
                   << "no GB2312 form for the character at byte " << i;
        }
        // Steps over both bytes, since the second one can be in the ASCII range: in \xB5\x4C the
        // 0x4C belongs to the character and is not a letter L.
        i += 2;
    }
    // An empty string ends up here too, as the loop never runs. Callers that need some text have
    // to check for that themselves, as the last test does.
    return ::testing::AssertionSuccess();
}

// FormatText with the first `count` of ARG1, ARG2, ARG3.
LocalText WithArguments(MessageId id, char lang, int count) {
    // The length of a braced list is fixed in the source, so each count needs a call of its own.
    // Any count other than 0, 1 or 2 takes the default branch and gets three arguments.
    switch (count) {
        case 0:
            return FormatText(id, lang);
        case 1:
            return FormatText(id, lang, {"ARG1"});
        case 2:
            return FormatText(id, lang, {"ARG1", "ARG2"});
        default:
            return FormatText(id, lang, {"ARG1", "ARG2", "ARG3"});
    }
}

// The Chinese forms are not spelled out, so several weaker checks together stand in for the bytes:
// valid characters, a text that differs from the English, each argument present, and a simplified
// form that equals the converted traditional one.
TEST(Messages, NamedTextsHaveThreeFormsWithTheirArgumentsIn) {
    // Has to list the same names, in the same order, as the calls in WithArguments, because the
    // search below looks for them by position.
    const std::string_view args[] = {"ARG1", "ARG2", "ARG3"};
    for (const Named& e : kNamedTexts) {
        SCOPED_TRACE(e.english);
        const LocalText t = WithArguments(e.id, 't', e.arguments);
        const LocalText s = WithArguments(e.id, 's', e.arguments);
        const LocalText n = WithArguments(e.id, 'n', e.arguments);
        EXPECT_EQ(n.bytes, e.english);
        EXPECT_EQ(n.encoding, 'n');
        EXPECT_EQ(t.encoding, 't');
        EXPECT_EQ(s.encoding, 's');
        EXPECT_TRUE(IsMappedBig5(t.bytes));
        // Catches a traditional form left in English, which IsMappedBig5 would accept because it
        // is plain ASCII.
        EXPECT_NE(t.bytes, n.bytes);
        // Converting the whole text works as a check here because the arguments are ASCII. With a
        // Big5 argument the two sides would differ, since FormatText leaves arguments unconverted.
        EXPECT_EQ(s.bytes, Big5ToGB(t.bytes));
        EXPECT_FALSE(IsSingleFormText(e.id));
        for (const LocalText* form : {&t, &s}) {
            // A percent sign marks a place for an argument, so one left over means a place that
            // was not filled. It follows that these texts cannot contain a literal percent sign
            // without failing here.
            EXPECT_EQ(form->bytes.find('%'), std::string::npos) << form->encoding;
            for (int a = 0; a < e.arguments; ++a) {
                // The failure message joins the encoding and a zero-based position: "s0" means
                // that ARG1 is missing from the simplified form.
                EXPECT_NE(form->bytes.find(args[a]), std::string::npos) << form->encoding << a;
            }
        }
    }
}

TEST(Messages, NamedTextsPutTheirArgumentsInAsTheyAre) {
    // A name in Big5 (許 ends in a backslash byte) keeps its bytes in the simplified form:
    // names are the file system's, never converted.
    const std::string name = "data\\\xB3\x5C.dat";
    // The simplified form is the telling one, because it is the form whose own text equals a
    // conversion from Big5; a name converted along with it would no longer match the file on disk.
    const LocalText s = FormatText(MessageId::LocalListNotSaved, 's', {name});
    EXPECT_NE(s.bytes.find(name), std::string::npos);
    // Together with the line above this needs a name that the conversion really changes. With a
    // plain ASCII name both searches would look for the same bytes and could not both succeed.
    EXPECT_EQ(s.bytes.find(Big5ToGB(name)), std::string::npos);
    // One pass: an argument's own "%2" is not a place; missing arguments leave nothing.
    EXPECT_EQ(FormatText(MessageId::RefusedRollback, 'n', {"%2"}).bytes,
              "update3.dat has serial %2, older than the serial  already installed here");
    // Boxes need a text before the language is chosen: the English one.
    for (char lang : {'\0', 'x'}) {
        const LocalText text = FormatText(MessageId::ServerListEmpty, lang);
        // GetText gives empty bytes and '\0' for these same codes; FormatText falls back instead.
        // The tag has to say 'n' rather than repeat the code asked for, or a caller could not
        // decode the text.
        EXPECT_EQ(text.encoding, 'n');
        EXPECT_EQ(text.bytes, FormatText(MessageId::ServerListEmpty, 'n').bytes);
    }
}

// Every three-form text of the table, whatever its arguments: each argument goes in every
// form, no place is left over, and each traditional character has a simplified one.
TEST(Messages, EveryTextOfTheTableTakesItsArgumentsInEachForm) {
    // Nine is the most that one digit can tell apart: "ARG10" would contain "ARG1", and the search
    // below would then find an argument that is not there.
    const std::initializer_list<std::string_view> nine = {"ARG1", "ARG2", "ARG3", "ARG4", "ARG5",
                                                          "ARG6", "ARG7", "ARG8", "ARG9"};
    // Counts through the ids as numbers, which relies on the enumerators running from 0 to
    // kMessageCount - 1 without gaps. A message added within that range is checked with no change
    // here.
    for (std::size_t i = 0; i < kMessageCount; ++i) {
        const auto id = static_cast<MessageId>(i);
        SCOPED_TRACE(std::string(MessageName(id)));
        if (IsSingleFormText(id)) {
            // Single-form texts leave the loop here, as the checks below ask for a form in each
            // language; all that is required of them is that they take no arguments.
            EXPECT_EQ(ArgumentCount(id), 0u);
            continue;
        }
        const LocalText t = FormatText(id, 't', nine);
        // Done once outside the language loop because only the traditional form is Big5.
        EXPECT_TRUE(IsMappedBig5(t.bytes));
        for (char lang : {'t', 's', 'n'}) {
            const LocalText form = FormatText(id, lang, nine);
            // Shows that the form asked for exists: a fallback to English would come back tagged
            // 'n' for 't' or 's'.
            EXPECT_EQ(form.encoding, lang);
            EXPECT_FALSE(form.bytes.empty());
            EXPECT_EQ(form.bytes.find('%'), std::string::npos) << lang;
            for (std::size_t a = 0; a < nine.size(); ++a) {
                // An initializer_list has no subscript operator, so the element is reached through
                // its begin pointer.
                const bool taken = form.bytes.find(*(nine.begin() + a)) != std::string::npos;
                // Compares both ways. For a count of 2, ARG1 and ARG2 have to appear and ARG3 to
                // ARG9 must not, so this finds a form that drops an argument as well as one that
                // uses more than ArgumentCount reports.
                EXPECT_EQ(taken, a < ArgumentCount(id)) << lang << " ARG" << a + 1;
            }
        }
    }
}

}  // namespace
}  // namespace orvane::text
