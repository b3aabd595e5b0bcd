/*
 * Runs ReplaceLauncher, which swaps a waiting launcher file in for the installed one, and
 * StartGame, which builds the command line that starts the launcher. For the swap, a table of Rows
 * gives the files before, the faults set in FaultyFiles, and the result and exact files expected
 * after; separate tests cover a thrown error, the update list's digest and the plain file system.
 * For the start, StartLog catches the requests, which are split into words again and matched with
 * the files on disk.
 */
#include "update/launcher.h"

#include <gtest/gtest.h>

#include <cctype>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "tests/support/temp_dir.h"
#include "update/digest.h"

namespace orvane::update {
namespace {

namespace fs = std::filesystem;

// The three contents differ, so the bytes found under a name tell which file ended up there, and a
// backup made by the swap can be told from one left earlier.
const std::string kOld = "old launcher bytes";
const std::string kNew = "the new launcher, somewhat longer than the old one";
const std::string kLeftover = "backup left by an earlier start";

// T is the waiting launcher, E the installed one and B the backup of the old one.
constexpr const char* T = "PlayGate.exe.tmp";
constexpr const char* E = "PlayGate.exe";
constexpr const char* B = "PlayGate.tmp";

// Cuts at the last slash of either kind, so faults can be keyed by bare name whatever folder and
// separator the launcher code puts in front. A path without a slash is returned whole.
std::string NameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The real file operations with faults put in by file name: what a launcher that is running,
// a scanner holding a file or a full disk would make fail.
class FaultyFiles final : public LauncherFiles {
public:
    std::set<std::string> cannotMove;  // moves from these names fail
    std::set<std::string> cannotRead;
    std::set<std::string> cannotRemove;
    // Results of the next writes to a name, one per call; Failed writes half the bytes first.
    std::map<std::string, std::deque<WriteResult>> writes;
    std::optional<std::string> throwOnRead;  // an unexpected error while reading this name

    bool Exists(const std::string& path) override { return m_real.Exists(path); }
    // Only the source name is looked up: a move onto a name in cannotMove still goes to the real
    // files. A refused move leaves both files as they were.
    bool Move(const std::string& from, const std::string& to) override {
        return !cannotMove.count(NameOf(from)) && m_real.Move(from, to);
    }
    bool Read(const std::string& path, std::string& bytes) override {
        // An unset throwOnRead equals no name, so nothing is thrown by default.
        if (throwOnRead == NameOf(path)) {
            throw std::runtime_error("out of memory");
        }
        return !cannotRead.count(NameOf(path)) && m_real.Read(path, bytes);
    }
    WriteResult Write(const std::string& path, std::string_view bytes) override {
        // A name without a script gets an empty queue here, which means a real write.
        auto& scripted = writes[NameOf(path)];
        if (scripted.empty()) {
            return m_real.Write(path, bytes);
        }
        // The last result stays in the queue and is repeated: {Failed, Written} breaks the first
        // write and lets every later one through, while {NotOpened} refuses them all.
        const WriteResult result = scripted.size() > 1 ? scripted.front() : scripted.back();
        if (scripted.size() > 1) {
            scripted.pop_front();
        }
        // A disk that fills up midway: the target is left with the first half, for kNew 25 of its
        // 50 bytes.
        if (result == WriteResult::Failed) {
            m_real.Write(path, bytes.substr(0, bytes.size() / 2));
        } else if (result == WriteResult::Written) {
            return m_real.Write(path, bytes);
        }
        // For NotOpened nothing was written, so the target keeps its earlier bytes.
        return result;
    }
    bool Remove(const std::string& path) override {
        return !cannotRemove.count(NameOf(path)) && m_real.Remove(path);
    }

private:
    LauncherFiles& m_real = SystemLauncherFiles();
};

using Files = std::map<std::string, std::string>;  // name -> bytes; a missing name: no file

// One case of the table. The before files are written straight to the folder, past the faults,
// which apply only to what ReplaceLauncher does.
struct Row {
    const char* name;
    Files before;
    std::function<void(FaultyFiles&)> faults;
    LauncherReplacement result;
    Files after;  // exactly the launcher files present afterwards
};

// GoogleTest finds this by argument-dependent lookup and shows the row's name in its messages;
// without it the raw bytes of the Row would be printed.
void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

std::vector<Row> Rows() {
    const auto none = [](FaultyFiles&) {};
    using R = LauncherReplacement;
    return {
        {"no waiting launcher",
         {{E, kOld}, {B, kLeftover}},
         none,
         R::NotDue,
         {{E, kOld}, {B, kLeftover}}},
        {"the old launcher can be moved", {{T, kNew}, {E, kOld}}, none, R::Replaced, {{E, kNew}}},
        {"the old launcher cannot be moved but can be read and overwritten",
         {{T, kNew}, {E, kOld}},
         [](FaultyFiles& f) { f.cannotMove = {E}; },
         R::Replaced,
         {{E, kNew}}},
        {"the old launcher can be neither moved nor written",
         {{T, kNew}, {E, kOld}},
         [](FaultyFiles& f) {
             f.cannotMove = {E};
             // A single NotOpened refuses every write to E, so the old launcher must come through
             // untouched and the new one must go on waiting.
             f.writes[E] = {WriteResult::NotOpened};
         },
         R::Failed,
         {{T, kNew}, {E, kOld}}},
        {"the old launcher can be neither moved, read nor written",
         {{T, kNew}, {E, kOld}},
         [](FaultyFiles& f) {
             f.cannotMove = {E};
             f.cannotRead = {E};
             f.writes[E] = {WriteResult::NotOpened};
         },
         R::Failed,
         {{T, kNew}, {E, kOld}}},
        {"a backup left from an earlier start and no launcher",
         {{T, kNew}, {B, kLeftover}},
         none,
         R::Replaced,
         {{E, kNew}}},
        {"a backup left from an earlier start beside the launcher",
         {{T, kNew}, {E, kOld}, {B, kLeftover}},
         none,
         R::Replaced,
         {{E, kNew}}},
        {"only the waiting launcher", {{T, kNew}}, none, R::Replaced, {{E, kNew}}},
        {"the waiting launcher can be neither moved nor read",
         {{T, kNew}, {E, kOld}},
         [](FaultyFiles& f) {
             // With T neither movable nor readable there is no way to get the new bytes into
             // place, so the old launcher has to be back under its name with no backup left over.
             f.cannotMove = {T};
             f.cannotRead = {T};
         },
         R::Failed,
         {{T, kNew}, {E, kOld}}},

        // A copy of the new launcher that breaks off after the old one was moved away: the
        // old launcher comes back, and its backup stays when nothing else could bring it back.
        {"a broken copy after the move: the backup is moved back",
         {{T, kNew}, {E, kOld}},
         [](FaultyFiles& f) {
             // Blocking the move of T forces a copy by read and write, the only path on which a
             // half-written launcher can arise.
             f.cannotMove = {T};
             f.writes[E] = {WriteResult::Failed, WriteResult::Written};
         },
         R::Failed,
         {{T, kNew}, {E, kOld}}},
        {"a broken copy that cannot be removed: the old bytes are written back",
         {{T, kNew}, {E, kOld}},
         [](FaultyFiles& f) {
             f.cannotMove = {T};
             // The broken copy cannot be cleared out of the way of the backup, so the old bytes
             // have to be written over it.
             f.cannotRemove = {E};
             f.writes[E] = {WriteResult::Failed, WriteResult::Written};
         },
         R::Failed,
         {{T, kNew}, {E, kOld}}},
        {"nothing can be written: the backup stays",
         {{T, kNew}, {E, kOld}},
         [](FaultyFiles& f) {
             f.cannotMove = {T};
             f.cannotRemove = {E};
             // Every write to E breaks off, the one that restores the old launcher included: E
             // ends with 9 of the 18 bytes of kOld, and B is then the only whole copy.
             f.writes[E] = {WriteResult::Failed};
         },
         R::Failed,
         {{T, kNew}, {E, kOld.substr(0, kOld.size() / 2)}, {B, kOld}}},
        {"a broken copy over a launcher that could not be moved",
         {{T, kNew}, {E, kOld}},
         [](FaultyFiles& f) {
             // With E fixed in place the backup cannot come from a move; the old bytes have to be
             // read before E is overwritten.
             f.cannotMove = {T, E};
             f.writes[E] = {WriteResult::Failed, WriteResult::Written};
         },
         R::Failed,
         {{T, kNew}, {E, kOld}}},
        {"no backup could be written and the copy broke",
         {{T, kNew}, {E, kOld}},
         [](FaultyFiles& f) {
             f.cannotMove = {T, E};
             // No backup reaches the disk and E is half overwritten, so the old bytes can come
             // only from what was read into memory beforehand.
             f.writes[B] = {WriteResult::NotOpened};
             f.writes[E] = {WriteResult::Failed, WriteResult::Written};
         },
         R::Failed,
         {{T, kNew}, {E, kOld}}},
    };
}

class ReplaceLauncherTable : public ::testing::TestWithParam<Row> {
protected:
    // Collects whichever of the three files exist. A missing file has no key, so one map
    // comparison checks both the contents and that nothing else of the three is there.
    Files LauncherFilesIn() const {
        Files present;
        for (const char* name : {T, E, B}) {
            if (dir.Exists(name)) {
                present[name] = dir.Read(name);
            }
        }
        return present;
    }

    // GoogleTest builds a new fixture for each row, so no row sees the files of another.
    test::TempDir dir;
};

TEST_P(ReplaceLauncherTable, LeavesAWholeLauncher) {
    const Row& row = GetParam();
    for (const auto& [name, bytes] : row.before) {
        dir.Write(name, bytes);
    }
    FaultyFiles files;
    row.faults(files);

    EXPECT_EQ(ReplaceLauncher(dir.Path(), files), row.result);
    EXPECT_EQ(LauncherFilesIn(), row.after);
}

// GoogleTest allows only letters, digits and underscores in these names and wants them unique, so
// two rows must not differ in punctuation alone.
INSTANTIATE_TEST_SUITE_P(Outcomes, ReplaceLauncherTable, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 // The cast is needed because isalnum is undefined for negative
                                 // char values.
                                 if (!std::isalnum(static_cast<unsigned char>(c))) {
                                     c = '_';
                                 }
                             }
                             return name;
                         });

TEST(ReplaceLauncher, AnUnexpectedErrorStillPutsTheOldLauncherBack) {
    test::TempDir dir;
    dir.Write(T, kNew);
    dir.Write(E, kOld);
    FaultyFiles files;
    // The blocked move sends ReplaceLauncher on to read T, and that read throws. The error must
    // still reach the caller, but only after the old launcher is back.
    files.cannotMove = {T};
    files.throwOnRead = T;
    EXPECT_THROW(ReplaceLauncher(dir.Path(), files), std::runtime_error);
    EXPECT_EQ(dir.Read(E), kOld);
    EXPECT_EQ(dir.Read(T), kNew);
    EXPECT_FALSE(dir.Exists(B));
}

// Gives the digest of whatever bytes are passed, so a mismatch is made by passing bytes other than
// those in the waiting file.
DigestField ValidDigest(std::string_view bytes) {
    DigestField field;
    field.state = DigestField::State::Valid;
    field.digest = Sha256Of(bytes);
    return field;
}

// The waiting launcher against what the update list says of it: only one the list vouches
// for (or, without a key, one the list says nothing of) is swapped in; any other is removed
// and nothing else is touched, the old launcher and a leftover backup included.
TEST(ReplaceLauncher, TheWaitingLauncherIsCheckedAgainstTheList) {
    DigestField malformed;
    malformed.state = DigestField::State::Malformed;
    struct Case {
        const char* name;
        // The flag after the digest field says whether the list is under a key; it matters when
        // the digest is absent, as the last two cases show.
        ExpectedLauncher expected;
        LauncherReplacement result;
    };
    const Case cases[] = {
        {"its digest", {ValidDigest(kNew), false}, LauncherReplacement::Replaced},
        {"its digest, under a key", {ValidDigest(kNew), true}, LauncherReplacement::Replaced},
        {"another digest", {ValidDigest(kOld), false}, LauncherReplacement::Refused},
        {"a digest one byte off", {ValidDigest(kNew + "\n"), true}, LauncherReplacement::Refused},
        {"a malformed digest", {malformed, false}, LauncherReplacement::Refused},
        {"no digest, no key", {DigestField{}, false}, LauncherReplacement::Replaced},
        {"no digest, under a key", {DigestField{}, true}, LauncherReplacement::Refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        dir.Write(T, kNew);
        dir.Write(E, kOld);
        dir.Write(B, kLeftover);
        EXPECT_EQ(ReplaceLauncher(dir.Path(), c.expected), c.result);
        // T is gone either way: moved into place when accepted, removed when refused.
        EXPECT_FALSE(dir.Exists(T));
        if (c.result == LauncherReplacement::Refused) {
            EXPECT_EQ(dir.Read(E), kOld);
            EXPECT_EQ(dir.Read(B), kLeftover);
        } else {
            EXPECT_EQ(dir.Read(E), kNew);
            EXPECT_FALSE(dir.Exists(B));
        }
    }
}

// With no launcher waiting, what the list says of one changes nothing.
TEST(ReplaceLauncher, NoWaitingLauncherIsNotDueWhateverTheListSays) {
    test::TempDir dir;
    dir.Write(E, kOld);
    // The same expectation gives Refused when a launcher is waiting, so NotDue here comes from the
    // missing file alone.
    EXPECT_EQ(ReplaceLauncher(dir.Path(), {DigestField{}, true}), LauncherReplacement::NotDue);
    EXPECT_EQ(dir.Read(E), kOld);
}

TEST(ReplaceLauncher, OnTheFileSystemItself) {
    test::TempDir dir;
    // The empty folder has to be tried first, before the files for the swap are written.
    EXPECT_EQ(ReplaceLauncher(dir.Path()), LauncherReplacement::NotDue);
    dir.Write(T, kNew);
    dir.Write(E, kOld);
    dir.Write(B, kLeftover);
    EXPECT_EQ(ReplaceLauncher(dir.Path()), LauncherReplacement::Replaced);
    EXPECT_EQ(dir.Read(E), kNew);
    EXPECT_FALSE(dir.Exists(T));
    EXPECT_FALSE(dir.Exists(B));
}

// Records what StartProgram was asked to start, for its lifetime.
class StartLog {
public:
    // The recorder captures this, so the log must stay where it was built until it is destroyed.
    StartLog() {
        m_previous = platform::SetStartRecorder([this](const platform::StartRequest& request) {
            requests.push_back(request);
            return true;
        });
    }
    // Putting the previous recorder back keeps later starts from calling into a destroyed log.
    ~StartLog() { platform::SetStartRecorder(m_previous); }
    std::vector<platform::StartRequest> requests;

private:
    platform::StartRecorder m_previous;
};

TEST(StartGame, StartsTheLauncherBelowTheGameFolderFromAWinExecCommandLine) {
    test::TempDir root;
    // The blank in the folder name makes the quotes around the program necessary: without them the
    // path would split into two words.
    const std::string appDir = root.Path() + "Orvane Online/";
    root.Write("Orvane Online/PlayGate.exe", "launcher");
    root.Write("Orvane Online/bin/Play Gate.exe", "launcher");
    struct Case {
        std::string exeFile;
        std::string program;  // relative to appDir, as on disk
        std::vector<std::string> arguments;
        std::string tail;  // the command line after the quoted program, as the setting has it
    };
    // An empty setting falls back to PlayGate.exe with "sss". Otherwise the program is looked up
    // without regard to case, leading blanks are dropped, and the rest is kept to the last blank:
    // the fourth tail still has its tab, its escaped quote and both trailing blanks, though it
    // splits into the single argument a"b.
    const std::vector<Case> cases = {
        {"", "PlayGate.exe", {"sss"}, " sss"},
        {"PLAYGATE.EXE sss -w", "PlayGate.exe", {"sss", "-w"}, " sss -w"},
        {"\"bin\\play gate.exe\" \"two words\" x;y|z",
         "bin/Play Gate.exe",
         {"two words", "x;y|z"},
         " \"two words\" x;y|z"},
        {"  PlayGate.exe\t a\\\"b  ", "PlayGate.exe", {"a\"b"}, "\t a\\\"b  "},
        {"PlayGate.exe", "PlayGate.exe", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exeFile);
        // A new log for each case, so exactly one request is expected.
        StartLog log;
        EXPECT_TRUE(StartGame(appDir, c.exeFile));
        ASSERT_EQ(log.requests.size(), 1u);
        const platform::StartRequest& started = log.requests.front();
        // One line, as WinExec takes it: no program and words for a shell.
        EXPECT_TRUE(started.program.empty());
        const std::vector<std::string> words = platform::SplitCommandLine(started.commandLine);
        ASSERT_FALSE(words.empty()) << started.commandLine;
        EXPECT_EQ(started.commandLine, '"' + words.front() + '"' + c.tail);
        ASSERT_TRUE(platform::FileExists(words.front())) << words.front();
        // Compares the files themselves, not the spelling of their paths, so the kind of slash
        // does not matter.
        EXPECT_TRUE(fs::equivalent(words.front(), appDir + c.program)) << words.front();
        EXPECT_EQ(std::vector<std::string>(words.begin() + 1, words.end()), c.arguments);
    }
}

TEST(StartGame, ASettingWithoutAProgramStartsNothing) {
    StartLog log;
    // Unlike the empty setting, which starts the default program, a setting of blanks alone or
    // with an empty quoted program starts nothing, even when arguments follow.
    EXPECT_FALSE(StartGame("/game/", "   "));
    EXPECT_FALSE(StartGame("/game/", "\"\" sss"));
    EXPECT_TRUE(log.requests.empty());
}

}  // namespace
}  // namespace orvane::update
