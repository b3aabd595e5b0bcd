#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/paths.h"
#include "platform/pump.h"
#include "tests/support/big5_names.h"
#include "tests/support/temp_dir.h"
#include "update/file_routines.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif

namespace orvane::update {
namespace {

namespace fs = std::filesystem;

// Installs a pump for the life of the object and counts its calls.
class ScopedPump {
public:
    explicit ScopedPump(std::function<void(int call)> onCall = {})
        : m_previous(platform::SetPump([this, onCall] {
              ++m_calls;
              if (onCall) {
                  onCall(m_calls);
              }
          })) {}
    ~ScopedPump() { platform::SetPump(m_previous); }
    int Calls() const { return m_calls; }

private:
    int m_calls = 0;
    platform::PumpFunction m_previous;
};

// The names in a directory, to see that no temporary file is left behind.
std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class FileRoutinesTest : public ::testing::Test {
protected:
    std::string Path(const std::string& relative) const { return dir.Path() + relative; }
    test::TempDir dir;
};

TEST_F(FileRoutinesTest, LoadFileReadsEveryByte) {
    const std::string bytes("a\0b\r\n\xFF", 6);
    dir.Write("f.bin", bytes);
    std::string buffer = "old";
    ASSERT_TRUE(LoadFile(Path("f.bin"), buffer));
    EXPECT_EQ(buffer, bytes);
    dir.Write("empty", "");
    ASSERT_TRUE(LoadFile(Path("empty"), buffer));
    EXPECT_EQ(buffer, "");
    // Names are matched without regard to case, as lists spell them.
    ASSERT_TRUE(LoadFile(Path("F.BIN"), buffer));
    EXPECT_EQ(buffer, bytes);
}

TEST_F(FileRoutinesTest, LoadFileWithRetriesPumpsBeforeTheFirstAttempt) {
    // The file only appears when the pump runs: it must run before the read.
    ScopedPump pump([&](int call) {
        if (call == 1) {
            dir.Write("update2.dat", "AVWSEN\r\n");
        }
    });
    std::string buffer;
    ASSERT_TRUE(LoadFileWithRetries(Path("update2.dat"), buffer));
    EXPECT_EQ(buffer, "AVWSEN\r\n");
    EXPECT_EQ(pump.Calls(), 1);
}

TEST_F(FileRoutinesTest, LoadFileWithRetriesReadsAFileThatAppearsLater) {
    ScopedPump pump([&](int call) {
        if (call == 3) {
            dir.Write("late.dat", "late");
        }
    });
    std::string buffer;
    ASSERT_TRUE(LoadFileWithRetries(Path("late.dat"), buffer));
    EXPECT_EQ(buffer, "late");
    EXPECT_GE(pump.Calls(), 3);
}

// A file that cannot be read at first and can be later is read by a later attempt: one held
// open without sharing (Windows refuses the read while it is), one that appears in another
// case than the name asks for, and a folder replaced by the file.
TEST_F(FileRoutinesTest, LoadFileWithRetriesReadsAFileThatBecomesReadable) {
    struct Case {
        const char* what;
        std::function<void()> before;
        std::function<void()> atThirdPump;
    };
    platform::File holder;
    const Case cases[] = {
        {"held open without sharing",
         [&] {
             dir.Write("held.dat", "data");
             ASSERT_TRUE(holder.Open(platform::NativePath(Path("held.dat")),
                                     platform::OpenMode::ReadWrite, platform::ShareMode::None));
         },
         [&] { holder.Close(); }},
        {"appears in another case", [] {}, [&] { dir.Write("held.DAT", "data"); }},
        {"a folder, then the file", [&] { fs::create_directory(Path("held.dat")); },
         [&] {
             fs::remove(Path("held.dat"));
             dir.Write("held.dat", "data");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Path("held.dat"));
        fs::remove_all(Path("held.DAT"));
        c.before();
        ScopedPump pump([&](int call) {
            if (call == 3) {
                c.atThirdPump();
            }
        });
        std::string buffer;
        EXPECT_TRUE(LoadFileWithRetries(Path("Held.dat"), buffer));
        EXPECT_EQ(buffer, "data");
    }
}

TEST_F(FileRoutinesTest, LoadersGiveUpAndLeaveTheirTargetAlone) {
    ScopedPump pump;
    std::string buffer = "kept";
    EXPECT_FALSE(LoadFileWithRetries(Path("missing.dat"), buffer));
    EXPECT_EQ(buffer, "kept");
    // Ten attempts with a pumping wait after each: the window stayed alive throughout.
    EXPECT_GE(pump.Calls(), kLoadAttempts);

    std::vector<std::string> list = {"kept"};
    fs::create_directory(Path("a directory"));
    EXPECT_FALSE(LoadListWithRetries(list, Path("a directory")));
    EXPECT_EQ(list, std::vector<std::string>{"kept"});
}

// The posted form: each attempt is one posted call, run here one at a time; what makes the
// file readable comes after the second. Nothing pumps, and the result never comes from
// inside the call that asked for it. One that stays unreadable ends after the tenth
// attempt's wait, its result a call of its own.
TEST_F(FileRoutinesTest, LoadFileRetryingMakesEachAttemptAPostedCallWithoutPumping) {
    platform::RunPostedCalls();
    struct Case {
        const char* what;
        std::function<void()> before;
        std::function<void()> afterSecond;
        std::optional<std::string> bytes;
        int calls;
    };
    const Case cases[] = {
        {"appears later", [] {}, [&] { dir.Write("held.dat", "data"); }, "data", 3},
        {"appears in another case", [] {}, [&] { dir.Write("held.DAT", "data"); }, "data", 3},
        {"a folder, then the file", [&] { fs::create_directory(Path("held.dat")); },
         [&] {
             fs::remove(Path("held.dat"));
             dir.Write("held.dat", "data");
         },
         "data", 3},
        {"readable at once", [&] { dir.Write("held.dat", "data"); }, [] {}, "data", 1},
        {"never there", [] {}, [] {}, std::nullopt, kLoadAttempts + 1},
        {"a folder throughout", [&] { fs::create_directory(Path("held.dat")); }, [] {},
         std::nullopt, kLoadAttempts + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Path("held.dat"));
        fs::remove_all(Path("held.DAT"));
        c.before();
        ScopedPump pump;
        std::optional<std::optional<std::string>> result;
        LoadFileRetrying(Path("Held.dat"),
                         [&](std::optional<std::string> bytes) { result = std::move(bytes); });
        EXPECT_FALSE(result);
        int calls = 0;
        while (!result && platform::RunOnePostedCall()) {
            if (++calls == 2) {
                c.afterSecond();
            }
        }
        ASSERT_TRUE(result);
        EXPECT_EQ(*result, c.bytes);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(pump.Calls(), 0);
        EXPECT_FALSE(platform::WaitForPostedCall());
    }
}

TEST_F(FileRoutinesTest, LoadListWithRetriesSplitsLines) {
    dir.Write("isp0.dat", "one\r\ntwo\rthree\n\nfour");
    std::vector<std::string> list = {"old", "lines"};
    ASSERT_TRUE(LoadListWithRetries(list, Path("isp0.dat")));
    EXPECT_EQ(list, (std::vector<std::string>{"one", "two", "three", "", "four"}));
}

TEST_F(FileRoutinesTest, SaveListWritesCrLfAfterEveryLineAndNoTemporary) {
    dir.Write("update2.dat", "a much longer old content that must not survive\r\n");
    ASSERT_TRUE(SaveList({"AVWSEN", "", "data\\a.dat 3", "  "}, Path("update2.dat")));
    EXPECT_EQ(dir.Read("update2.dat"), "AVWSEN\r\n\r\ndata\\a.dat 3\r\n  \r\n");
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"update2.dat"});
    // A name spelt in another case replaces the existing file instead of adding one.
    ASSERT_TRUE(SaveList({"AVWSEN"}, Path("UPDATE2.DAT")));
    EXPECT_EQ(dir.Read("update2.dat"), "AVWSEN\r\n");
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"update2.dat"});
}

TEST_F(FileRoutinesTest, SaveListOfNoLinesLeavesTheFileUntouched) {
    dir.Write("update2.dat", "AVWSEN\r\nold 1\r\n");
    EXPECT_FALSE(SaveList({}, Path("update2.dat")));
    EXPECT_EQ(dir.Read("update2.dat"), "AVWSEN\r\nold 1\r\n");
    EXPECT_FALSE(SaveList({}, Path("new.dat")));
    EXPECT_FALSE(dir.Exists("new.dat"));
    // One empty line is not an empty list.
    ASSERT_TRUE(SaveList({""}, Path("new.dat")));
    EXPECT_EQ(dir.Read("new.dat"), "\r\n");
}

TEST_F(FileRoutinesTest, SaveListThatCannotReplaceLeavesTheOldTargetAndNoTemporary) {
    // A directory in the target's place: the temporary is written but cannot be renamed.
    dir.Write("update2.dat/inside", "x");
    EXPECT_FALSE(SaveList({"AVWSEN"}, Path("update2.dat")));
    EXPECT_EQ(dir.Read("update2.dat/inside"), "x");
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"update2.dat"});
    // A folder that does not exist: nothing can be written at all.
    EXPECT_FALSE(SaveList({"AVWSEN"}, Path("no such folder\\update2.dat")));
}

#ifndef _WIN32
// A full disk, played by a file-size limit: the write of the new list fails half way.
// Windows has no per-process file-size limit to play it with, so this runs on POSIX only.
TEST_F(FileRoutinesTest, SaveListOnAFullDiskKeepsTheOldFile) {
    const std::string old = "AVWSEN\r\nold 1\r\n";
    dir.Write("update2.dat", old);
    LineList list;
    list.assign(100, "data\\some\\long\\name.dat 20261221");
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved_ok = SaveList(list, Path("update2.dat"));
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(saved_ok);
    EXPECT_EQ(dir.Read("update2.dat"), old);
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"update2.dat"});
    // The same write with room succeeds.
    ASSERT_TRUE(SaveList(list, Path("update2.dat")));
    EXPECT_EQ(dir.Read("update2.dat").size(), 100 * (list[0].size() + 2));
}
#endif

TEST_F(FileRoutinesTest, WriteNewFileCreatesOrTruncates) {
    ASSERT_TRUE(WriteNewFile(Path("update2.dat"), "AVWSEN\r\n"));
    EXPECT_EQ(dir.Read("update2.dat"), "AVWSEN\r\n");
    ASSERT_TRUE(WriteNewFile(Path("update2.dat"), "ab"));
    EXPECT_EQ(dir.Read("update2.dat"), "ab");
    EXPECT_FALSE(WriteNewFile(Path("missing\\x.dat"), "ab"));
}

TEST_F(FileRoutinesTest, MakeDirsCreatesEveryLevel) {
    MakeDirs(Path("data\\sub\\deep\\x.dat"));
    EXPECT_TRUE(fs::is_directory(Path("data/sub/deep")));
    EXPECT_FALSE(dir.Exists("data/sub/deep/x.dat"));
    // Existing levels are found whatever their case; new ones keep the case given.
    MakeDirs(Path("DATA\\Sub\\New\\y.dat"));
    EXPECT_TRUE(fs::is_directory(Path("data/sub/New")));
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"data"});
    EXPECT_EQ(Entries(Path("data/sub")), (std::vector<std::string>{"New", "deep"}));
    // Forward slashes, a trailing separator, a name without folders: no surprises.
    MakeDirs(Path("a/b/"));
    EXPECT_TRUE(fs::is_directory(Path("a/b")));
    MakeDirs("plain.dat");
    MakeDirs("");
    // Where a file stands in the way nothing is created and nothing is reported.
    dir.Write("file", "x");
    MakeDirs(Path("file\\below\\z.dat"));
    EXPECT_EQ(dir.Read("file"), "x");
}

TEST_F(FileRoutinesTest, EnsureFileExistsCreatesOnlyWhenMissing) {
    EnsureFileExists(Path("new.dat"));
    EXPECT_EQ(dir.Read("new.dat"), "");
    dir.Write("old.dat", "content");
    EnsureFileExists(Path("OLD.DAT"));
    EXPECT_EQ(dir.Read("old.dat"), "content");
    EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"new.dat", "old.dat"}));
}

TEST_F(FileRoutinesTest, OverwriteFileReplacesTheWholeContent) {
    dir.Write("data/a.dat", "a long old content");
    ASSERT_TRUE(OverwriteFile(Path("Data\\A.DAT"), "new"));
    EXPECT_EQ(dir.Read("data/a.dat"), "new");
    ASSERT_TRUE(OverwriteFile(Path("data\\a.dat"), ""));
    EXPECT_EQ(dir.Read("data/a.dat"), "");
    ASSERT_TRUE(OverwriteFile(Path("data\\b.dat"), std::string("x\0y", 3)));
    EXPECT_EQ(dir.Read("data/b.dat"), std::string("x\0y", 3));
    EXPECT_FALSE(OverwriteFile(Path("missing\\c.dat"), "x"));
}

// The names of a list, applied as the update run applies them: the folders MakeDirs makes and
// the files written are the ones named, Big5 characters ending in 0x5C included.
TEST_F(FileRoutinesTest, Big5NamesOfAListMakeTheirOwnFoldersOnly) {
    ORVANE_REQUIRE_BIG5_NAMES();
    const std::string names[] = {test::kBig5GongNeng, test::kBig5ShuoMingXuX,
                                 test::kBig5Gong + "\\" + test::kBig5Gong, "plain\\a.dat"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        MakeDirs(Path(name));
        EXPECT_TRUE(WriteNewFile(Path(name), name));
        std::string back;
        EXPECT_TRUE(LoadFile(Path(name), back));
        EXPECT_EQ(back, name);
    }
    EXPECT_EQ(
        test::FilesBelowUtf8(dir.Path()),
        (std::map<std::string, std::string>{{test::kUtf8GongNeng, names[0]},
                                            {test::kUtf8ShuoMingXuX, names[1]},
                                            {test::kUtf8Gong + "/" + test::kUtf8Gong, names[2]},
                                            {"plain/a.dat", names[3]}}));
#ifndef _WIN32
    // Below a game folder whose native name is UTF-8 (whose bytes look like lead bytes).
    const std::string native = Path("u/" + test::kUtf8Gong + "/");
    fs::create_directories(native);
    MakeDirs(native + test::kBig5Gong + "\\c.dat");
    EXPECT_TRUE(WriteNewFile(native + test::kBig5Gong + "\\c.dat", "c"));
    EXPECT_EQ(dir.Read("u/" + test::kUtf8Gong + "/" + test::kUtf8Gong + "/c.dat"), "c");
    fs::remove_all(Path("u"));
#endif
    // The list itself, saved and read back under a Big5 folder name.
    MakeDirs(Path(test::kBig5Gong + "\\update2.dat"));
    ASSERT_TRUE(SaveList({"AVWSEN", test::kBig5ShuoMingXuX + " 1"},
                         Path(test::kBig5Gong + "\\update2.dat")));
    std::vector<std::string> list;
    ASSERT_TRUE(LoadListWithRetries(list, Path(test::kBig5Gong + "\\update2.dat")));
    EXPECT_EQ(list, (std::vector<std::string>{"AVWSEN", test::kBig5ShuoMingXuX + " 1"}));
}

// A file that happens to bear a temporary's name is never written over or taken away.
TEST_F(FileRoutinesTest, ATemporaryLeftByAKilledRunIsRemovedAndNothingElse) {
    dir.Write("update2.dat.orvane-new", "half a list from a killed run");
    dir.Write("update2.dat.new0", "a game file of that name");
    ASSERT_TRUE(SaveList({"AVWSEN"}, Path("update2.dat")));
    EXPECT_EQ(dir.Read("update2.dat"), "AVWSEN\r\n");
    EXPECT_FALSE(dir.Exists("update2.dat.orvane-new"));
    EXPECT_EQ(dir.Read("update2.dat.new0"), "a game file of that name");
    EXPECT_EQ(Entries(dir.Path()).size(), 2u);
}

TEST_F(FileRoutinesTest, TemporariesNeverReplaceAFileOfTheirName) {
    // Names like other programs' temporaries are game files to us, and stay.
    const int taken = 50;
    for (int n = 0; n < taken; ++n) {
        dir.Write("update2.dat.new" + std::to_string(n), "keep " + std::to_string(n));
    }
    ASSERT_TRUE(SaveList({"AVWSEN"}, Path("update2.dat")));
    EXPECT_EQ(dir.Read("update2.dat"), "AVWSEN\r\n");
    for (int n = 0; n < taken; ++n) {
        EXPECT_EQ(dir.Read("update2.dat.new" + std::to_string(n)), "keep " + std::to_string(n));
    }
    EXPECT_EQ(Entries(dir.Path()).size(), static_cast<std::size_t>(taken) + 1);
}

}  // namespace
}  // namespace orvane::update
