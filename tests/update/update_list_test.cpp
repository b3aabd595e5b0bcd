#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/pump.h"
#include "tests/support/temp_dir.h"
#include "update/file_routines.h"
#include "update/list_line.h"
#include "update/update_list.h"

namespace orvane::update {
namespace {

using Lines = std::vector<std::string>;
using Names = std::deque<std::string>;

// The comparison as its definition reads, scan for scan: for each server line, walk the
// local lines 1..M until a name matches; reaching M without a match makes a new-file entry.
// Kept literal on purpose, as the reference that the indexed comparison must agree with.
void ReferenceCompare(const Lines& server, Lines& local, bool skipEmpty, Lines& todo,
                      Names& pending) {
    // A lone header gets one empty line, which makes M equal to 1. Without it M would be 0 and no
    // server line would yield an entry. A list with no lines at all is left as it is.
    if (local.size() == 1) {
        local.emplace_back();
    }
    for (std::size_t i = 1; i < server.size(); ++i) {
        const std::string& line = server[i];
        if (skipEmpty && line.empty()) {
            continue;
        }
        const std::string v = GetField(4, line);
        const std::string name = GetField(3, line);
        // The cast comes before the subtraction: an empty list gives -1 here, where unsigned
        // arithmetic would wrap round to a huge count.
        const long m = static_cast<long>(local.size()) - 1;
        if (m < 1) {
            continue;
        }
        for (long n = 1; n <= m; ++n) {
            const std::string nn = GetField(1, local[static_cast<std::size_t>(n)]);
            const std::string vn = GetField(2, local[static_cast<std::size_t>(n)]);
            if (NamesMatch(name, nn)) {
                // Only a strictly greater server version counts. The entry stores n, so "U 2 ..."
                // refers to local[2], with the header as element 0.
                if (CompareVersions(v, vn) > 0) {
                    pending.push_back(name);
                    todo.push_back("U " + std::to_string(n) + " " + line);
                }
                // Ends the scan on a match whether or not an entry was made, so a matched file of
                // equal or lower version cannot fall through to the new-file branch.
                break;
            }
            // Getting past the match test on the last line means that no name matched. The server
            // line is then copied as it stands, with no index in front.
            if (n == m) {
                pending.push_back(name);
                todo.push_back(line);
            }
        }
    }
}

// Takes the lists by value so that tests can pass literals, and starts with empty results.
// Returning the whole UpdateLists lets a test also check what happened to LocalList.
UpdateLists Compared(Lines server, Lines local, EmptyServerLines mode = EmptyServerLines::Skip) {
    UpdateLists lists;
    lists.ServerList = std::move(server);
    lists.LocalList = std::move(local);
    CompareLists(lists, mode);
    return lists;
}

// The first server line has the shape of a file line, yet h.dat gives no entry because it stands
// in the header's place. The other three files come out in server order.
TEST(CompareLists, HeaderOnlyLocalListGetsAnEmptyLineAndEverythingIsNew) {
    const UpdateLists lists = Compared({"E h.gz h.dat 1 1", "E a.gz a.dat 1 10", "",
                                        "O b.txt Sub\\b.txt 2 20", "C p.gz p.pak 0 5"},
                                       {"AVWSEN"});
    EXPECT_EQ(lists.LocalList, (Lines{"AVWSEN", ""}));
    EXPECT_EQ(lists.TodoList,
              (Lines{"E a.gz a.dat 1 10", "O b.txt Sub\\b.txt 2 20", "C p.gz p.pak 0 5"}));
    EXPECT_EQ(lists.PendingNames, (Names{"a.dat", "Sub\\b.txt", "p.pak"}));
}

// The empty line is added only after a lone header. With no local lines there is nothing to scan,
// so a.dat is not even reported as new.
TEST(CompareLists, LocalListWithoutHeaderYieldsNothing) {
    const UpdateLists lists = Compared({"hdr", "E a.gz a.dat 1 10"}, {});
    EXPECT_TRUE(lists.LocalList.empty());
    EXPECT_TRUE(lists.TodoList.empty());
    EXPECT_TRUE(lists.PendingNames.empty());
}

// Versions compare as text, not as numbers: "2" beats "10" because '2' is above '1', and "1.10"
// loses to "1.9" because '1' is below '9'. Case counts, as 'a' (0x61) is above 'B' (0x42), and a
// longer text beats its own prefix.
TEST(CompareLists, NewerServerVersionMakesAChangedFileEntry) {
    struct Row {
        const char* serverVersion;
        const char* localVersion;
        bool changed;
    } rows[] = {
        {"2", "10", true}, {"10", "9", false}, {"1.10", "1.9", false}, {"5", "5", false},
        {"B", "a", false}, {"a", "B", true},   {"1.0.1", "1.0", true}, {"x", "", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.serverVersion) + " vs " + row.localVersion);
        const std::string line = std::string("E a.gz Data\\A.DAT ") + row.serverVersion + " 7";
        // The matching line stands second, behind an unrelated one, and its name differs in case
        // from the server's, so each row also exercises the index and the case-blind match.
        const UpdateLists lists = Compared(
            {"hdr", line}, {"AVWSEN", "other 1", std::string("data\\a.dat ") + row.localVersion});
        if (row.changed) {
            EXPECT_EQ(lists.TodoList, Lines{"U 2 " + line});
            // The server's spelling of the name is the one that goes on.
            EXPECT_EQ(lists.PendingNames, Names{"Data\\A.DAT"});
        } else {
            EXPECT_TRUE(lists.TodoList.empty());
            EXPECT_TRUE(lists.PendingNames.empty());
        }
    }
}

TEST(CompareLists, FirstMatchingLocalLineDecides) {
    // The first line says "older", the second "newer": only the first is looked at.
    UpdateLists lists = Compared({"hdr", "E a.gz a.dat 5 1"}, {"AVWSEN", "A.DAT 1", "a.dat 9"});
    EXPECT_EQ(lists.TodoList, Lines{"U 1 E a.gz a.dat 5 1"});
    // With the lines swapped, 5 is not above 9 and the search ends there, although the line with
    // version 1 would have given an entry.
    lists = Compared({"hdr", "E a.gz a.dat 5 1"}, {"AVWSEN", "a.dat 9", "A.DAT 1"});
    EXPECT_TRUE(lists.TodoList.empty());
    EXPECT_EQ(lists.LocalList, (Lines{"AVWSEN", "a.dat 9", "A.DAT 1"}));
}

// A new name is not added to the local list, so the second new.dat is new again. Both spellings of
// old.dat are measured against the same local version 1, which is not raised after the first
// entry, and PendingNames keeps the repeats.
TEST(CompareLists, DuplicateServerNamesEachMakeAnEntry) {
    const UpdateLists lists = Compared({"hdr", "E a.gz new.dat 1 1", "O a new.dat 2 2",
                                        "E b.gz old.dat 2 1", "E c.gz OLD.DAT 3 1"},
                                       {"AVWSEN", "old.dat 1"});
    EXPECT_EQ(lists.TodoList, (Lines{"E a.gz new.dat 1 1", "O a new.dat 2 2",
                                     "U 1 E b.gz old.dat 2 1", "U 1 E c.gz OLD.DAT 3 1"}));
    EXPECT_EQ(lists.PendingNames, (Names{"new.dat", "new.dat", "old.dat", "OLD.DAT"}));
    EXPECT_EQ(lists.LocalList, (Lines{"AVWSEN", "old.dat 1"}));
}

// Skipping applies to lines of length zero. A line of blanks goes on to the comparison, where its
// name and version both read as empty.
TEST(CompareLists, ALineOfBlanksIsNotEmpty) {
    // Without an empty local line it becomes a new-file entry with an empty name...
    UpdateLists lists = Compared({"hdr", "   ", ""}, {"AVWSEN", "a.dat 1"});
    EXPECT_EQ(lists.TodoList, Lines{"   "});
    EXPECT_EQ(lists.PendingNames, Names{""});
    // ...and it matches an empty local line (the one added after a lone header, or a line
    // of blanks) where there is one: its version is empty, so nothing is newer.
    lists = Compared({"hdr", "   "}, {"AVWSEN"});
    EXPECT_TRUE(lists.TodoList.empty());
    lists = Compared({"hdr", "   "}, {"AVWSEN", "a.dat 1", "  "});
    EXPECT_TRUE(lists.TodoList.empty());
    // So does any line with fewer than three fields.
    lists = Compared({"hdr", "E a.gz"}, {"AVWSEN", "a.dat 1", ""});
    EXPECT_TRUE(lists.TodoList.empty());
}

// In Compare mode the empty line is looked up under an empty name. The local list has only b.dat,
// so the result is an entry with empty text and an empty pending name.
TEST(CompareLists, EmptyServerLinesAreSkippedOnlyWhenAsked) {
    UpdateLists lists =
        Compared({"hdr", "", "E a.gz a.dat 1 1"}, {"AVWSEN", "b.dat 1"}, EmptyServerLines::Skip);
    EXPECT_EQ(lists.TodoList, Lines{"E a.gz a.dat 1 1"});
    lists =
        Compared({"hdr", "", "E a.gz a.dat 1 1"}, {"AVWSEN", "b.dat 1"}, EmptyServerLines::Compare);
    EXPECT_EQ(lists.TodoList, (Lines{"", "E a.gz a.dat 1 1"}));
    EXPECT_EQ(lists.PendingNames, (Names{"", "a.dat"}));
}

// Scanning the local header would match h.dat and give an entry with index 0; comparing the server
// header would give a second entry.
TEST(CompareLists, HeadersAreNeverRead) {
    // The server header looks like a file line; the local header names that file.
    const UpdateLists lists =
        Compared({"E h.gz h.dat 9 1", "E h.gz h.dat 9 1"}, {"h.dat 1", "x.dat 1"});
    EXPECT_EQ(lists.TodoList, Lines{"E h.gz h.dat 9 1"});  // new: the local header is no entry
}

TEST(CompareLists, ChangedEntryIsUIndexBlankAndTheWholeServerLine) {
    Lines local = {"AVWSEN"};
    for (int i = 1; i < 12; ++i) {
        local.push_back("f" + std::to_string(i) + " 1");
    }
    local.push_back("a.dat 2");  // index 12
    // Extra blanks do not disturb the reading of fields, but they are copied into the entry: of
    // the three blanks after "U 12", one is the separator and two are the line's own.
    const std::string line = "  E  a.gz   a.dat 3 120 ";
    const UpdateLists lists = Compared({"hdr", line}, local);
    EXPECT_EQ(lists.TodoList, Lines{"U 12   E  a.gz   a.dat 3 120 "});
    EXPECT_EQ(lists.PendingNames, Names{"a.dat"});
}

// A copied new-file line that starts with u cannot be told from a changed-file entry. Read back,
// its fields shift by two: "3" becomes the index and "c.dat" the type, although the comparison had
// used c.dat as the name.
TEST(CompareLists, ServerLinesStartingWithUAreCopiedAndReadBackAsChangedEntries) {
    const UpdateLists lists =
        Compared({"hdr", "U a.gz b.dat 1 10", "u 3 c.dat 1 1"}, {"AVWSEN", "b.dat 0"});
    EXPECT_EQ(lists.TodoList, (Lines{"U 1 U a.gz b.dat 1 10", "u 3 c.dat 1 1"}));
    EXPECT_TRUE(IsChangedFileEntry(lists.TodoList[1]));
    const TodoEntry entry = ParseTodoEntry(lists.TodoList[1]);
    EXPECT_TRUE(entry.changedFile);
    EXPECT_EQ(entry.localIndex, "3");
    EXPECT_EQ(entry.type, "c.dat");
}

// The indexed comparison gives exactly what the literal scan gives, on lists built to
// collide: few names in mixed case (double-byte second bytes too), duplicates on both sides,
// empty lines, lines of blanks, missing fields, leading blanks.
TEST(CompareLists, AgreesWithTheLiteralScanOnRandomLists) {
    // The fixed seed repeats the same lists on each run of one build, so a round named by the
    // trace can be reproduced.
    std::mt19937 random(4242);
    // '[' and '{' differ by 0x20, just as the two cases of an ASCII letter do, so an index that
    // folds case more broadly than NamesMatch would show up here.
    const std::vector<std::string> stems = {
        "a.dat",        "A.DAT",        "Data\\x.bin", "DATA\\X.BIN", "\xA4\x61.txt",
        "\xA4\x41.TXT", "\xA4\x42.txt", "[.x",         "{.x",         ""};
    const std::vector<std::string> versions = {"", "1", "2", "10", "9", "a", "B", "1.0"};
    auto pick = [&](const std::vector<std::string>& from) {
        // Both ends of the distribution are inclusive, hence size() - 1; this needs a vector with
        // at least one element.
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
    };
    auto chance = [&](int percent) {
        return std::uniform_int_distribution<int>(0, 99)(random) < percent;
    };
    auto serverLine = [&] {
        if (chance(5)) {
            return std::string();
        }
        if (chance(5)) {
            return std::string("   ");
        }
        std::string line = chance(10) ? "  " : "";
        line += chance(10) ? "U" : "E";
        // An empty pick shifts the fields, since a run of blanks separates like a single one: an
        // empty version leaves "a.dat  12", where 12 is read as the version, and an empty name
        // moves the version into the name's place.
        line += " r.gz " + pick(stems);
        if (!chance(10)) {
            line += " " + pick(versions) + " 12";
        }
        return line;
    };
    auto localLine = [&] {
        if (chance(5)) {
            return std::string(chance(50) ? "" : "  ");
        }
        return (chance(10) ? " " : "") + pick(stems) + " " + pick(versions);
    };
    // The sizes start at 0, so lists with no header and lists with a lone header can both occur.
    // Element 0 is as random as the others and still counts as the header.
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        Lines server(std::uniform_int_distribution<std::size_t>(0, 30)(random));
        for (std::string& line : server) {
            line = serverLine();
        }
        Lines local(std::uniform_int_distribution<std::size_t>(0, 12)(random));
        for (std::string& line : local) {
            line = localLine();
        }
        // Both modes run on the same input, so each works on copies: a comparison may add a line
        // to the local list.
        for (EmptyServerLines mode : {EmptyServerLines::Skip, EmptyServerLines::Compare}) {
            Lines expectedLocal = local;
            // CompareLists appends to its results without clearing them, so the element put in
            // beforehand must still come first.
            Lines expectedTodo{"kept"};
            Names expectedPending{"kept"};
            ReferenceCompare(server, expectedLocal, mode == EmptyServerLines::Skip, expectedTodo,
                             expectedPending);
            UpdateLists lists;
            lists.ServerList = server;
            lists.LocalList = local;
            lists.TodoList = {"kept"};
            lists.PendingNames = {"kept"};
            CompareLists(lists, mode);
            EXPECT_EQ(lists.TodoList, expectedTodo);
            EXPECT_EQ(lists.PendingNames, expectedPending);
            EXPECT_EQ(lists.LocalList, expectedLocal);
            EXPECT_EQ(lists.ServerList, server);
        }
    }
}

// Lists made of arbitrary bytes (blanks, line ends, NUL and letters of both cases favoured):
// the indexed comparison and the reading of its entries stay in bounds and agree with the
// scan.
TEST(CompareLists, TakesArbitraryBytes) {
    std::mt19937 random(777);
    const char favoured[] = {' ', ' ', ' ', '\r', '\n', '\n', '\0', 'a', 'A', 'b', 'B', '\xA4'};
    auto bytes = [&] {
        std::string text(std::uniform_int_distribution<std::size_t>(0, 200)(random), '\0');
        for (char& c : text) {
            const int r = std::uniform_int_distribution<int>(0, 511)(random);
            // The lower half of r picks from the 12 favoured bytes, so 15 gives index 3, a
            // carriage return. The upper half covers every byte value, so 300 gives byte 44.
            c = r < 256 ? favoured[r % sizeof favoured] : static_cast<char>(r - 256);
        }
        return text;
    };
    for (int round = 0; round < 500; ++round) {
        SCOPED_TRACE(round);
        const Lines server = SplitLines(bytes());
        const Lines local = SplitLines(bytes());
        Lines expectedLocal = local;
        Lines expectedTodo;
        Names expectedPending;
        ReferenceCompare(server, expectedLocal, true, expectedTodo, expectedPending);
        UpdateLists lists;
        lists.ServerList = server;
        lists.LocalList = local;
        CompareLists(lists, EmptyServerLines::Skip);
        EXPECT_EQ(lists.TodoList, expectedTodo);
        EXPECT_EQ(lists.PendingNames, expectedPending);
        // Server lines copied into entries can begin with any byte, so the parser and the separate
        // test for the changed form are held to the same answer on each.
        for (const std::string& entry : lists.TodoList) {
            const TodoEntry parsed = ParseTodoEntry(entry);
            EXPECT_EQ(parsed.changedFile, IsChangedFileEntry(entry));
        }
    }
}

// The new form has type, remote name, local name, version and size in fields 1 to 5; the changed
// form puts two fields in front of them. Missing fields read as empty and surplus ones are
// ignored. Only the new form raises the type to upper case: "e" becomes "E", while the "o" after
// "u 7" stays.
TEST(TodoEntry, ReadsTheFieldsOfBothForms) {
    struct Row {
        const char* entry;
        bool changed;
        const char *type, *index, *remote, *local, *version, *size;
    } rows[] = {
        {"E a.gz a.dat 3 120", false, "E", "", "a.gz", "a.dat", "3", "120"},
        {"e a.gz a.dat 3 120 extra", false, "E", "", "a.gz", "a.dat", "3", "120"},
        {"U 7 E a.gz a.dat 3 120", true, "E", "7", "a.gz", "a.dat", "3", "120"},
        {"u 7 o r l 1 2", true, "o", "7", "r", "l", "1", "2"},  // type compared unconverted
        {"U 12   E  a.gz   a.dat 3 120 ", true, "E", "12", "a.gz", "a.dat", "3", "120"},
        {"", false, "", "", "", "", "", ""},
        {"U", true, "", "", "", "", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.entry);
        EXPECT_EQ(IsChangedFileEntry(row.entry), row.changed);
        const TodoEntry e = ParseTodoEntry(row.entry);
        EXPECT_EQ(e.changedFile, row.changed);
        EXPECT_EQ(e.type, row.type);
        EXPECT_EQ(e.localIndex, row.index);
        EXPECT_EQ(e.remoteName, row.remote);
        EXPECT_EQ(e.localName, row.local);
        EXPECT_EQ(e.version, row.version);
        EXPECT_EQ(e.size, row.size);
    }
    // One blank follows the index and the line keeps its own leading blank, which makes two.
    EXPECT_EQ(MakeChangedFileEntry(12, " E a b 1 2"), "U 12  E a b 1 2");
    EXPECT_EQ(MakeLocalLine("data\\a.dat", "3"), "data\\a.dat 3");
}

// The two limits of a 64-bit integer are accepted and the values one beyond them are refused, so
// overflow raises an error instead of wrapping or clamping. Leading zeros are plain decimal, and a
// sign needs at least one digit after it.
TEST(TodoEntry, DecimalFieldsAcceptSignAndDigitsOnly) {
    struct Good {
        const char* text;
        std::int64_t value;
    } good[] = {{"0", 0},
                {"120", 120},
                {"007", 7},
                {"+5", 5},
                {"-3", -3},
                {"9223372036854775807", INT64_MAX},
                {"-9223372036854775808", INT64_MIN}};
    for (const Good& row : good) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(ParseDecimalField(row.text), row.value);
    }
    for (const char* bad : {"", "+", "-", "12a", "0x10", "$10", "1.5", "9223372036854775808",
                            "-9223372036854775809", "\xA4\x40"}) {
        SCOPED_TRACE(bad);
        try {
            ParseDecimalField(bad);
            // Reached only when nothing was thrown. It records the failure without leaving the
            // loop, so the remaining texts are still tried.
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            EXPECT_EQ(e.what(), "'" + std::string(bad) + "' is not a valid integer value");
        }
    }
}

// GoogleTest creates a new fixture object for each test, so files written by one test go through
// its own TempDir object.
class BuildListsTest : public ::testing::Test {
protected:
    // The name is appended with nothing in between, so dir.Path() has to end with a separator.
    std::string Path(const char* name) const { return dir.Path() + name; }
    test::TempDir dir;
};

TEST_F(BuildListsTest, BuildUpdateListReadsBothFiles) {
    // Mixed line ends and a last line without one still give five lines. The empty one counts in
    // ServerList but makes no entry, and c.txt makes none because its versions are equal.
    dir.Write("update3.dat", "ver 3\r\nE a.gz a.dat 2 10\r\n\r\nE b.gz b.dat 1 5\nO c c.txt 1 1");
    dir.Write("update2.dat", "AVWSEN\r\nA.DAT 1\r\nc.txt 1\r\n");
    UpdateLists lists;
    lists.PendingNames = {"earlier"};
    lists.TodoList = {"stale"};
    BuildUpdateList(lists, ServerListFile(Path("update3.dat")), Path("update2.dat"));
    EXPECT_TRUE(lists.ListBuilt);
    EXPECT_EQ(lists.ServerList.size(), 5u);
    EXPECT_EQ(lists.LocalList, (Lines{"AVWSEN", "A.DAT 1", "c.txt 1"}));
    EXPECT_EQ(lists.TodoList, (Lines{"U 1 E a.gz a.dat 2 10", "E b.gz b.dat 1 5"}));
    EXPECT_EQ(lists.PendingNames, (Names{"earlier", "a.dat", "b.dat"}));
}

TEST_F(BuildListsTest, BuildUpdateListFromABufferStopsAtNul) {
    dir.Write("update2.dat", "AVWSEN\r\n");
    // The explicit length carries the text past the NUL, where a plain literal would end. It is
    // made up of 4 bytes of header, 17 for the a.dat line, the NUL and 16 for the b.dat line
    // without its line end.
    const std::string http("hdr\nE a.gz a.dat 1 1\n\0E b.gz b.dat 1 1\n", 38);
    UpdateLists lists;
    BuildUpdateList(lists, ServerListBuffer(http), Path("update2.dat"));
    EXPECT_TRUE(lists.ListBuilt);
    EXPECT_EQ(lists.TodoList, Lines{"E a.gz a.dat 1 1"});
    EXPECT_EQ(lists.LocalList, (Lines{"AVWSEN", ""}));
    // The added empty line is kept in the file.
    ASSERT_TRUE(SaveList(lists.LocalList, Path("update2.dat")));
    EXPECT_EQ(dir.Read("update2.dat"), "AVWSEN\r\n\r\n");
}

// A local list that is empty or does not open with its header says nothing sure about what is
// installed: every server line is compared as if no file were, and the lists say so. The
// form given update2.dat's bytes makes the same lists as the one that reads it, and never
// pumps.
TEST_F(BuildListsTest, ALocalListWithoutItsHeaderComparesAsIfNothingWereInstalled) {
    const struct {
        const char* name;
        const char* local;
        bool unknown;
    } cases[] = {
        {"empty", "", true},
        {"only line ends", "\r\n\r\n", true},
        {"header cut off", "a.dat 1\r\nb.dat 9\r\n", true},
        {"binary junk", "\x1F\x8B\x08\0\0", true},
        {"header alone", "AVWSEN\r\n", false},
        {"header in lower case", "avwsen\r\nb.dat 9\r\n", false},
    };
    for (const auto& c : cases) {
        for (const bool fromBytes : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (fromBytes ? ", from bytes" : ", from the file"));
            const auto server = ServerListBuffer("hdr\r\nE a.gz a.dat 1 1\r\nE b.gz b.dat 2 1");
            UpdateLists lists;
            int pumps = 0;
            const auto previous = platform::SetPump([&] { ++pumps; });
            if (fromBytes) {
                BuildUpdateListFromBytes(lists, server, std::string(c.local));
            } else {
                dir.Write("update2.dat", c.local);
                BuildUpdateList(lists, server, Path("update2.dat"));
            }
            platform::SetPump(previous);
            if (fromBytes) {
                EXPECT_EQ(pumps, 0);
            }
            EXPECT_TRUE(lists.ListBuilt);
            EXPECT_EQ(lists.InstallStateUnknown, c.unknown);
            if (c.unknown) {
                EXPECT_EQ(lists.LocalList, (Lines{"AVWSEN", ""}));
                EXPECT_EQ(lists.TodoList, (Lines{"E a.gz a.dat 1 1", "E b.gz b.dat 2 1"}));
            } else {
                EXPECT_EQ(lists.TodoList.front(), "E a.gz a.dat 1 1");
            }
        }
    }
}

TEST_F(BuildListsTest, MissingServerFileRaisesWithItsName) {
    dir.Write("update2.dat", "AVWSEN\r\n");
    UpdateLists lists;
    // Set beforehand so that the final check proves the failed call cleared the flag.
    lists.ListBuilt = true;
    int pumps = 0;
    const auto previous = platform::SetPump([&] { ++pumps; });
    try {
        BuildUpdateList(lists, ServerListFile(Path("update3.dat")), Path("update2.dat"));
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.what(), "Cannot open file \"" + Path("update3.dat") + "\"");
    }
    // The counting pump holds a reference to the local variable pumps, so it must not stay
    // installed after this test returns.
    platform::SetPump(previous);
    EXPECT_EQ(pumps, 0);  // read once, before update2.dat, without the retry loop
    EXPECT_FALSE(lists.ListBuilt);
}

// update2.dat missing after every attempt, or given as bytes that could not be read.
TEST_F(BuildListsTest, UnreadableLocalListStopsWithTheServerListFilled) {
    for (const bool fromBytes : {false, true}) {
        SCOPED_TRACE(fromBytes ? "from bytes" : "from the file");
        UpdateLists lists;
        lists.PendingNames = {"earlier"};
        lists.TodoList = {"stale"};
        lists.ListBuilt = true;
        lists.LocalList = {"AVWSEN", "old.dat 1"};
        const auto server = ServerListBuffer("hdr\nE a.gz a.dat 1 1");
        if (fromBytes) {
            BuildUpdateListFromBytes(lists, server, std::nullopt);
        } else {
            BuildUpdateList(lists, server, Path("update2.dat"));
        }
        EXPECT_FALSE(lists.ListBuilt);
        EXPECT_EQ(lists.ServerList, (Lines{"hdr", "E a.gz a.dat 1 1"}));
        EXPECT_TRUE(lists.LocalList.empty());
        EXPECT_TRUE(lists.TodoList.empty());
        EXPECT_EQ(lists.PendingNames, Names{"earlier"});
    }
}

TEST_F(BuildListsTest, FullRebuildTreatsEveryFileAsNewAndKeepsEmptyServerLines) {
    dir.Write("update3.dat", "hdr\r\nE a.gz a.dat 2 10\r\n\r\n   \r\nO c c.txt 1 1\r\n");
    UpdateLists lists;
    // Both local versions equal the server's, so an ordinary comparison would report neither file.
    // The rebuild cuts the local list down to its header and the added empty line, which makes
    // them new.
    lists.LocalList = {"AVWSEN", "a.dat 2", "c.txt 1"};
    lists.TodoList = {"old entry"};
    lists.PendingNames = {"old name"};
    for (bool built : {false, true}) {
        lists.ListBuilt = built;
        BuildFullUpdateList(lists, ServerListFile(Path("update3.dat")));
        EXPECT_EQ(lists.ListBuilt, built);
        EXPECT_EQ(lists.LocalList, (Lines{"AVWSEN", ""}));
        // The empty server line and the line of blanks match the empty local line.
        EXPECT_EQ(lists.TodoList, (Lines{"E a.gz a.dat 2 10", "O c c.txt 1 1"}));
        EXPECT_EQ(lists.PendingNames, (Names{"a.dat", "c.txt"}));
    }
}

// The server file must be read before any list is changed: when the read throws, the earlier
// lists, entries and names are still there to be used.
TEST_F(BuildListsTest, FullRebuildThatCannotReadLeavesTheListsAlone) {
    UpdateLists lists;
    lists.ServerList = {"hdr", "E a.gz a.dat 2 10"};
    lists.LocalList = {"AVWSEN", "a.dat 1"};
    lists.TodoList = {"U 1 E a.gz a.dat 2 10"};
    lists.PendingNames = {"a.dat"};
    const UpdateLists before = lists;
    EXPECT_THROW(BuildFullUpdateList(lists, ServerListFile(Path("update3.dat"))), Error);
    EXPECT_EQ(lists.ServerList, before.ServerList);
    EXPECT_EQ(lists.LocalList, before.LocalList);
    EXPECT_EQ(lists.TodoList, before.TodoList);
    EXPECT_EQ(lists.PendingNames, before.PendingNames);
}

}  // namespace
}  // namespace orvane::update
