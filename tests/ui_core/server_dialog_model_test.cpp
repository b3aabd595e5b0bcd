/*
 * Drives the server choice through its two files: isp0.dat holds the list and isp1.dat the
 * remembered position. Load reads both, Select moves the selection, and Confirm writes the
 * position back for the next Load to preselect. The last test takes the same model through the
 * scripted dialogs, where one dialog's confirmed choice becomes the next one's starting point.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "ui/dialogs.h"
#include "ui/server_dialog_model.h"

namespace orvane::ui {
namespace {

// Three servers and a closing line, so four lines in all. The any-server entry takes the place of
// the closing line, which gives it index 3 and keeps entries and lines the same length.
constexpr char kThreeServers[] =
    "Hinet 10.0.0.1 21 5000 guest\r\n"
    "Seednet 10.0.0.2 80 5000 guest\r\n"
    "\xA4\xA4\xB5\xD8 10.0.0.3 21 5000 guest\r\n"  // a Big5 name
    "end\r\n";

// A string literal with its embedded NUL bytes.
template <std::size_t N>
std::string Bytes(const char (&literal)[N]) {
    // The length is passed because building from a plain pointer would stop at the first NUL; N -
    // 1 leaves out the terminator the compiler adds.
    return std::string(literal, N - 1);
}

std::vector<std::string> Names(const ServerDialogModel& model) {
    std::vector<std::string> names;
    for (const text::LocalText& entry : model.Entries()) {
        names.push_back(entry.bytes);
    }
    return names;
}

TEST(ServerDialogModel, ListsTheServerNamesThenTheAnyServerEntry) {
    test::TempDir dir;
    dir.Write("isp0.dat", kThreeServers);
    ServerDialogModel model;
    model.Load(dir.Path(), 'n');
    ASSERT_TRUE(model.ServersLoaded());
    EXPECT_EQ(Names(model),
              (std::vector<std::string>{"Hinet", "Seednet", "\xA4\xA4\xB5\xD8", "Other"}));
    EXPECT_EQ(model.Entries()[2].encoding, 't');  // the list's character set is Big5
    ASSERT_EQ(model.Lines().size(), 4u);
    EXPECT_EQ(model.Lines()[1], "Seednet 10.0.0.2 80 5000 guest");
    EXPECT_EQ(model.Lines()[3], "end");
    EXPECT_EQ(model.Title().bytes, "Orvane Online Update");
}

TEST(ServerDialogModel, TheAnyServerEntryFollowsTheLanguage) {
    struct Row {
        char lang;
        const char* bytes;
    } rows[] = {
        {'n', "Other"},
        {'t', "\xA8\xE4\xA5\xA6"},  // 其它 in Big5
        {'s', "\xC6\xE4\xCB\xFC"},  // 其它 in GB2312
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lang);
        test::TempDir dir;
        dir.Write("isp0.dat", kThreeServers);
        ServerDialogModel model;
        model.Load(dir.Path(), row.lang);
        // Asserted, not expected, because back() on an empty list below would be undefined.
        ASSERT_EQ(model.EntryCount(), 4);
        EXPECT_EQ(model.Entries().back().bytes, row.bytes);
        // Unlike the server names, which stay marked as Big5, this entry carries the encoding of
        // the chosen language.
        EXPECT_EQ(model.Entries().back().encoding, row.lang);
        EXPECT_EQ(model.Title().bytes, "Orvane Online Update");  // one form in every language
    }
}

TEST(ServerDialogModel, PreselectsWhatIsp1Remembers) {
    // The first line must be a whole number, leading blanks allowed; anything else selects entry
    // 0. A number that parses but lies outside 0 to 3 gives no selection. So 99999999999, which
    // does not fit an int, ends at 0, while 2147483647 fits and ends at -1.
    struct Row {
        const char* name;
        // Keeps a missing file apart from an empty one: the first selects entry 1, the second
        // entry 0.
        std::optional<std::string> isp1;  // none: no file
        int selected;
    } rows[] = {
        {"no file: the second entry", std::nullopt, 1},
        {"a position", "2\r\n", 2},
        {"the any-server entry", "3\r\n", 3},
        {"only the first line counts", "0\r\n3\r\n", 0},
        {"without a line end", "2", 2},
        {"leading blanks", "  2\r\n", 2},
        {"empty: the first entry", "", 0},
        {"letters: the first entry", "abc\r\n", 0},
        {"a number then letters", "2x\r\n", 0},
        {"trailing blank", "2 \r\n", 0},
        {"too big for an integer", "99999999999\r\n", 0},
        {"an empty first line", "\r\n2\r\n", 0},
        {"past the end: no selection", "4\r\n", -1},
        {"far past the end", "2147483647\r\n", -1},
        {"negative: no selection", "-1\r\n", -1},
        {"binary",
         Bytes("\x01\xFF\x00"
               "2"),
         0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test::TempDir dir;
        dir.Write("isp0.dat", kThreeServers);
        if (row.isp1) {
            dir.Write("isp1.dat", *row.isp1);
        }
        ServerDialogModel model;
        model.Load(dir.Path(), 'n');
        EXPECT_EQ(model.SelectedIndex(), row.selected);
        EXPECT_EQ(model.SelectedLine() != nullptr, row.selected >= 0);
    }
}

TEST(ServerDialogModel, SelectingOutsideTheListLeavesNoSelection) {
    test::TempDir dir;
    dir.Write("isp0.dat", kThreeServers);
    ServerDialogModel model;
    model.Load(dir.Path(), 'n');
    model.Select(0);
    EXPECT_FALSE(model.AnyServerSelected());
    EXPECT_EQ(*model.SelectedLine(), "Hinet 10.0.0.1 21 5000 guest");
    model.Select(3);
    EXPECT_TRUE(model.AnyServerSelected());
    // One past the last entry. The index is not held at 3 but dropped, and the line pointer
    // becomes null, so callers must test it before use.
    model.Select(4);
    EXPECT_EQ(model.SelectedIndex(), kNoSelection);
    EXPECT_FALSE(model.AnyServerSelected());
    EXPECT_EQ(model.SelectedLine(), nullptr);
}

TEST(ServerDialogModel, ConfirmWritesExactlyThePositionAndCrLf) {
    test::TempDir dir;
    dir.Write("isp0.dat", kThreeServers);
    // Longer than what Confirm writes, so any bytes left over from the old content would show in
    // the comparison.
    dir.Write("isp1.dat", "1234567890\r\nsomething longer\r\n");
    ServerDialogModel model;
    model.Load(dir.Path(), 'n');
    model.Select(3);
    ASSERT_TRUE(model.Confirm());
    EXPECT_EQ(dir.Read("isp1.dat"), "3\r\n");

    // The missing selection is stored as -1, which a later Load reads back as no selection.
    model.Select(7);  // no selection
    ASSERT_TRUE(model.Confirm());
    EXPECT_EQ(dir.Read("isp1.dat"), "-1\r\n");

    test::TempDir fresh;  // created when missing
    fresh.Write("isp0.dat", kThreeServers);
    ServerDialogModel second;
    second.Load(fresh.Path(), 'n');
    // Nothing was selected by hand, so this writes the default position used when isp1.dat is
    // missing.
    ASSERT_TRUE(second.Confirm());
    EXPECT_EQ(fresh.Read("isp1.dat"), "1\r\n");
}

TEST(ServerDialogModel, AMissingServerListLeavesTheDialogEmpty) {
    test::TempDir dir;
    dir.Write("isp1.dat", "2\r\n");
    ServerDialogModel model;
    model.Load(dir.Path(), 'n');  // ten attempts, about a second
    EXPECT_FALSE(model.ServersLoaded());
    EXPECT_EQ(model.EntryCount(), 0);
    EXPECT_TRUE(model.Lines().empty());
    // The remembered 2 is not applied, as there are no entries for it to point at.
    EXPECT_EQ(model.SelectedIndex(), kNoSelection);
    EXPECT_EQ(model.Title().bytes, "");
}

TEST(ServerDialogModel, ServerListsOfAnyBytes) {
    std::string binary;
    for (int i = 0; i < 3000; ++i) {
        // 7919 is odd, so 256 successive products give each byte value once, beginning with NUL at
        // i = 0. The bytes are the same on each run.
        binary += static_cast<char>((i * 7919) % 256);
    }
    // The last line is taken as the closing one whatever it says, so without "end" server B is
    // lost. The NUL row works alike: the text is cut to "A h" and "B", and B, now last, gives way
    // to Other. A list one byte over the limit is refused outright and does not even get the
    // any-server entry.
    struct Row {
        const char* name;
        std::string isp0;
        bool loaded;
        std::vector<std::string> names;
    } rows[] = {
        {"empty: only the any-server entry", "", true, {"Other"}},
        {"no end line: the last server is not listed",
         "A h 21 1 u\r\nB h 21 1 u",
         true,
         {"A", "Other"}},
        {"lone CR and LF end lines too", "A h\rB h\nend", true, {"A", "B", "Other"}},
        {"blank lines give empty names", "   \r\n\r\nend\r\n", true, {"", "", "Other"}},
        {"a NUL ends the text", Bytes("A h\r\nB\0C\r\nend\r\n"), true, {"A", "Other"}},
        {"one line", "end", true, {"Other"}},
        {"too big to be a server list", std::string(kMaxServerListBytes + 1, 'x'), false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test::TempDir dir;
        dir.Write("isp0.dat", row.isp0);
        ServerDialogModel model;
        model.Load(dir.Path(), 'n');
        EXPECT_EQ(model.ServersLoaded(), row.loaded);
        EXPECT_EQ(Names(model), row.names);
    }
    // Binary: no fixed expectation beyond the invariant of the two lists.
    test::TempDir dir;
    dir.Write("isp0.dat", binary);
    ServerDialogModel model;
    model.Load(dir.Path(), 't');
    ASSERT_TRUE(model.ServersLoaded());
    // Entries and lines match one for one, except that a list without lines still has the
    // any-server entry.
    EXPECT_EQ(static_cast<std::size_t>(model.EntryCount()),
              std::max<std::size_t>(model.Lines().size(), 1));
}

TEST(ScriptedDialogs, RunTheRealModelWithScriptedChoices) {
    test::TempDir dir;
    dir.Write("isp0.dat", kThreeServers);
    ScriptedDialogs dialogs;
    ScopedDialogs installed(dialogs);
    // Each pair is the position to select and whether to confirm it, used up in order by one
    // dialog after another.
    dialogs.serverAnswers = {{2, true}, {0, false}};

    std::unique_ptr<IServerDialog> first = Dialogs().CreateServerDialog(dir.Path(), 'n');
    ASSERT_TRUE(first->Model().ServersLoaded());
    EXPECT_EQ(first->Model().SelectedIndex(), 1);
    first->ShowModal();
    EXPECT_EQ(first->Model().SelectedIndex(), 2);
    EXPECT_EQ(dir.Read("isp1.dat"), "2\r\n");

    // Created only after the first dialog has confirmed, because the remembered position is read
    // at creation.
    std::unique_ptr<IServerDialog> second = Dialogs().CreateServerDialog(dir.Path(), 'n');
    EXPECT_EQ(second->Model().SelectedIndex(), 2);
    second->ShowModal();  // closed without confirming: nothing is remembered
    // The scripted choice did reach the model; only the file was left as it was.
    EXPECT_EQ(second->Model().SelectedIndex(), 0);
    EXPECT_EQ(dir.Read("isp1.dat"), "2\r\n");
    EXPECT_EQ(dialogs.serverDialogsShown, 2);
}

}  // namespace
}  // namespace orvane::ui
