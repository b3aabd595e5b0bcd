/*
 * Checks how command lines are split into words and how programs are started from them. The first
 * tests start nothing: they compare split results, or install a recorder that receives the start
 * requests. Outside Windows, the later ones run a small shell script that writes the arguments it
 * got to a file, and the test waits for that file to appear. Starting is thus judged by what
 * reaches the new program, and failure by the return value.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "tests/support/big5_names.h"
#include "tests/support/temp_dir.h"

namespace orvane::platform {
namespace {

TEST(SplitCommandLine, TakesTheProgramThenBlankSeparatedArguments) {
    using Words = std::vector<std::string>;
    // Quotes group but do not separate, so x"y z"w is the one word xy zw. Only the program ends at
    // its closing quote, even with no blank behind it. Before a quote in an argument, each pair of
    // backslashes gives one and an odd one makes the quote literal: a\\\"b becomes a\"b.
    struct Row {
        const char* line;
        Words words;
    } rows[] = {
        {"playgate.exe sss", {"playgate.exe", "sss"}},
        {"  playgate.exe   sss  ", {"playgate.exe", "sss"}},
        {"\"C:\\Program Files\\Game\\pg.exe\" -a b",
         {"C:\\Program Files\\Game\\pg.exe", "-a", "b"}},
        {"\"C:\\Game\\pg.exe\"-a", {"C:\\Game\\pg.exe", "-a"}},
        {"pg.exe \"two words\" x\"y z\"w", {"pg.exe", "two words", "xy zw"}},
        {"pg.exe \"\"", {"pg.exe", ""}},
        {"pg.exe\ta\tb", {"pg.exe", "a", "b"}},
        {"\"unclosed path", {"unclosed path"}},
        {"pg.exe \"unclosed arg", {"pg.exe", "unclosed arg"}},
        {"", {}},
        {"   \t ", {}},
        // Backslashes as the Windows C runtime reads them: literal unless a quote follows.
        {"pg.exe a\\b c\\\\d", {"pg.exe", "a\\b", "c\\\\d"}},
        {"pg.exe \\\"x\\\" y", {"pg.exe", "\"x\"", "y"}},
        {"pg.exe \"C:\\dir\\\\\" next", {"pg.exe", "C:\\dir\\", "next"}},
        {"pg.exe a\\\\\\\"b", {"pg.exe", "a\\\"b"}},
        {"\"C:\\dir\\\" a", {"C:\\dir\\", "a"}},  // the program takes no escapes
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(SplitCommandLine(row.line), row.words);
    }
}

// A Big5 character whose second byte is 0x5C before a quote is no escape of that quote.
TEST(SplitCommandLine, Big5CharactersAreNoBackslashes) {
    ORVANE_REQUIRE_BIG5_NAMES();
    using Words = std::vector<std::string>;
    const std::string gong = test::kBig5Gong;
    EXPECT_EQ(SplitCommandLine("pg.exe \"" + gong + "\" sss"), (Words{"pg.exe", gong, "sss"}));
    EXPECT_EQ(SplitCommandLine("\"" + gong + "\\pg.exe\" \"a " + gong + "\""),
              (Words{gong + "\\pg.exe", "a " + gong}));
    // The bytes before the quote are the character's 0x5C and one real backslash. Counted as bytes
    // they would be a pair and the quote would open a quoted part; counted as characters there is
    // one, so the quote is literal.
    EXPECT_EQ(SplitCommandLine("pg.exe " + gong + "\\\"x"), (Words{"pg.exe", gong + "\"x"}));
}

TEST(StartRecorder, RecordsInsteadOfStartingAndCanBeRemoved) {
    std::vector<StartRequest> seen;
    // The recorder refers to the local vector, so it has to be removed before the test returns.
    SetStartRecorder([&seen](const StartRequest& request) {
        seen.push_back(request);
        return false;
    });
    EXPECT_FALSE(StartCommandLine("playgate.exe sss"));
    EXPECT_FALSE(StartProgram("/no/such/browser", {"http://a/"}));
    // Setting a recorder returns the one before it: here the lambda, and an empty one on the next
    // call, which proves the removal.
    const StartRecorder previous = SetStartRecorder({});
    EXPECT_TRUE(previous);
    EXPECT_FALSE(SetStartRecorder({}));  // removed
    ASSERT_EQ(seen.size(), 2u);
    // A request carries either a whole command line or a program with its arguments; the program
    // stays empty in the first form.
    EXPECT_EQ(seen[0].commandLine, "playgate.exe sss");
    EXPECT_TRUE(seen[0].program.empty());
    EXPECT_EQ(seen[1].program, "/no/such/browser");
    EXPECT_EQ(seen[1].arguments, std::vector<std::string>{"http://a/"});
}

#if !defined(_WIN32)

// A helper program that writes its arguments, one per line, into the file named by its first
// argument, complete or not at all (written beside it, then renamed).
class StartedChild : public ::testing::Test {
protected:
    void SetUp() override {
        // The blank in the folder name makes every command line below depend on correct quoting.
        m_dir.Write("bin dir/argv-dump",
                    "#!/bin/sh\n"
                    "out=$1; shift\n"
                    "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.part\"\n"
                    "mv \"$out.part\" \"$out\"\n");
        m_helper = m_dir.Path() + "bin dir/argv-dump";
        std::filesystem::permissions(m_helper, std::filesystem::perms::owner_all);
        m_out = m_dir.Path() + "argv.txt";
    }

    // The helper's output once it exists; the child runs on its own, so poll with a deadline.
    std::string WaitForOutput() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            // The script renames its finished file into place, so once the file exists it can be
            // read without waiting further.
            if (m_dir.Exists("argv.txt")) {
                return m_dir.Read("argv.txt");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // The fatal assertions of GoogleTest need a function returning void, so this records the
        // failure and returns an empty string.
        ADD_FAILURE() << "the started program wrote nothing";
        return {};
    }

    test::TempDir m_dir;
    std::string m_helper;
    std::string m_out;
};

TEST_F(StartedChild, StartProgramPassesEachArgumentUntouchedWithoutAShell) {
    // A shell would expand or split nearly every part of this address. The helper uses up m_out
    // and prints the rest, so the empty argument shows as an empty line between the address and
    // -x.
    const std::string url = "http://a.example/x?y=1&z=$HOME;echo `id` \"q\" 'r' *";
    ASSERT_TRUE(StartProgram(m_helper, {m_out, url, "", "-x"}));
    EXPECT_EQ(WaitForOutput(), url + "\n\n-x\n");
}

TEST_F(StartedChild, StartCommandLineSplitsAsWinExecDoes) {
    // $HOME must arrive as written, since the words go to the program without a shell.
    const std::string line = "\"" + m_helper + "\" \"" + m_out + "\" sss \"two words\" $HOME";
    ASSERT_TRUE(StartCommandLine(line));
    EXPECT_EQ(WaitForOutput(), "sss\ntwo words\n$HOME\n");
}

// Here sh is the program and the helper its script, so m_out is still the script's first argument
// and only a is printed.
TEST_F(StartedChild, ABareProgramNameIsFoundOnThePath) {
    // "sh" has no directory: searched on PATH like any command.
    ASSERT_TRUE(StartCommandLine("sh \"" + m_helper + "\" \"" + m_out + "\" a"));
    EXPECT_EQ(WaitForOutput(), "a\n");
}

TEST(StartProgram, FailsForAProgramThatCannotRun) {
    test::TempDir dir;
    // The file exists but is never given execute permission, so starting it must fail just as for
    // a missing one.
    dir.Write("not-executable", "#!/bin/sh\n");
    EXPECT_FALSE(StartProgram("", {"x"}));
    EXPECT_FALSE(StartProgram(dir.Path() + "missing", {"x"}));
    EXPECT_FALSE(StartProgram(dir.Path() + "not-executable", {"x"}));
    EXPECT_FALSE(StartProgram("no-such-program-on-the-path-7f3a", {"x"}));
    // Blanks alone split into no words, which leaves no program to start.
    EXPECT_FALSE(StartCommandLine("   "));
    EXPECT_FALSE(StartCommandLine("\"" + dir.Path() + "missing\" sss"));
}

#endif

}  // namespace
}  // namespace orvane::platform
