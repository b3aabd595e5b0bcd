// The publisher's building blocks: digest, gzip members, served names, patterns, versions
// and name checks. The whole command is tested through orvane-tool in tests/tools/publish*.sh.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <unordered_map>

#include "platform/error.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_keys.h"
#include "update/digest.h"
#include "update/entry_bounds.h"
#include "update/gzip_buffer.h"
#include "update/list_line.h"
#include "update/package.h"
#include "update/publish.h"
#include "update/publish_gzip.h"
#include "update/publish_names.h"
#include "update/signed_list.h"

namespace orvane::update {
namespace {

// Hashes the whole message in a single Update, which gives the reference that the piecewise run in
// the test below has to reach as well.
std::string Digest(std::string_view bytes) {
    Sha256 sha;
    sha.Update(bytes);
    return sha.HexDigest();
}

TEST(PublishDigest, KnownVectorsWholeAndInPieces) {
    struct Row {
        std::string message;
        const char* digest;
    };
    const Row rows[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 56 bytes: the length no longer fits the first block's padding.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message.substr(0, 20));
        EXPECT_EQ(Digest(row.message), row.digest);
        // Pieces of awkward sizes that cross block boundaries everywhere.
        Sha256 pieces;
        // Steps run 1, 14, 27, 40 and so on up to 105, then wrap to 21 (105 % 97 + 13). After the
        // first they stay within 13 to 109, so pieces fall both below and above SHA-256's 64-byte
        // block. The empty message skips the loop, which checks that a hash with no Update at all
        // still finishes correctly.
        std::size_t at = 0;
        for (std::size_t step = 1; at < row.message.size(); step = step % 97 + 13) {
            // The clamp makes the last piece end exactly at the message's end: "abc" is fed as 1
            // byte and then 2, although the second step is 14.
            const std::size_t n = std::min(step, row.message.size() - at);
            pieces.Update(row.message.data() + at, n);
            at += n;
        }
        EXPECT_EQ(pieces.HexDigest(), row.digest);
        EXPECT_TRUE(IsHexDigest(row.digest));
    }
    // This is the valid digest of the empty message in upper case, so only its case can be the
    // reason for refusal. "abc" consists of hex digits but is too short.
    EXPECT_FALSE(IsHexDigest("E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855"));
    EXPECT_FALSE(IsHexDigest("abc"));
}

TEST(PublishGzip, MembersDecodeAndAreTheSameEveryTime) {
    // A fixed seed gives the same bytes in every run, so a failure can be repeated. The noise
    // hardly compresses, while the text built below is the opposite extreme.
    std::mt19937 random(7);
    std::string noise(200000, '\0');
    for (char& c : noise) {
        c = static_cast<char>(random());
    }
    std::string text;
    while (text.size() < 3 * 1024 * 1024) {
        text += "a line of a game's settings file, again and again\r\n";
    }
    for (const std::string& data : {std::string(), std::string("x"), noise, text}) {
        SCOPED_TRACE(data.size());
        const std::string member = GzipDeterministic(data);
        // 18 bytes are the least a gzip member's frame takes: a 10-byte header and an 8-byte
        // trailer with the CRC and the length. ASSERT stops here on a shorter result, before the
        // header is cut out of it. The expected header is built with an explicit length because a
        // gzip header can contain zero bytes, at which a plain C string would end.
        ASSERT_GE(member.size(), 18u);
        EXPECT_EQ(member.substr(0, 10),
                  std::string(reinterpret_cast<const char*>(kPublishedGzipHeader), 10));
        EXPECT_EQ(GunzipBuffer(member), data);
        // A second call on the same data must give identical bytes, not merely bytes that decode
        // alike.
        EXPECT_EQ(GzipDeterministic(data), member);
    }
    // The text is a little over 3 MiB, so its member must stay below roughly 157,000 bytes. This
    // catches a member that decodes correctly but was merely stored.
    EXPECT_LT(GzipDeterministic(text).size(), text.size() / 20);
}

TEST(PublishNames, ServedNames) {
    struct Row {
        std::string local;
        const char* suffix;
        const char* remote;
    };
    // A backslash is served as "+", and a byte that cannot stand as it is becomes "~" and two
    // upper-case hex digits. "+" and "~" are therefore escaped themselves: "x+y" gives "x~2By" and
    // cannot be mistaken for folder x with file y. A local name that already ends in ".gz", in
    // either case, has that dot escaped, so plain "music.gz" stays apart from the compressed form
    // of "music". "music.gzip" lacks that ending and is left alone.
    const Row rows[] = {
        {"readme.txt", "", "readme.txt"},
        {"data\\sub\\a-b_c.dat", ".gz", "data+sub+a-b_c.dat.gz"},
        {"x+y~z%", "", "x~2By~7Ez~25"},
        {"\xA4\xA4\xA4\xE5\\\xC0\xC9.txt", "", "~A4~A4~A4~E5+~C0~C9.txt"},
        {"music.gz", "", "music~2Egz"},
        {"music.GZ", ".gz", "music~2EGZ.gz"},
        {"music.gzip", "", "music.gzip"},
        {"PlayGate.exe.tmp", ".gz", "PlayGate.exe.tmp.gz"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.local);
        EXPECT_EQ(RemoteNameFor(row.local, row.suffix), row.remote);
    }
}

TEST(PublishNames, LongNamesAreCutButStayDistinct) {
    // The two names have 151 characters and differ only in the last one, which a plain cut would
    // drop. The shortened name must therefore still depend on the whole local name, keep its
    // suffix, and come out the same on each call.
    const std::string stem(150, 'n');
    const std::string a = RemoteNameFor(stem + "a", ".gz");
    const std::string b = RemoteNameFor(stem + "b", ".gz");
    EXPECT_EQ(a.size(), kMaxRemoteNameLength);
    EXPECT_EQ(a.substr(a.size() - 3), ".gz");
    EXPECT_NE(a, b);
    EXPECT_EQ(RemoteNameFor(stem + "a", ".gz"), a);
    // The boundary case: a stem of the limit less 3, plus the 3 characters of ".gz", is exactly as
    // long as allowed and must not be shortened.
    const std::string exact(kMaxRemoteNameLength - 3, 'n');
    EXPECT_EQ(RemoteNameFor(exact, ".gz"), exact + ".gz");
}

// Served names must differ whenever the players' systems tell the local names apart, also on
// a server that ignores case, and a plain file's name is never a compressed file's.
TEST(PublishNames, DistinctLocalNamesNeverShareAServedName) {
    // The alphabet holds what the naming rules treat specially: letters that can spell ".gz" in
    // both cases, the separator, "+" and "~", the characters of the escape "~2E", and two high
    // bytes. Random names of 1 to 8 characters thus often look like an escape or a compressed
    // name.
    const std::string alphabet = "aAgGzZ.\\+~2E_-\xA4\xE5";
    std::mt19937 random(11);
    std::unordered_map<std::string, std::string> byServed;  // folded served name -> local
    for (int i = 0; i < 20000; ++i) {
        std::string local;
        const int length = 1 + static_cast<int>(random() % 8);
        for (int j = 0; j < length; ++j) {
            local.push_back(alphabet[random() % alphabet.size()]);
        }
        // Local names that fold to the same bytes count as one file, so they may share a served
        // name. The key recorded below uses the folded form for this reason.
        std::string foldedLocal = local;
        for (char& c : foldedLocal) {
            c = FoldNameByte(c);
        }
        for (const char* suffix : {"", ".gz"}) {
            std::string served = RemoteNameFor(local, suffix);
            EXPECT_EQ(served.find('\\'), std::string::npos);
            // Folding the served name as well stands in for a server that ignores case: two names
            // differing only in case collide in the map here.
            for (char& c : served) {
                c = FoldNameByte(c);
            }
            // The suffix is part of the key, so plain "a.gz" ("a.gz|") and compressed "a"
            // ("a|.gz") count as different and would fail if they met under one served name. "|"
            // is not in the alphabet, which keeps the key unambiguous.
            const std::string key = foldedLocal + "|" + suffix;
            // emplace keeps the first holder of a served name. Short random names do repeat, so a
            // second arrival is an error only when its key differs.
            const auto [it, added] = byServed.emplace(served, key);
            if (!added) {
                EXPECT_EQ(it->second, key) << "served name " << served;
            }
        }
    }
}

TEST(PublishNames, Patterns) {
    struct Row {
        const char* pattern;
        const char* path;
        bool matches;
    };
    const Row rows[] = {
        {"*.htm", "news.htm", true},
        {"*.htm", "web/page.HTM", true},  // no folder in the pattern: the file name alone
        {"*.htm", "news.html", false},
        {"web/*.htm", "web/page.htm", true},
        {"web\\*.htm", "web/page.htm", true},
        {"web/*.htm", "web/sub/page.htm", false},
        {"web/**.htm", "web/sub/page.htm", true},
        {"**/*.ogg", "music.ogg", true},
        {"**/*.ogg", "sound/music/a.ogg", true},
        {"data/?.dat", "data/a.dat", true},
        {"data/?.dat", "data/ab.dat", false},
        {"?.txt", "\xE4\xB8\xAD.txt", true},  // one character, however many UTF-8 bytes
        {"/readme.txt", "readme.txt", true},
        {"/readme.txt", "doc/readme.txt", false},
        {"readme.txt", "doc/readme.txt", true},
        {"*", "a/b", true},
        {"a*", "b/a", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.pattern) + " " + row.path);
        EXPECT_EQ(MatchesPattern(row.pattern, row.path), row.matches);
    }
}

TEST(PublishNames, Launcher) {
    // Case is ignored, but the whole path must match: the same file name in a subfolder is an
    // ordinary file, and so is a longer name that merely begins alike.
    EXPECT_TRUE(IsLauncherPath("PlayGate.exe"));
    EXPECT_TRUE(IsLauncherPath("playgate.EXE"));
    EXPECT_FALSE(IsLauncherPath("bin/PlayGate.exe"));
    EXPECT_FALSE(IsLauncherPath("PlayGate.exe.bak"));
}

TEST(PublishVersions, AboveEverythingBefore) {
    struct Row {
        std::optional<std::string> highest;
        std::optional<std::string> base;
        const char* next;
    };
    // Without a base, trailing digits are counted up at their width. Where that would overflow, a
    // digit is appended instead: "99" becomes "990". A version ending in a letter gets a "1". With
    // a base, a two-digit counter follows it, starting at 01 or one above the two digits the
    // highest version has there: after "2026122101", base "2026" sees 12 and gives "202613". That
    // this ranks above "2026122101" shows the order is not by numeric value.
    const Row rows[] = {
        {std::nullopt, std::nullopt, "0000000001"},
        {"0000000001", std::nullopt, "0000000002"},
        {"0000000009", std::nullopt, "0000000010"},
        {"0000000099", std::nullopt, "0000000100"},
        {"99", std::nullopt, "990"},
        {"1.9", std::nullopt, "1.90"},
        {"abc", std::nullopt, "abc1"},
        {"a9z", std::nullopt, "a9z1"},
        {std::nullopt, "20261221", "2026122101"},
        {"0000000007", "20261221", "2026122101"},
        {"2026122101", "20261221", "2026122102"},
        {"2026122107", "20261221", "2026122108"},
        {"2026122199", "20261222", "2026122201"},
        {"2026122101", "2026", "202613"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.highest.value_or("-") + " " + row.base.value_or("-"));
        const std::string next = NextVersion(row.highest, row.base);
        EXPECT_EQ(next, row.next);
        if (row.highest) {
            EXPECT_GT(CompareVersions(next, *row.highest), 0);
        }
    }
}

TEST(PublishVersions, UnusableBases) {
    const std::optional<std::string> none;
    // The counter after this base already stands at 99, so no two-digit successor is left. In the
    // next line "3" ranks above whatever begins with "20261221". The remaining bases are unusable
    // by themselves: one with a space, an empty one and one of 40 digits.
    EXPECT_THROW(NextVersion(std::string("2026122199"), std::string("20261221")), Error);
    EXPECT_THROW(NextVersion(std::string("3"), std::string("20261221")), Error);
    EXPECT_THROW(NextVersion(none, std::string("2026 12")), Error);
    EXPECT_THROW(NextVersion(none, std::string()), Error);
    EXPECT_THROW(NextVersion(none, std::string(40, '1')), Error);
}

TEST(PublishNames, ComponentsThatCannotBePublished) {
    struct Row {
        std::string utf8;
        std::string codePage;
        bool refused;
    };
    // Each component is given in UTF-8 and in the players' code page. Windows device names are
    // refused in any case and also with an extension, but only as the whole stem, so "console.txt"
    // passes. A trailing dot is refused, a leading one is not.
    const Row rows[] = {
        {"readme.txt", "readme.txt", false},
        {"con sent.txt", "con sent.txt", true},
        {"tab\there", "tab\there", true},
        {"back\\slash", "back\\slash", true},
        {"a:b", "a:b", true},
        {"what?", "what?", true},
        {"CON", "CON", true},
        {"con.txt", "con.txt", true},
        {"Com1.dat", "Com1.dat", true},
        {"LPT9", "LPT9", true},
        {"COM0", "COM0", false},
        {"console.txt", "console.txt", false},
        {"data.", "data.", true},
        {".hidden", ".hidden", false},
        {"\xE8\xA8\xB1.txt", "\xB3\x5C.txt", false},  // 許 in Big5 ends in the byte 0x5C
        {"\xE4\xB8\xAD.txt", "\xA4\xA4.txt", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.utf8);
        EXPECT_EQ(ComponentProblem(row.utf8, row.codePage).has_value(), row.refused);
    }
    // This check takes a whole local path, so backslashes are separators here and allowed, unlike
    // within a component. A ".." is refused at the start as well as in the middle.
    EXPECT_TRUE(LocalNameProblem("..\\x").has_value());
    EXPECT_TRUE(LocalNameProblem("data\\..\\x").has_value());
    EXPECT_TRUE(LocalNameProblem("").has_value());
    EXPECT_FALSE(LocalNameProblem("data\\sub\\x.dat").has_value());
}

// Stopping in the middle (Ctrl-C in the tool) removes the work folder and leaves the earlier
// publication as it was.
TEST(Publish, StoppedHalfwayLeavesTheOutputAsItWas) {
    namespace fs = std::filesystem;
    test::TempDir dir;
    const fs::path base(dir.Path());
    dir.Write("src/a.dat", std::string(3 << 20, 'a'));
    dir.Write("src/b.dat", "b");
    PublishOptions options;
    options.source = base / "src";
    options.output = base / "out";
    options.codePageName = "test";
    // The names used here are plain ASCII, so passing the bytes through unchanged is a sufficient
    // conversion.
    options.toCodePage = [](std::string_view utf8) { return std::optional<std::string>(utf8); };
    std::vector<std::string> shown;
    options.progress = [&](std::size_t index, std::size_t count, const std::string& name) {
        shown.push_back(std::to_string(index) + "/" + std::to_string(count) + " " + name);
    };
    const PublishSummary first = Publish(options);
    EXPECT_EQ(first.newFiles, 2);
    ASSERT_EQ(shown.size(), 2u);
    // Progress is reported once for each of the two files, and its index counts from 0.
    EXPECT_EQ(shown[0].substr(0, 4), "0/2 ");
    EXPECT_NE(shown[0].find("a.dat"), std::string::npos);
    const std::string list = dir.Read("out/update3.dat");

    // The length stays the same and only the bytes differ, so the second run has a changed file to
    // work on.
    dir.Write("src/a.dat", std::string(3 << 20, 'c'));
    // The callback throws at its second call, when the run is already under way. Publish must let
    // the Error out and not call the checkpoint again, which the count of exactly 2 confirms.
    int pieces = 0;
    options.checkpoint = [&] {
        if (++pieces == 2) {
            throw Error("stopped");
        }
    };
    EXPECT_THROW(Publish(options), Error);
    EXPECT_EQ(pieces, 2);
    EXPECT_EQ(dir.Read("out/update3.dat"), list);
    // A work folder left next to the output would show up in this listing. The names are sorted
    // because directory_iterator gives them in no fixed order.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(base)) {
        left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"out", "src"}));
}

}  // namespace
}  // namespace orvane::update

namespace orvane::update {
namespace {

// --sign: the header starts with the serial and expiry (then the publisher's own fields),
// update3.sig verifies over the list with the key's public half, the next publication's
// serial is one above, and an unsigned publication over it carries no stale signature.
// Options that publish BASE/src into BASE/out, signed with a fixed key at a fixed time.
PublishOptions SignedOptions(const std::filesystem::path& base) {
    // The fixed clock makes the expiry in the header predictable. Serial and expiry days are left
    // to the callers.
    PublishOptions options;
    options.source = base / "src";
    options.output = base / "out";
    options.codePageName = "test";
    options.toCodePage = [](std::string_view utf8) { return std::optional<std::string>(utf8); };
    options.signingKey = orvane::test::FixedEd25519Key(0);
    options.now = 1'800'000'000;
    return options;
}

TEST(Publish, SignedListsVerifyAndTheirSerialRises) {
    namespace fs = std::filesystem;
    test::TempDir dir;
    const fs::path base(dir.Path());
    dir.Write("src/a.dat", "alpha");
    dir.Write("src/b.txt", "beta");
    PublishOptions options = SignedOptions(base);
    // A copy is kept because options.signingKey is reset further down and put back later; its
    // public half checks all the lists in between.
    const Ed25519SecretKey key = *options.signingKey;
    options.expiresDays = 7;

    const PublishSummary first = Publish(options);
    ASSERT_EQ(first.serial, std::optional<std::uint64_t>(1));
    const std::string list = dir.Read("out/update3.dat");
    const std::string signature = dir.Read("out/update3.sig");
    const std::string header = list.substr(0, list.find("\r\n"));
    EXPECT_EQ(header, FormatSignedListHeader({1, 1'800'000'000 + 7 * 86400}) +
                          " orvane-publish highest=0000000001");
    const ListCheck check =
        CheckSignedList(list, signature, key.publicKey, std::nullopt, options.now);
    EXPECT_EQ(check.verdict, ListVerdict::Accepted) << check.reason;
    // The list expires after 7 days, so a clock 8 days ahead is one day too late. Signature and
    // serial are the same as in the accepted check above.
    EXPECT_EQ(CheckSignedList(list, signature, key.publicKey, std::nullopt, options.now + 8 * 86400)
                  .verdict,
              ListVerdict::Expired);

    dir.Write("src/a.dat", "alpha, changed");
    const PublishSummary second = Publish(options);
    EXPECT_EQ(second.serial, std::optional<std::uint64_t>(2));
    EXPECT_EQ(second.changedFiles, 1);
    const std::string list2 = dir.Read("out/update3.dat");
    EXPECT_NE(list2.find("orvane-publish highest=0000000002"), std::string::npos);
    // The serial passed in equals the list's own, 2, and the list is still accepted: only a lower
    // one would be a step back.
    EXPECT_EQ(
        CheckSignedList(list2, dir.Read("out/update3.sig"), key.publicKey, 2, options.now).verdict,
        ListVerdict::Accepted);

    // Without a key over a signed list: refused unless the operator says so, OUT untouched.
    options.signingKey.reset();
    // A try block instead of EXPECT_THROW, since the message matters too: it must name the option
    // that permits this and the players' setting it affects.
    try {
        Publish(options);
        ADD_FAILURE() << "an unsigned publication over a signed list went through";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("--unsigned"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("[TRUST] KEY"), std::string::npos) << e.what();
    }
    EXPECT_EQ(dir.Read("out/update3.dat"), list2);
    options.allowUnsigned = true;
    dir.Write("src/a.dat", "alpha, changed again");
    Publish(options);
    EXPECT_FALSE(fs::exists(base / "out/update3.sig"));
    const std::string unsignedList = dir.Read("out/update3.dat");
    // The serial is carried on, so the next signed list goes above what players accepted.
    EXPECT_EQ(unsignedList.substr(0, unsignedList.find("\r\n")),
              "orvane-publish highest=0000000003 highest-serial=2");
    options.allowUnsigned = false;
    Publish(options);  // unsigned over unsigned: nothing to lose
    options.signingKey = key;
    // Two unsigned publications lie in between. They use up no serial but must both hand on the 2,
    // or this one could not arrive at 3.
    const PublishSummary resigned = Publish(options);
    EXPECT_EQ(resigned.serial, std::optional<std::uint64_t>(3));
    EXPECT_EQ(CheckSignedList(dir.Read("out/update3.dat"), dir.Read("out/update3.sig"),
                              key.publicKey, 2, options.now)
                  .verdict,
              ListVerdict::Accepted);
}

TEST(Publish, AGivenSerialGoesBelowThePublishedOneOnlyWithForce) {
    namespace fs = std::filesystem;
    test::TempDir dir;
    const fs::path base(dir.Path());
    dir.Write("src/a.dat", "alpha");
    PublishOptions options = SignedOptions(base);
    options.serial = 40;  // recovery into an empty OUT: players have 39
    ASSERT_EQ(Publish(options).serial, std::optional<std::uint64_t>(40));
    // The cases build on one another in the same output folder, so their order matters: 40 is
    // published at first, "above" raises it to 41, the forced case takes it down to 12, and the
    // highest serial then follows without force.
    const struct {
        const char* name;
        std::uint64_t serial;
        bool force;
        std::optional<std::uint64_t> published;  // nothing: refused
    } cases[] = {
        {"equal", 40, false, std::nullopt},
        {"below", 12, false, std::nullopt},
        {"above", 41, false, 41},
        {"below, forced", 12, true, 12},
        {"the highest", kMaxSerial, false, kMaxSerial},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = dir.Read("out/update3.dat");
        options.serial = c.serial;
        options.force = c.force;
        if (!c.published) {
            EXPECT_THROW(Publish(options), Error);
            EXPECT_EQ(dir.Read("out/update3.dat"), before);
            continue;
        }
        EXPECT_EQ(Publish(options).serial, c.published);
        // Reads the serial back from the written list, so that the summary and the file are both
        // checked.
        EXPECT_EQ(ParseSignedListHeader(dir.Read("out/update3.dat"))->serial, *c.published);
    }
    // Past the highest there is no next serial.
    options.serial.reset();
    // With no serial given, the next would be one above the published kMaxSerial. The run must
    // fail instead of wrapping round.
    EXPECT_THROW(Publish(options), Error);

    // A carried serial that is no number: no guess at what players have.
    dir.Write("out/update3.dat", "orvane-publish highest=0000000001 highest-serial=1x\r\n");
    // "1x" begins with a digit, so a lenient parser would read it as 1 and choose a serial too
    // low. The error must point to the option with which the operator states the serial.
    try {
        Publish(options);
        ADD_FAILURE() << "a damaged highest-serial= was taken";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("--serial N"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace orvane::update

namespace orvane::update {
namespace {

// Every line records the installed size after its digests, the size of the file as the game
// holds it (a package: its decoded container), and the patcher reads it back as its bound.
TEST(Publish, EveryLineRecordsItsInstalledSize) {
    namespace fs = std::filesystem;
    test::TempDir dir;
    const fs::path base(dir.Path());
    dir.Write("src/a.dat", std::string(50000, 'a'));  // compresses: "E"
    dir.Write("src/b.txt", "beta");                   // plain: "O"
    dir.Write("src/pack/one.dat", std::string(3000, '1'));
    dir.Write("src/pack/two.dat", std::string(4000, '2'));
    PublishOptions options;
    options.source = base / "src";
    options.output = base / "out";
    options.codePageName = "test";
    options.toCodePage = [](std::string_view utf8) { return std::optional<std::string>(utf8); };
    options.plainPatterns = {"*.txt"};
    options.packageDirs = {"pack"};
    Publish(options);
    const std::vector<std::string> lines = SplitLines(dir.Read("out/update3.dat"));
    // Keyed by the letter a line starts with, which suffices because the sources give one line of
    // each kind: both files in "pack" go into a single "C" line.
    std::map<char, std::optional<std::uint64_t>> sizes;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].empty()) {
            continue;
        }
        SCOPED_TRACE(lines[i]);
        EXPECT_EQ(FieldView(8, lines[i]).substr(0, kInstalledSizeField.size()),
                  kInstalledSizeField);
        sizes[lines[i][0]] = InstalledSizeOf(lines[i]);
    }
    // A kind missing from the list would read as an empty optional here and fail too. The expected
    // sizes are those of the unpacked contents: 50000 for the compressed file, 4 for "beta", and
    // for the package 7000 bytes of files plus its directory.
    EXPECT_EQ(sizes['E'], std::optional<std::uint64_t>(50000));
    EXPECT_EQ(sizes['O'], std::optional<std::uint64_t>(4));
    EXPECT_EQ(sizes['C'], std::optional<std::uint64_t>(3000 + 4000 + kPackageDirectorySize));
}

}  // namespace
}  // namespace orvane::update
