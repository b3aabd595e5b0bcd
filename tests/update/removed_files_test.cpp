// Files a publication drops: how the publisher names them in the list's header, that the
// reading of a list ignores them, and how the patcher decides to delete one.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/test_keys.h"
#include "update/digest.h"
#include "update/entry_digests.h"
#include "update/line_list.h"
#include "update/publish.h"
#include "update/removed_files.h"
#include "update/signed_list.h"
#include "update/update_list.h"

namespace orvane::update {
namespace {

namespace fs = std::filesystem;

std::string Header(const std::string& list) {
    return list.substr(0, list.find("\r\n"));
}

std::vector<std::string> Names(const std::vector<MemberDigest>& files) {
    std::vector<std::string> names;
    for (const MemberDigest& file : files) {
        names.push_back(file.localName);
    }
    return names;
}

PublishOptions OptionsFor(const test::TempDir& dir) {
    PublishOptions options;
    options.source = fs::path(dir.Path()) / "src";
    options.output = fs::path(dir.Path()) / "out";
    options.codePageName = "test";
    options.toCodePage = [](std::string_view utf8) { return std::optional<std::string>(utf8); };
    return options;
}

// Across publications: a dropped file is named with the digest of its last published bytes
// (a package member too), stays named in later publications for players who skipped one,
// and leaves the header once a file of that name is published again.
TEST(RemovedFiles, PublisherNamesDroppedFilesAndCarriesThemOn) {
    test::TempDir dir;
    dir.Write("src/a.dat", "alpha");
    dir.Write("src/old.dat", "old bytes");
    dir.Write("src/maps/m1.map", "map one");
    dir.Write("src/maps/m2.map", "map two");
    PublishOptions options = OptionsFor(dir);
    options.packageDirs = {"maps"};
    EXPECT_EQ(Publish(options).removedListed, 0u);
    EXPECT_EQ(Header(dir.Read("out/update3.dat")), "orvane-publish highest=0000000001");

    fs::remove(fs::path(dir.Path()) / "src/old.dat");
    dir.Write("src/maps/m2.map", "");
    fs::remove(fs::path(dir.Path()) / "src/maps/m2.map");
    dir.Write("src/old.dat.bak", "x");
    const PublishSummary second = Publish(options);
    EXPECT_EQ(second.removedListed, 2u);
    std::vector<MemberDigest> removed = ParseRemovedFiles(Header(dir.Read("out/update3.dat")));
    EXPECT_EQ(Names(removed), (std::vector<std::string>{"maps\\m2.map", "old.dat"}));
    ASSERT_EQ(removed.size(), 2u);
    EXPECT_EQ(removed[0].digest, Sha256Of("map two"));
    EXPECT_EQ(removed[1].digest, Sha256Of("old bytes"));
    EXPECT_NE(SummaryLine(second).find("2 removed files listed for players to delete"),
              std::string::npos);

    // Nothing changed: the removals stay listed, in the same bytes.
    const std::string list2 = dir.Read("out/update3.dat");
    Publish(options);
    EXPECT_EQ(Header(dir.Read("out/update3.dat")), Header(list2));

    // old.dat comes back with other bytes: no longer removed; a.dat goes.
    dir.Write("src/old.dat", "new bytes");
    fs::remove(fs::path(dir.Path()) / "src/a.dat");
    Publish(options);
    removed = ParseRemovedFiles(Header(dir.Read("out/update3.dat")));
    EXPECT_EQ(Names(removed), (std::vector<std::string>{"a.dat", "maps\\m2.map"}));
}

// A signed list carries the removals under its signature; the header still parses, and a
// member's name with an escaped byte comes back byte for byte.
TEST(RemovedFiles, SignedListCarriesThemAndVerifies) {
    test::TempDir dir;
    dir.Write("src/a.dat", "alpha");
    dir.Write("src/maps/town~hall.map", "hall");
    dir.Write("src/maps/a.map", "a");
    PublishOptions options = OptionsFor(dir);
    options.packageDirs = {"maps"};
    const Ed25519SecretKey key = orvane::test::FixedEd25519Key(0);
    options.signingKey = key;
    options.now = 1'800'000'000;
    Publish(options);
    fs::remove(fs::path(dir.Path()) / "src/maps/town~hall.map");
    Publish(options);
    const std::string list = dir.Read("out/update3.dat");
    const ListCheck check = CheckSignedList(list, dir.Read("out/update3.sig"), key.publicKey,
                                            std::nullopt, options.now);
    EXPECT_EQ(check.verdict, ListVerdict::Accepted) << check.reason;
    EXPECT_TRUE(ParseSignedListHeader(Header(list)).has_value());
    EXPECT_NE(Header(list).find(" removed-sha256="), std::string::npos);
    EXPECT_EQ(Names(ParseRemovedFiles(Header(list))),
              (std::vector<std::string>{"maps\\town~hall.map"}));
    EXPECT_NE(Header(list).find(":maps\\town~7Ehall.map"), std::string::npos);
}

// The comparison never reads line 1, so a list with removals gives exactly the to-do list
// the same list without them gives: what an older patcher sees.
TEST(RemovedFiles, ComparisonIgnoresThem) {
    const std::string lines =
        "E a.dat.gz a.dat 0000000002 10\r\n"
        "O b.txt b.txt 0000000001 3\r\n";
    const std::string removal = " " + FormatRemovedFileField("old.dat", Sha256Of("x")) + " " +
                                FormatRemovedFileField("b.txt", Sha256Of("y"));
    const auto todo = [&](const std::string& header) {
        UpdateLists lists;
        lists.ServerList = LineList::FromText(header + "\r\n" + lines);
        lists.LocalList = LineList{"AVWSEN", "a.dat 0000000001", "old.dat 0000000001"};
        CompareLists(lists, EmptyServerLines::Skip);
        return lists.TodoList;
    };
    const std::vector<std::string> plain = todo("orvane-publish highest=0000000002");
    EXPECT_EQ(plain.size(), 2u);
    EXPECT_EQ(todo("orvane-publish highest=0000000002" + removal), plain);
}

// What the patcher takes from a header: well-formed fields only, the first of a name
// twice given, never a name the list installs or one leading outside the game folder.
TEST(RemovedFiles, PatcherTakesOnlyUsableNames) {
    const Sha256Digest d = Sha256Of("bytes");
    const std::string hex = ToHex(d);
    const std::string header = "orvane-publish " + FormatRemovedFileField("gone.dat", d) +
                               " removed-sha256=" + hex + ":" +  // no name
                               " removed-sha256=" + hex.substr(1) + ":short.dat" +
                               " removed-sha256=" + hex + ":bad~G1.dat" + " removed-sha256=" + hex +
                               ":GONE.DAT" +  // the same name
                               " " + FormatRemovedFileField("data\\kept.dat", d) + " " +
                               FormatRemovedFileField("maps\\m.map", d) + " " +
                               FormatRemovedFileField("..\\outside.dat", d) + " " +
                               FormatRemovedFileField("c:\\boot.ini", d) + " " +
                               FormatRemovedFileField("data\\con.dat", d) + " " +
                               FormatRemovedFileField("sub dir\\x~y.dat", d);
    const std::string members = " member-sha256=" + hex + ":maps\\m.map";
    const LineList list = LineList::FromText(
        header + "\r\nE kept.gz DATA\\KEPT.DAT 1 3\r\nC p.gz maps\\__p.pak 1 9 sha256=" + hex +
        " installed-sha256=" + hex + members + "\r\n");
    EXPECT_EQ(
        Names(ParseRemovedFiles(header)),
        (std::vector<std::string>{"gone.dat", "data\\kept.dat", "maps\\m.map", "..\\outside.dat",
                                  "c:\\boot.ini", "data\\con.dat", "sub dir\\x~y.dat"}));
    EXPECT_EQ(Names(RemovedFilesOfList(list)),
              (std::vector<std::string>{"gone.dat", "sub dir\\x~y.dat"}));
}

// A header can name no more than kMaxRemovedFiles, and one of that size is read whole in one
// pass (a quadratic reading of a 1 MB line would not finish here in any sensible time).
TEST(RemovedFiles, HeaderOfTheMostRemovals) {
    std::string header = "orvane-publish highest=0000000009";
    const Sha256Digest d = Sha256Of("x");
    for (std::size_t i = 0; i < kMaxRemovedFiles + 5; ++i) {
        header += " " + FormatRemovedFileField("data\\file" + std::to_string(i) + ".dat", d);
    }
    const std::vector<MemberDigest> removed = ParseRemovedFiles(header);
    ASSERT_EQ(removed.size(), kMaxRemovedFiles);
    EXPECT_EQ(removed.back().localName,
              "data\\file" + std::to_string(kMaxRemovedFiles - 1) + ".dat");
}

// The patcher deletes a file only when it holds exactly the bytes last published.
TEST(RemovedFiles, DeletesOnlyThePublishedBytes) {
    test::TempDir dir;
    dir.Write("data/gone.dat", "published");
    dir.Write("data/mine.dat", "the player's own");
    const std::vector<MemberDigest> removed = {
        {"data\\gone.dat", Sha256Of("published")},
        {"data\\mine.dat", Sha256Of("published")},
        {"data\\absent.dat", Sha256Of("published")},
        {"..\\outside.dat", Sha256Of("published")},
    };
    EXPECT_EQ(Names(InstalledRemovedFiles(removed, dir.Path())),
              (std::vector<std::string>{"data\\gone.dat"}));
    struct Row {
        std::size_t file;
        RemovalOutcome outcome;
    };
    const Row rows[] = {
        {0, RemovalOutcome::Removed}, {0, RemovalOutcome::Absent},  // once gone, gone
        {1, RemovalOutcome::Differs}, {2, RemovalOutcome::Absent}, {3, RemovalOutcome::Refused},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(removed[row.file].localName);
        EXPECT_EQ(RemovePublishedFile(removed[row.file], dir.Path()), row.outcome);
    }
    EXPECT_FALSE(dir.Exists("data/gone.dat"));
    EXPECT_EQ(dir.Read("data/mine.dat"), "the player's own");
}

TEST(RemovedFiles, DropLocalLinesKeepsTheHeaderAndOtherNames) {
    LineList local{"AVWSEN", "", "DATA\\Gone.dat 0000000001", "a.dat 0000000002",
                   "data\\gone.dat 0000000003"};
    EXPECT_EQ(DropLocalLines(local, "data\\gone.dat"), 2u);
    EXPECT_EQ(local, (std::vector<std::string>{"AVWSEN", "", "a.dat 0000000002"}));
    EXPECT_EQ(DropLocalLines(local, "AVWSEN"), 0u);  // the header is no record
    EXPECT_EQ(local.size(), 3u);
}

}  // namespace
}  // namespace orvane::update
