// What headless mode writes for names and texts that come from a server or a list: a
// control byte never reaches the terminal (an escape sequence would act on it, a CR would
// overwrite the line, a NUL would end it early).

#include "app/console_face.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>

#include "tests/support/temp_dir.h"

using namespace std::string_literals;

namespace orvane::app {
namespace {

using platform::Charset;

// ESC (clearing the screen), CR, NUL and DEL inside one name.
const std::string kHostile = "a\x1b[2J\rb\0c\x7f"s;
const std::string kShown = "a?[2J?b?c?";

// Everything `write` sends to a console view, read back from the file it wrote to.
std::string Written(bool terminal, const std::function<void(ConsoleView&, ConsolePrompt&)>& write) {
    const test::TempDir dir;
    const std::string path = dir.Path() + "console.txt";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr) << path;
    if (file == nullptr) {
        return {};
    }
    {
        ConsoleView view(file, terminal);
        ConsolePrompt prompt(view, false);
        write(view, prompt);
    }
    std::fclose(file);
    return dir.Read("console.txt");
}

EntryProgress Entry(std::size_t index, std::size_t count, std::string localName, bool applied,
                    std::string reason = {}, bool kept = false) {
    EntryProgress progress;
    progress.index = index;
    progress.count = count;
    progress.localName = std::move(localName);
    progress.applied = applied;
    progress.reason = std::move(reason);
    progress.kept = kept;
    return progress;
}

TEST(ConsoleFaceTest, EveryLineShowsControlBytesOfServerTextsAsQuestionMarks) {
    struct Case {
        const char* what;
        bool terminal;
        std::function<void(ConsoleView&, ConsolePrompt&)> write;
        std::string expected;
    };
    const Case cases[] = {
        {"an entry updated", false,
         [](ConsoleView& v, ConsolePrompt&) { v.ShowEntryDone(Entry(0, 2, kHostile, true)); },
         "orvane: [1/2] " + kShown + ": updated\n"},
        {"an entry not updated, its reason naming it", false,
         [](ConsoleView& v, ConsolePrompt&) {
             v.ShowEntryDone(Entry(1, 2, kHostile, false, kHostile + ": the lists are closed"));
         },
         "orvane: [2/2] " + kShown + ": not updated (" + kShown + ": the lists are closed)\n"},
        {"an entry kept", false,
         [](ConsoleView& v, ConsolePrompt&) {
             v.ShowEntryDone(Entry(0, 1, kHostile, true, {}, true));
         },
         "orvane: [1/1] " + kShown + ": already installed, kept\n"},
        {"an error box", false,
         [](ConsoleView&, ConsolePrompt& p) { p.ShowError("550 " + kHostile, Charset::Ascii); },
         "orvane: error: 550 " + kShown + "\n"},
        {"a message box", false,
         [](ConsoleView&, ConsolePrompt& p) { p.ShowMessage(kHostile, Charset::Big5); },
         "orvane: " + kShown + "\n"},
        {"a box of several lines, a line each", false,
         [](ConsoleView&, ConsolePrompt& p) {
             p.ShowMessage("Disconnected: none.\n" + kHostile + "\nTry later.", Charset::Ascii);
         },
         "orvane: Disconnected: none.\norvane: " + kShown + "\norvane: Try later.\n"},
        {"a question", false,
         [](ConsoleView&, ConsolePrompt& p) { p.AskYesNo(kHostile, Charset::Gb2312); },
         "orvane: " + kShown + " -> no (--yes answers yes)\n"},
        {"the status label", false,
         [](ConsoleView& v, ConsolePrompt&) {
             v.SetLabelText(Form1Label::Label3, kHostile, Charset::Big5);
         },
         "orvane: " + kShown + "\n"},
        {"the live transfer line on a terminal", true,
         [](ConsoleView& v, ConsolePrompt&) {
             v.SetLabelText(Form1Label::Label4, kHostile + " 5 of 10", Charset::Big5);
             v.Line("done");
         },
         // The view's own CR and erase sequences redraw the line; the name's are gone.
         "\rorvane: " + kShown + " 5 of 10\x1b[K\r\x1b[Korvane: done\n"},
        {"a Big5 name is still converted", false,
         [](ConsoleView& v, ConsolePrompt&) {
             v.ShowEntryDone(Entry(0, 1, "\xB3\x5C\x1b.dat", true));
         },
         "orvane: [1/1] \xE8\xA8\xB1?.dat: updated\n"},
        {"the agreement keeps its lines", false,
         [](ConsoleView& v, ConsolePrompt&) { v.Raw("Play\r\nfair\x1b[2J\r\n\tnow\rok\n"); },
         "Play\nfair?[2J\n\tnow?ok\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Written(c.terminal, c.write), c.expected);
    }
}

TEST(ConsoleFaceTest, PrintableTextReplacesControlCharactersOnly) {
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"plain text, blanks and ~", "plain text, blanks and ~"},
        {"\t\n\r\x1b\x7f", "?????"},
        // C1 controls in UTF-8 (U+009B acts as ESC [ on some terminals); U+00A0 and
        // characters after it are printable.
        {"x\xC2\x9B"
         "31m\xC2\x80\xC2\x9F",
         "x?31m??"},
        {"\xC2\xA0\xC3\xA9\xE8\xA8\xB1", "\xC2\xA0\xC3\xA9\xE8\xA8\xB1"},
        {"cut \xC2", "cut \xC2"},
        {""s, ""},
        {"\0"s, "?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PrintableText(c.text), c.shown);
    }
    EXPECT_EQ(PrintableText("a\r\nb\tc\rd\ne\x1b", true), "a\nb\tc?d\ne?");
}

}  // namespace
}  // namespace orvane::app
