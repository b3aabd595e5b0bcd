/*
 * Runs single update-list entries through UpdateOneFile against a fake transfer and a temporary
 * game folder, then compares the outcome, the bytes on disk and the local version list with what
 * must follow. The fixture holds the state that its tests share: the served files, the game folder
 * and the lists, which the code under test reaches through a callback and not a fixed pointer. A
 * table of rows covers the plain combinations of entry type, transfer and obstacle. The separate
 * tests cover what a row cannot express: raised errors, several entries in one run, lists that
 * change during a wait, size and digest bounds, and repairs.
 */
#include "update/update_one_file.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/paths.h"
#include "tests/support/big5_names.h"
#include "tests/support/gzip_writer.h"
#include "tests/support/recording_prompt.h"
#include "tests/support/temp_dir.h"
#include "tests/update/fake_transfer.h"
#include "update/digest.h"
#include "update/entry_bounds.h"
#include "update/entry_digests.h"
#include "update/fetched_file.h"
#include "update/file_routines.h"
#include "update/list_line.h"
#include "update/package.h"
#include "update/package_writer.h"
#include "update/update_list.h"

namespace orvane::update {
namespace {

namespace fs = std::filesystem;

using test::FakeTransfer;

// These 22 bytes end in CR LF, so a path that translated line endings would show up as a
// difference when the installed file is compared.
const std::string kAlpha = "alpha bytes, decoded\r\n";
const std::string kPlain = "plain file served as it is";
// Differs from kAlpha and kPlain, so reading data/a.dat back tells whether the old file was left
// alone or replaced.
const std::string kOldA = "old a";

// The members are public because the prepare functions in the table are plain lambdas outside the
// class and change transfer, appDir and the game folder directly.
class UpdateOneFileTest : public ::testing::Test {
public:
    // appDir is built from root.Path(), which works because root is declared before it and members
    // are initialised in declaration order. The trailing slash lets the tests append a relative
    // name directly, as in appDir + "f.dat".
    UpdateOneFileTest() : appDir(root.Path() + "game/") {
        fs::create_directories(appDir);
        transfer.served["a.gz"] = test::ZlibGzip(kAlpha);
        transfer.served["b.txt"] = kPlain;
        // A gzip header takes at least 10 bytes, so 15 bytes leave a valid start, a few bytes of
        // compressed data and no trailer. Entry() reports the size of this cut file, so the size
        // check passes and the decoder is what has to notice the damage.
        transfer.served["bad.gz"] = test::ZlibGzip(kAlpha).substr(0, 15);
        // A package is served as a gzip of the built package. One member name has a folder in it
        // and the other has none, so a test can see that members land at their own paths below the
        // game folder.
        transfer.served["p.gz"] = test::ZlibGzip(
            BuildPackage({{"data\\m1.dat", "member one"}, {"m2.txt", "member two"}}));
        root.Write("game/data/a.dat", kOldA);
        // Element 0 is a heading line, so the number in a "U n" entry is an index into this
        // vector: "U 1" means data\a.dat and "U 2" means b.txt. Only data/a.dat exists on disk at
        // the start; b.txt is recorded here without a file, so it can be blocked without removing
        // anything first.
        lists->LocalList = {"AVWSEN", "data\\a.dat 1", "b.txt 1"};
    }

    // Replaces each '$' by the size of the remote name (field before the local name).
    std::string Entry(std::string line, const std::string& remote) const {
        // A remote name that is not served gets size 0. Rows whose remote name is refused rely on
        // this, because their names have no entry in the served files.
        const auto it = transfer.served.find(remote);
        const std::string size =
            it == transfer.served.end() ? "0" : std::to_string(it->second.size());
        // The loop ends because the inserted text consists of digits and cannot contain another
        // '$'. For example, "O b.txt b.txt 3 $" becomes "O b.txt b.txt 3 26", as kPlain has 26
        // bytes.
        for (std::size_t at; (at = line.find('$')) != std::string::npos;) {
            line.replace(at, 1, size);
        }
        return line;
    }

    // Covers the common case with default limits, no files fetched ahead and no repair. Tests that
    // need gunzipLimitBytes, fetched or keepMatching build their own UpdateTarget in the same way
    // and set the extra field.
    EntryResult Apply(const std::string& entry) {
        // The list is handed over as a callback that looks at lists again on every call. After
        // lists.reset() it returns null, which is how a test models lists that are freed while a
        // transfer is waiting.
        UpdateTarget target{appDir, &transfer, &httpBuffer,
                            [this] { return lists ? &lists->LocalList : nullptr; }};
        return UpdateOneFile(entry, target);
    }

    // Paths here use forward slashes and are relative to the game folder, while the entries
    // themselves mostly use backslashes. A row therefore names the same file as "data\\new.dat" in
    // its entry and "data/new.dat" in its expectations.
    std::string Game(const std::string& relative) const { return root.Read("game/" + relative); }
    bool InGame(const std::string& relative) const { return root.Exists("game/" + relative); }

    // Temporary files left below the game folder ("<name>.orvane-new").
    std::vector<std::string> Temporaries() const {
        // The search goes through subfolders too, since a temporary file may stand beside a target
        // such as sub/dir/b.txt. Full paths are returned so that a failed comparison shows where
        // the file was left.
        std::vector<std::string> found;
        for (const auto& file : fs::recursive_directory_iterator(appDir)) {
            if (file.path().filename().string().ends_with(kTemporarySuffix)) {
                found.push_back(file.path().string());
            }
        }
        return found;
    }

    // Makes `relative` a folder with a file inside, so no file of that name can be written.
    void Block(const std::string& relative) const { root.Write("game/" + relative + "/keep", "x"); }

    // Must stay ahead of appDir, whose initialiser reads it.
    test::TempDir root;
    std::string appDir;
    FakeTransfer transfer;
    // Belongs to the fixture because an UpdateTarget holds only a pointer to it, and the targets
    // are short-lived locals.
    std::string httpBuffer;
    // Held by pointer so that a test can free the lists in the middle of an entry and create new
    // ones afterwards.
    std::unique_ptr<UpdateLists> lists = std::make_unique<UpdateLists>();
    test::RecordingPrompt prompt;
};

using Lines = std::vector<std::string>;

// One row: the mode, the entry, what to change first, and what must follow.
struct Row {
    const char* name;
    bool http;
    std::string entry;   // '$' stands for the size of `remote`
    std::string remote;  // the file the entry fetches
    // Runs after the transfer kind is set and before the entry is built and applied.
    std::function<void(UpdateOneFileTest&)> prepare;
    EntryOutcome outcome;
    // The complete list in order, so an extra line, a lost line or one changed in the wrong place
    // fails the row.
    Lines localList;                           // LocalList afterwards
    // Bytes are compared whole. After a package that failed halfway this names the members that
    // were still written.
    std::map<std::string, std::string> files;  // game files that must hold these bytes
    std::vector<std::string> absent;           // game files that must not exist
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it a
// failing row would be shown as a dump of the struct's raw bytes.
void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

// Must match the list set up in the fixture's constructor; rows use it to say that nothing was
// recorded, and several tests assign it to start again from that state.
const Lines kUnchanged = {"AVWSEN", "data\\a.dat 1", "b.txt 1"};

// Returns the rows by value. They refer to the shared constants for expected bytes, so changing
// kAlpha or kPlain needs no change here; the '$' in the entries follows the new sizes as well.
std::vector<Row> Rows() {
    // Stands in for rows that need no preparation, since calling an empty std::function would
    // throw std::bad_function_call.
    const auto none = [](UpdateOneFileTest&) {};
    // Type E is a gzip that is decoded into the local name, O is copied as it is, and C is a
    // gzipped package whose members are written while the package's own name is only recorded. "U
    // 2 C p.gz pack.pak 5 $" shows that the line is chosen by number alone: "b.txt 1" becomes
    // "pack.pak 5". The row with DATA\A.DAT shows that the list takes the entry's spelling while
    // the existing data/a.dat gets the new bytes.
    return {
        // New and changed files of every type, over both transfers.
        {"ftp gzip new",
         false,
         "E a.gz data\\new.dat 2 $",
         "a.gz",
         none,
         EntryOutcome::Applied,
         {"AVWSEN", "data\\a.dat 1", "b.txt 1", "data\\new.dat 2"},
         {{"data/new.dat", kAlpha}},
         {"a.gz"}},
        {"ftp gzip changed",
         false,
         "U 1 E a.gz data\\a.dat 2 $",
         "a.gz",
         none,
         EntryOutcome::Applied,
         {"AVWSEN", "data\\a.dat 2", "b.txt 1"},
         {{"data/a.dat", kAlpha}},
         {"a.gz"}},
        {"http gzip new",
         true,
         "E a.gz data\\new.dat 2 $",
         "a.gz",
         none,
         EntryOutcome::Applied,
         {"AVWSEN", "data\\a.dat 1", "b.txt 1", "data\\new.dat 2"},
         {{"data/new.dat", kAlpha}},
         {"a.gz"}},
        {"http gzip changed",
         true,
         "U 1 E a.gz DATA\\A.DAT 2 $",
         "a.gz",
         none,
         EntryOutcome::Applied,
         {"AVWSEN", "DATA\\A.DAT 2", "b.txt 1"},
         {{"data/a.dat", kAlpha}},
         {}},
        {"ftp plain new in a new folder",
         false,
         "O b.txt sub\\dir\\b.txt 7 $",
         "b.txt",
         none,
         EntryOutcome::Applied,
         {"AVWSEN", "data\\a.dat 1", "b.txt 1", "sub\\dir\\b.txt 7"},
         {{"sub/dir/b.txt", kPlain}},
         {}},
        {"ftp plain changed",
         false,
         "U 2 O b.txt b.txt 3 $",
         "b.txt",
         none,
         EntryOutcome::Applied,
         {"AVWSEN", "data\\a.dat 1", "b.txt 3"},
         {{"b.txt", kPlain}},
         {}},
        {"http plain new in a new folder",
         true,
         "O b.txt sub\\b.txt 7 $",
         "b.txt",
         none,
         EntryOutcome::Applied,
         {"AVWSEN", "data\\a.dat 1", "b.txt 1", "sub\\b.txt 7"},
         {{"sub/b.txt", kPlain}},
         {}},
        {"ftp package new",
         false,
         "C p.gz pack.pak 5 $",
         "p.gz",
         none,
         EntryOutcome::Applied,
         {"AVWSEN", "data\\a.dat 1", "b.txt 1", "pack.pak 5"},
         {{"data/m1.dat", "member one"}, {"m2.txt", "member two"}},
         {"pack.pak", "p.gz"}},
        {"http package changed",
         true,
         "U 2 C p.gz pack.pak 5 $",
         "p.gz",
         none,
         EntryOutcome::Applied,
         {"AVWSEN", "data\\a.dat 1", "pack.pak 5"},
         {{"data/m1.dat", "member one"}, {"m2.txt", "member two"}},
         {"pack.pak"}},
        // Lower-case type letters are applied in both entry forms.
        {"ftp lower-case new",
         false,
         "e a.gz data\\new.dat 2 $",
         "a.gz",
         none,
         EntryOutcome::Applied,
         {"AVWSEN", "data\\a.dat 1", "b.txt 1", "data\\new.dat 2"},
         {{"data/new.dat", kAlpha}},
         {}},
        {"http lower-case changed",
         true,
         "u 1 e a.gz data\\a.dat 2 $",
         "a.gz",
         none,
         EntryOutcome::Applied,
         {"AVWSEN", "data\\a.dat 2", "b.txt 1"},
         {{"data/a.dat", kAlpha}},
         {}},
        {"ftp lower-case changed package",
         false,
         "U 2 c p.gz pack.pak 5 $",
         "p.gz",
         none,
         EntryOutcome::Applied,
         {"AVWSEN", "data\\a.dat 1", "pack.pak 5"},
         {{"m2.txt", "member two"}},
         {}},

        // Sizes and byte totals that disagree: nothing is written or recorded.
        {"ftp gzip size mismatch removes the download",
         false,
         "U 1 E a.gz data\\a.dat 2 999",
         "a.gz",
         none,
         EntryOutcome::NotApplied,
         kUnchanged,
         {{"data/a.dat", kOldA}},
         {"a.gz"}},
        {"ftp plain size mismatch leaves the old file",
         false,
         "U 1 O b.txt data\\a.dat 2 5",
         "b.txt",
         none,
         EntryOutcome::NotApplied,
         kUnchanged,
         {{"data/a.dat", kOldA}},
         {}},
        {"ftp byte total disagrees",
         false,
         "E a.gz new.dat 2 $",
         "a.gz",
         [](UpdateOneFileTest& t) { t.transfer.ftpTotal = 3; },
         EntryOutcome::NotApplied,
         kUnchanged,
         {},
         {"new.dat"}},
        {"ftp package size mismatch",
         false,
         "C p.gz pack.pak 5 1",
         "p.gz",
         none,
         EntryOutcome::NotApplied,
         kUnchanged,
         {},
         {"m2.txt", "pack.pak", "p.gz"}},
        {"http size mismatch",
         true,
         "O b.txt new.txt 2 4",
         "b.txt",
         none,
         EntryOutcome::NotApplied,
         kUnchanged,
         {},
         {"new.txt"}},
        {"http announced length differs from what arrived",
         true,
         "O b.txt new.txt 2 $",
         "b.txt",
         [](UpdateOneFileTest& t) { t.transfer.cutAfter = 5; },
         EntryOutcome::NotApplied,
         kUnchanged,
         {},
         {"new.txt"}},
        {"http announced and received agree but differ from the size",
         true,
         "E a.gz new.dat 2 $",
         "a.gz",
         [](UpdateOneFileTest& t) {
             // Announced and received lengths are both 7, so comparing the two finds nothing
             // wrong. Only the entry's size, taken from the complete a.gz, can reject this
             // download.
             t.transfer.byteTotal = 7;
             t.transfer.cutAfter = 7;
         },
         EntryOutcome::NotApplied,
         kUnchanged,
         {},
         {"new.dat"}},
        {"http get failed",
         true,
         "E a.gz new.dat 2 $",
         "a.gz",
         [](UpdateOneFileTest& t) { t.transfer.getSucceeds = false; },
         EntryOutcome::NotApplied,
         kUnchanged,
         {},
         {"new.dat"}},
        {"negative size",
         false,
         "O b.txt new.txt 2 -1",
         "b.txt",
         none,
         EntryOutcome::NotApplied,
         kUnchanged,
         {},
         {"new.txt"}},

        // A damaged gzip download over FTP is not recorded and leaves the old file.
        {"ftp damaged gzip changed",
         false,
         "U 1 E bad.gz data\\a.dat 2 $",
         "bad.gz",
         none,
         EntryOutcome::NotApplied,
         kUnchanged,
         {{"data/a.dat", kOldA}},
         {"bad.gz"}},
        {"ftp damaged package",
         false,
         "C bad.gz pack.pak 5 $",
         "bad.gz",
         none,
         EntryOutcome::NotApplied,
         kUnchanged,
         {},
         {"pack.pak"}},

        // Files that cannot be written: the in-use rule over FTP, not applied over HTTP.
        {"ftp gzip new in use",
         false,
         "E a.gz busy.dat 2 $",
         "a.gz",
         [](UpdateOneFileTest& t) { t.Block("busy.dat"); },
         EntryOutcome::FileInUse,
         kUnchanged,
         {},
         {}},
        {"ftp gzip changed in use",
         false,
         "U 1 E a.gz data\\a.dat 2 $",
         "a.gz",
         [](UpdateOneFileTest& t) {
             // The constructor wrote data/a.dat as a file, so it has to go before Block can make a
             // folder of that name.
             fs::remove(t.appDir + "data/a.dat");
             t.Block("data/a.dat");
         },
         EntryOutcome::FileInUse,
         kUnchanged,
         {},
         {}},
        {"ftp plain changed in use",
         false,
         "U 2 O b.txt b.txt 2 $",
         "b.txt",
         [](UpdateOneFileTest& t) { t.Block("b.txt"); },
         EntryOutcome::FileInUse,
         kUnchanged,
         {},
         {}},
        {"ftp package member in use",
         false,
         "C p.gz pack.pak 5 $",
         "p.gz",
         [](UpdateOneFileTest& t) { t.Block("m2.txt"); },
         EntryOutcome::FileInUse,
         kUnchanged,
         {{"data/m1.dat", "member one"}},
         {"pack.pak"}},
        {"ftp changed package member in use",
         false,
         "U 2 C p.gz pack.pak 5 $",
         "p.gz",
         [](UpdateOneFileTest& t) { t.Block("data/m1.dat"); },
         EntryOutcome::FileInUse,
         kUnchanged,
         {{"m2.txt", "member two"}},
         {"pack.pak"}},
        {"http gzip cannot be written",
         true,
         "U 1 E a.gz data\\a.dat 2 $",
         "a.gz",
         [](UpdateOneFileTest& t) {
             // The same obstacle as in the FTP row for a changed gzip, but over HTTP the expected
             // outcome is NotApplied and not FileInUse. In the package rows, over both transfers,
             // one blocked member does not undo or prevent the other: m1.dat is written when
             // m2.txt is blocked. The package is still not recorded, so its line keeps saying that
             // it is missing or old.
             fs::remove(t.appDir + "data/a.dat");
             t.Block("data/a.dat");
         },
         EntryOutcome::NotApplied,
         kUnchanged,
         {},
         {}},
        {"http plain cannot be written",
         true,
         "O b.txt busy.txt 2 $",
         "b.txt",
         [](UpdateOneFileTest& t) { t.Block("busy.txt"); },
         EntryOutcome::NotApplied,
         kUnchanged,
         {},
         {}},

        {"http package member cannot be written",
         true,
         "C p.gz pack.pak 5 $",
         "p.gz",
         [](UpdateOneFileTest& t) { t.Block("m2.txt"); },
         EntryOutcome::NotApplied,
         kUnchanged,
         {{"data/m1.dat", "member one"}},
         {"pack.pak"}},

        // Entries that are never applied, and fetch nothing.
        {"unknown type",
         false,
         "X a.gz new.dat 2 $",
         "a.gz",
         none,
         EntryOutcome::NotApplied,
         kUnchanged,
         {},
         {"new.dat", "a.gz"}},
        {"two-letter type",
         true,
         "EE a.gz new.dat 2 $",
         "a.gz",
         none,
         EntryOutcome::NotApplied,
         kUnchanged,
         {},
         {"new.dat"}},
        {"local name climbs out",
         false,
         "O b.txt ..\\evil.txt 2 $",
         "b.txt",
         none,
         EntryOutcome::Refused,
         kUnchanged,
         {},
         {}},
        {"local name climbs out over http",
         true,
         "E a.gz data\\..\\..\\evil 2 $",
         "a.gz",
         none,
         EntryOutcome::Refused,
         kUnchanged,
         {},
         {}},
        {"local name with a drive",
         true,
         "O b.txt C:\\evil.txt 2 $",
         "b.txt",
         none,
         EntryOutcome::Refused,
         kUnchanged,
         {},
         {}},
        // A leading separator stays below AppDir; a stream or a name Windows strips does not
        // name the file it says.
        {"local name with a leading backslash",
         true,
         "O b.txt \\lead.txt 2 $",
         "b.txt",
         none,
         EntryOutcome::Applied,
         {"AVWSEN", "data\\a.dat 1", "b.txt 1", "\\lead.txt 2"},
         {{"lead.txt", kPlain}},
         {}},
        {"local name with leading slashes into a folder",
         false,
         "E a.gz //data\\lead.dat 2 $",
         "a.gz",
         none,
         EntryOutcome::Applied,
         {"AVWSEN", "data\\a.dat 1", "b.txt 1", "//data\\lead.dat 2"},
         {{"data/lead.dat", kAlpha}},
         {"a.gz"}},
        {"local name of a stream",
         true,
         "O b.txt b.txt:hidden 2 $",
         "b.txt",
         none,
         EntryOutcome::Refused,
         kUnchanged,
         {},
         {"b.txt:hidden"}},
        {"local name ending in a dot",
         false,
         "O b.txt notes. 2 $",
         "b.txt",
         none,
         EntryOutcome::Refused,
         kUnchanged,
         {},
         {"notes.", "notes"}},
        {"local folder ending in a dot",
         true,
         "O b.txt data.\\x.txt 2 $",
         "b.txt",
         none,
         EntryOutcome::Refused,
         kUnchanged,
         {},
         {"data./x.txt", "data/x.txt"}},
        {"local name of separators only",
         true,
         "O b.txt \\\\ 2 $",
         "b.txt",
         none,
         EntryOutcome::Refused,
         kUnchanged,
         {},
         {}},
        {"local name is a folder",
         false,
         "O b.txt data\\ 2 $",
         "b.txt",
         none,
         EntryOutcome::Refused,
         kUnchanged,
         {},
         {}},
        {"ftp gzip remote name climbs out",
         false,
         "E ..\\a.gz new.dat 2 $",
         "..\\a.gz",
         none,
         EntryOutcome::Refused,
         kUnchanged,
         {},
         {"new.dat"}},
        {"ftp package remote name climbs out",
         false,
         "C sub/.../p.gz pack.pak 2 $",
         "sub/.../p.gz",
         none,
         EntryOutcome::Refused,
         kUnchanged,
         {},
         {"pack.pak"}},
    };
}

// Adds the row parameter to the fixture. Because it derives from UpdateOneFileTest, a row's
// prepare function can be given *this.
class UpdateOneFileTable : public UpdateOneFileTest, public ::testing::WithParamInterface<Row> {};

TEST_P(UpdateOneFileTable, AppliesAndRecordsOnlyWhatWasWritten) {
    const Row& row = GetParam();
    transfer.http = row.http;
    // Comes before Entry(), so a row that altered the served files would still get the right size
    // in place of '$'.
    row.prepare(*this);
    const std::string entry = Entry(row.entry, row.remote);

    const EntryResult result = Apply(entry);

    EXPECT_EQ(result.outcome, row.outcome) << result.reason;
    // A reason must be present exactly when the entry was not applied, whether it was refused,
    // found a file in use or failed a check.
    EXPECT_EQ(result.reason.empty(), row.outcome == EntryOutcome::Applied) << result.reason;
    EXPECT_EQ(lists->LocalList, row.localList);
    for (const auto& [file, bytes] : row.files) {
        // An assertion that stops the test, so that a missing file is reported by name and is not
        // read afterwards.
        ASSERT_TRUE(InGame(file)) << file;
        EXPECT_EQ(Game(file), bytes) << file;
    }
    for (const std::string& file : row.absent) {
        EXPECT_FALSE(InGame(file)) << file;
    }
    // Holds for every row, including those that fail halfway or meet a blocked target.
    EXPECT_EQ(Temporaries(), std::vector<std::string>{});
}

// Generated test names may hold only letters, digits and underscores, and must be unique. "ftp
// gzip new" becomes "ftp_gzip_new", so two row names that differ only in a space or a hyphen would
// collide.
INSTANTIATE_TEST_SUITE_P(Entries, UpdateOneFileTable, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 // The cast is needed because std::isalnum has undefined behaviour
                                 // for a negative value, which a plain char can hold.
                                 if (!std::isalnum(static_cast<unsigned char>(c))) {
                                     c = '_';
                                 }
                             }
                             return name;
                         });

// The size of 1 in these entries is wrong on purpose. It does not matter, because the type and the
// local name are judged before a request is made; the empty request list after both transfers
// shows this.
TEST_F(UpdateOneFileTest, EntriesThatAreNeverAppliedFetchNothing) {
    for (const bool http : {false, true}) {
        transfer.http = http;
        for (const auto& [entry, outcome] : std::vector<std::pair<std::string, EntryOutcome>>{
                 {"X a.gz new.dat 2 1", EntryOutcome::NotApplied},
                 {"O b.txt ..\\x 2 1", EntryOutcome::Refused},
                 {"U 1 Q a.gz data\\a.dat 2 1", EntryOutcome::NotApplied}}) {
            SCOPED_TRACE(entry);
            EXPECT_EQ(Apply(entry).outcome, outcome);
        }
    }
    EXPECT_TRUE(transfer.requests.empty());
}

// An entry that cannot be read raises an Error and does not return NotApplied. This differs from a
// size of -1, which is a valid integer and gives NotApplied in the table.
TEST_F(UpdateOneFileTest, MalformedFieldsEndTheRunWithAClearMessage) {
    struct Case {
        std::string entry;
        std::string text;  // part of the error's text
    };
    // The list has three elements, so its usable lines are 1 and 2: 3 is past the end, 0 is the
    // heading and -4 is below the range, and all three are reported as line numbers. The 20-digit
    // number does not fit in 64 bits and is reported as no integer at all. A missing fifth field
    // is read as an empty string.
    const std::vector<Case> cases = {
        {"E a.gz new.dat 2 12x", "'12x' is not a valid integer value (the size of new.dat"},
        {"E a.gz new.dat 2", "'' is not a valid integer value"},
        {"U one E a.gz data\\a.dat 2 1", "'one' is not a valid integer value (the local list"},
        {"U 3 E a.gz x.dat 2 1",
         "names line 3 of the local version list update2.dat, which "
         "has lines 1 to 2"},
        {"U 0 E a.gz x.dat 2 1", "names line 0"},
        {"U -4 O b.txt b.txt 2 1", "names line -4"},
        {"U 99999999999999999999 O b.txt b.txt 2 1", "is not a valid integer value"},
    };
    for (const bool http : {false, true}) {
        transfer.http = http;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.entry);
            try {
                Apply(c.entry);
                // Reached only when Apply returned normally. It does not stop the test, so the
                // remaining cases still run.
                ADD_FAILURE() << "no error";
            } catch (const Error& error) {
                EXPECT_NE(std::string(error.what()).find(c.text), std::string::npos)
                    << error.what();
            }
        }
    }
    // The errors are raised before any request, over both transfers.
    EXPECT_TRUE(transfer.requests.empty());
    EXPECT_EQ(lists->LocalList, kUnchanged);
}

// Neither remote name is served. One entry changes an existing file and the other adds a new one,
// so the test covers both the kept old file and the absence of a leftover temporary.
TEST_F(UpdateOneFileTest, AFailedDownloadRaisesTheServersReplyAndLeavesTheOldFile) {
    for (const std::string entry : {"U 1 O gone.txt data\\a.dat 2 5", "E gone.gz new.dat 2 5"}) {
        SCOPED_TRACE(entry);
        try {
            Apply(entry);
            ADD_FAILURE() << "no error";
        } catch (const Error& error) {
            EXPECT_NE(std::string(error.what()).find("550 gone."), std::string::npos);
        }
    }
    EXPECT_EQ(Game("data/a.dat"), kOldA);
    EXPECT_EQ(Temporaries(), Lines{});
    EXPECT_EQ(lists->LocalList, kUnchanged);
}

// A file fetched ahead whose fetch failed ends the run with a reason the shell can say in the
// player's language: the remote name, the client's words and, when it gave one, their code.
TEST_F(UpdateOneFileTest, AFetchedFileThatFailedEndsTheRunWithItsReasonAndCode) {
    // Hands out its one file whatever name is asked for and notes the name, so the test can check
    // which name was used for the lookup. The returned pointer stays owned by this object, which
    // outlives the call.
    struct OneFetched : FetchedFiles {
        FetchedFile file;
        std::string taken;
        FetchedFile* Take(std::string_view remoteName) override {
            taken = remoteName;
            return &file;
        }
    };
    const std::error_code code = std::make_error_code(std::errc::timed_out);
    // An empty failure text selects NotDelivered with the remote name alone. With a text the
    // reason becomes NotDeliveredBecause and carries that text as a second argument. The error
    // code travels separately in cause and changes neither the arguments nor the choice of reason.
    struct Case {
        const char* what;
        std::string failure;
        std::error_code cause;
        EntryReason expected;
    };
    const Case cases[] = {
        {"without words", "", {}, {Reason::NotDelivered, {"gone.txt"}}},
        {"the server's reply",
         "550 gone.",
         {},
         {Reason::NotDeliveredBecause, {"gone.txt", "550 gone."}}},
        {"the client's code",
         "Timed out. Try later.",
         code,
         {Reason::NotDeliveredBecause, {"gone.txt", "Timed out. Try later."}, code}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before fetched because fetched.file.sink points at it; locals are destroyed in
        // reverse order, so the pointer does not outlive the sink. It is aimed at the existing
        // data/a.dat, which must keep its old bytes.
        EntryFileSink sink(EntryFileSink::Kind::Copy, appDir + "data/a.dat");
        OneFetched fetched;
        fetched.file.got = HttpGetResult(false, 0, 0, c.failure, c.cause);
        fetched.file.sink = &sink;
        // Built by hand because Apply() leaves fetched unset.
        UpdateTarget target{appDir, &transfer, &httpBuffer,
                            [this] { return lists ? &lists->LocalList : nullptr; }};
        target.fetched = &fetched;
        try {
            UpdateOneFile("U 1 O gone.txt data\\a.dat 2 5", target);
            ADD_FAILURE() << "no error";
        } catch (const ReasonError& error) {
            EXPECT_EQ(error.Why().code, c.expected.code);
            EXPECT_EQ(error.Why().args, c.expected.args);
            EXPECT_EQ(error.Why().cause, c.expected.cause);
            // One side is a std::string, so this compares the text and not the pointers. It ties
            // the message to the structured reason, so the two cannot drift apart.
            EXPECT_EQ(error.what(), EnglishReason(c.expected));
        }
        // The lookup uses the remote name from the entry, not the local one.
        EXPECT_EQ(fetched.taken, "gone.txt");
        EXPECT_EQ(Game("data/a.dat"), kOldA);
        EXPECT_EQ(lists->LocalList, kUnchanged);
    }
    // Checked after the loop, when each case's sink has been destroyed.
    EXPECT_EQ(Temporaries(), Lines{});
}

// The same damaged file gives NotApplied over FTP, as the table shows; over HTTP it ends the run
// with an error. In both cases the size check passes first, since '$' becomes the 15 bytes that
// are served.
TEST_F(UpdateOneFileTest, DamagedGzipOverHttpRaisesDataError) {
    transfer.http = true;
    try {
        Apply(Entry("U 1 E bad.gz data\\a.dat 2 $", "bad.gz"));
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "data error");
    }
    EXPECT_EQ(Game("data/a.dat"), kOldA);
    EXPECT_EQ(lists->LocalList, kUnchanged);
}

// 64 KiB of one repeated letter compresses to a small download, so the entry's size gives no hint
// of how much comes out. The limit on decoded bytes has to stop it.
TEST_F(UpdateOneFileTest, DataDecodingPastTheLimitOverHttpEndsTheRun) {
    transfer.http = true;
    const std::string big(64 * 1024, 'z');
    transfer.served["big.gz"] = test::ZlibGzip(big);
    transfer.served["bigpack.gz"] = test::ZlibGzip(BuildPackage({{"big.dat", big}}));
    for (const std::string entry : {"E big.gz big.dat 2 $", "C bigpack.gz pack.pak 2 $"}) {
        // Cuts out the second field. In "E big.gz big.dat 2 $" the next space after position 2 is
        // at 8, so 6 characters are taken: "big.gz".
        const std::string remote = entry.substr(2, entry.find(' ', 2) - 2);
        const std::string local = GetField(3, entry);
        SCOPED_TRACE(entry);
        UpdateTarget target{appDir, &transfer, &httpBuffer,
                            [this] { return lists ? &lists->LocalList : nullptr; }};
        // One byte less than the member holds: 65535 against 65536. The package is larger still
        // because of its directory, so the same limit stops both entries.
        target.gunzipLimitBytes = big.size() - 1;
        try {
            UpdateOneFile(Entry(entry, remote), target);
            ADD_FAILURE() << "no error";
        } catch (const Error& error) {
            EXPECT_EQ(error.what(), GunzipLimitText(big.size() - 1, local));
        }
        // Within the limit the file is taken.
        target.gunzipLimitBytes = big.size() + kPackageDirectorySize;
        EXPECT_EQ(UpdateOneFile(Entry(entry, remote), target).outcome, EntryOutcome::Applied);
    }
    EXPECT_EQ(Game("big.dat"), big);
}

// Every fetch is bounded by the entry's size, and the decoding by the installed size the
// line records: on both transfers a file decoding past it is refused with that size named,
// and one decoding to it exactly is installed.
TEST_F(UpdateOneFileTest, TheEntrysSizesBoundTheFetchAndTheDecoding) {
    const std::string file = test::GameLikeBytes(20000, 3);
    transfer.served["f.gz"] = test::ZlibGzip(file);
    // As the publisher writes them: the installed size after both digests.
    const std::string digests = " sha256=" + ToHex(Sha256Of(transfer.served["f.gz"])) +
                                " installed-sha256=" + ToHex(Sha256Of(file));
    const std::string exact = "E f.gz f.dat 2 $" + digests + " installed-size=20000";
    // The file decodes to 20000 bytes, one more than this line allows.
    const std::string under = "E f.gz f.dat 2 $" + digests + " installed-size=19999";
    for (const bool http : {false, true}) {
        SCOPED_TRACE(http ? "http" : "ftp");
        transfer.http = http;
        // Cleared for each transfer so that the later comparison sees exactly the two fetches of
        // this round, the refused one and the applied one.
        transfer.sizeLimits.clear();
        // The transfers report the same finding differently: HTTP raises an error, while FTP
        // returns NotApplied with the local name in front of the same text.
        if (http) {
            try {
                Apply(Entry(under, "f.gz"));
                ADD_FAILURE() << "no error";
            } catch (const Error& error) {
                EXPECT_EQ(error.what(), InstalledSizeText("f.dat", 19999));
            }
        } else {
            const EntryResult refused = Apply(Entry(under, "f.gz"));
            EXPECT_EQ(refused.outcome, EntryOutcome::NotApplied);
            EXPECT_EQ(refused.reason, "f.dat: " + InstalledSizeText("f.dat", 19999));
        }
        EXPECT_FALSE(InGame("f.dat"));
        EXPECT_EQ(Temporaries(), Lines{});
        EXPECT_EQ(Apply(Entry(exact, "f.gz")).outcome, EntryOutcome::Applied);
        EXPECT_EQ(Game("f.dat"), file);
        // The limit given to the transfer is the size of the compressed file, not the installed
        // size. Both entries pass it on, including the one that is refused later while decoding.
        EXPECT_EQ(transfer.sizeLimits,
                  (std::vector<std::uint64_t>(2, transfer.served["f.gz"].size())));
        // The next round expects f.dat to be missing after its refused entry.
        fs::remove(appDir + "f.dat");
    }
}

// A package directory may name the same bytes a hundred times: its members together are
// bounded as the decoding is, and such a package writes nothing at all.
TEST_F(UpdateOneFileTest, APackageWhoseMembersAddUpPastTheBoundWritesNothing) {
    const std::string data = test::GameLikeBytes(40000, 5);
    std::vector<PackageEntry> records;
    for (int i = 1; i <= 100; ++i) {
        PackageEntry record;
        // Every record spans offsets 0 to 40000. The names run from m1.dat to m100.dat, at most 8
        // characters, so the cast of the length to one byte loses nothing.
        record.startOffset = 0;
        record.endOffset = static_cast<std::int32_t>(data.size());
        record.nameField = "m" + std::to_string(i) + ".dat";
        record.nameLength = static_cast<std::uint8_t>(record.nameField.size());
        records.push_back(record);
    }
    const std::string package = data + EncodePackageDirectory(100, records);
    transfer.served["p.gz"] = test::ZlibGzip(package);
    // Digests and installed size describe the package truthfully, so the decoding passes and it is
    // the sum of the members that goes over the bound.
    const std::string withSize =
        "C p.gz p.pak 2 $ sha256=" + ToHex(Sha256Of(transfer.served["p.gz"])) +
        " installed-sha256=" + ToHex(Sha256Of(package)) +
        " installed-size=" + std::to_string(package.size());
    for (const bool http : {false, true}) {
        SCOPED_TRACE(http ? "http" : "ftp");
        transfer.http = http;
        try {
            Apply(Entry(withSize, "p.gz"));
            ADD_FAILURE() << "no error";
        } catch (const Error& error) {
            EXPECT_EQ(error.what(), InstalledSizeText("p.pak", package.size()));
        }
        // The first member would fit within the bound on its own. That it is missing shows the
        // total is checked before the first write and not while the members are being written.
        EXPECT_FALSE(InGame("m1.dat"));
        EXPECT_EQ(lists->LocalList, kUnchanged);
        // Without an installed size MAXFILEMB bounds them.
        UpdateTarget target{appDir, &transfer, &httpBuffer,
                            [this] { return lists ? &lists->LocalList : nullptr; }};
        // The bound is now 1,048,576 bytes, which the 4,000,000 bytes of members still exceed. The
        // error then names this limit and not an installed size.
        target.gunzipLimitBytes = 1 << 20;
        try {
            UpdateOneFile(Entry("C p.gz p.pak 2 $", "p.gz"), target);
            ADD_FAILURE() << "no error";
        } catch (const Error& error) {
            EXPECT_EQ(error.what(), GunzipLimitText(1 << 20, "p.pak"));
        }
        EXPECT_FALSE(InGame("m1.dat"));
    }
}

// The list is asked for again after the wait. If the code kept the pointer it had before the
// transfer, it would use freed memory here.
TEST_F(UpdateOneFileTest, ListsFreedWhileTheTransferWaitsAreNotTouched) {
    for (const bool http : {false, true}) {
        SCOPED_TRACE(http ? "http" : "ftp");
        transfer.http = http;
        // The previous round ended with the lists freed, so each transfer needs new ones.
        lists = std::make_unique<UpdateLists>();
        lists->LocalList = kUnchanged;
        transfer.whileWaiting = [this] { lists.reset(); };
        EXPECT_EQ(Apply(Entry("O b.txt new.txt 2 $", "b.txt")).outcome, EntryOutcome::ListGone);
        EXPECT_FALSE(InGame("new.txt"));
        EXPECT_EQ(Temporaries(), Lines{});
        // The lists are already gone at this point, so the next call meets their absence at its
        // start and not during a wait.
        transfer.whileWaiting = nullptr;
        // Without lists nothing is fetched at all.
        const std::size_t requests = transfer.requests.size();
        EXPECT_EQ(Apply(Entry("O b.txt new.txt 2 $", "b.txt")).outcome, EntryOutcome::ListGone);
        // The number of requests is unchanged, so the second ListGone was returned before
        // fetching, whereas the first one came after a download had been started.
        EXPECT_EQ(transfer.requests.size(), requests);
    }
}

TEST_F(UpdateOneFileTest, ALocalListThatGrowsWhileWaitingKeepsTheRightLine) {
    // Another entry may be recorded by a handler during the wait; appends keep indexes valid.
    transfer.whileWaiting = [this] { lists->LocalList.push_back("late.dat 1"); };
    EXPECT_EQ(Apply(Entry("U 2 O b.txt b.txt 9 $", "b.txt")).outcome, EntryOutcome::Applied);
    // The additional parentheses keep the commas inside the braces from being read as separate
    // macro arguments.
    EXPECT_EQ(lists->LocalList, (Lines{"AVWSEN", "data\\a.dat 1", "b.txt 9", "late.dat 1"}));
}

TEST_F(UpdateOneFileTest, FtpGzipDownloadGoesToTheRemoteNameBesideTheGameFiles) {
    // The served name holds a backslash and must be spelled exactly like the entry's remote field,
    // since both the fake and Entry() look it up by that text.
    transfer.served["patch\\a.gz"] = transfer.served["a.gz"];
    // Creates the patch folder below the game folder before the download, whose remote name points
    // into it.
    root.Write("game/patch/.keep", "");
    EXPECT_EQ(Apply(Entry("E patch\\a.gz new.dat 2 $", "patch\\a.gz")).outcome,
              EntryOutcome::Applied);
    EXPECT_EQ(transfer.requests, (std::vector<std::string>{"patch\\a.gz"}));
    EXPECT_EQ(Game("new.dat"), kAlpha);
    // The compressed download is removed once it has been decoded into new.dat.
    EXPECT_FALSE(InGame("patch/a.gz"));
}

// Names whose double-byte characters end in the byte of a backslash land on their own files,
// under both transfers, with nothing left beside them.
TEST_F(UpdateOneFileTest, Big5NamesLandOnTheirOwnFiles) {
    ORVANE_REQUIRE_BIG5_NAMES();
    for (const bool http : {false, true}) {
        SCOPED_TRACE(http ? "http" : "ftp");
        transfer.http = http;
        // Starts each transfer from an empty folder, without data/a.dat from the constructor or
        // files from the round before, so that the complete contents can be compared.
        fs::remove_all(appDir);
        fs::create_directories(appDir);
        // An empty line is kept as it is: the new entries are appended after it and do not fill
        // it.
        lists->LocalList = {"AVWSEN", ""};
        EXPECT_EQ(Apply(Entry("O b.txt " + test::kBig5GongNeng + " 1 $", "b.txt")).outcome,
                  EntryOutcome::Applied);
        EXPECT_EQ(Apply(Entry("E a.gz " + test::kBig5ShuoMingXuX + " 1 $", "a.gz")).outcome,
                  EntryOutcome::Applied);
        // A name whose last character's second byte is 0x5C does not end in a backslash.
        EXPECT_EQ(Apply(Entry("O b.txt " + test::kBig5Gong + " 1 $", "b.txt")).outcome,
                  EntryOutcome::Applied);
        // Comparing every file below the folder, and not just the three expected ones, would
        // reveal a name split into folder and file at the 0x5C byte, or a downloaded a.gz left
        // behind.
        EXPECT_EQ(test::FilesBelowUtf8(appDir),
                  (std::map<std::string, std::string>{{test::kUtf8GongNeng, kPlain},
                                                      {test::kUtf8ShuoMingXuX, kAlpha},
                                                      {test::kUtf8Gong, kPlain}}));
        EXPECT_EQ(lists->LocalList, (Lines{"AVWSEN", "", test::kBig5GongNeng + " 1",
                                           test::kBig5ShuoMingXuX + " 1", test::kBig5Gong + " 1"}));
    }
}

}  // namespace
}  // namespace orvane::update

namespace orvane::update {
namespace {

// Gives the digest in the text form that the sha256= and installed-sha256= fields use.
std::string HexOf(std::string_view bytes) {
    return ToHex(Sha256Of(bytes));
}

// Field 6 is checked after the size and before anything is written: the right digest is
// applied, another one of the same size is not, over both transfers and for gzip and plain
// files; a mismatching FTP download is not left beside the game files.
TEST_F(UpdateOneFileTest, AServedDigestThatDiffersWritesAndRecordsNothing) {
    for (const bool http : {false, true}) {
        for (const bool right : {true, false}) {
            SCOPED_TRACE(std::string(http ? "http" : "ftp") + (right ? " right" : " wrong"));
            transfer.http = http;
            // An earlier round may have applied both entries, so the list and both files are put
            // back first. Removing plain.txt when it does not exist is not an error for
            // fs::remove.
            lists->LocalList = kUnchanged;
            root.Write("game/data/a.dat", kOldA);
            fs::remove(appDir + "plain.txt");
            const std::string gz = transfer.served["a.gz"];
            // The wrong digest belongs to bytes of the same length, so the size check cannot be
            // what rejects the entry. The last byte of a gzip is the high byte of the original
            // length, 0 for 22 bytes, so replacing it with '!' does change the data.
            const std::string other = right ? gz : gz.substr(0, gz.size() - 1) + "!";
            const std::string gzDigest = "sha256=" + HexOf(other);
            const std::string plainDigest =
                "sha256=" + HexOf(right ? kPlain : std::string(kPlain.size(), 'x'));
            const EntryResult changed =
                Apply(Entry("U 1 E a.gz data\\a.dat 2 $ " + gzDigest, "a.gz"));
            const EntryResult added = Apply(Entry("O b.txt plain.txt 2 $ " + plainDigest, "b.txt"));
            if (right) {
                EXPECT_EQ(changed.outcome, EntryOutcome::Applied);
                EXPECT_EQ(added.outcome, EntryOutcome::Applied);
                EXPECT_EQ(Game("data/a.dat"), kAlpha);
                EXPECT_EQ(Game("plain.txt"), kPlain);
                // Three lines at the start, one replaced in place by the changed entry and one
                // appended by the new entry, make four.
                EXPECT_EQ(lists->LocalList.size(), 4u);
            } else {
                EXPECT_EQ(changed.outcome, EntryOutcome::NotApplied);
                EXPECT_EQ(added.outcome, EntryOutcome::NotApplied);
                EXPECT_NE(changed.reason.find("are not the ones the update list names"),
                          std::string::npos)
                    << changed.reason;
                EXPECT_EQ(Game("data/a.dat"), kOldA);
                EXPECT_FALSE(InGame("plain.txt"));
                EXPECT_EQ(Lines(lists->LocalList.begin(), lists->LocalList.end()), kUnchanged);
            }
            // Holds for the right digest as well, where the download has been decoded and removed.
            EXPECT_FALSE(InGame("a.gz"));
            EXPECT_TRUE(Temporaries().empty());
        }
    }
}

// A malformed field 6 is never taken for a match.
TEST_F(UpdateOneFileTest, AMalformedServedDigestIsNotApplied) {
    for (const std::string& field :
         std::vector<std::string>{"sha256=", "sha256=xyz", "sha256=" + std::string(64, 'g')}) {
        SCOPED_TRACE(field);
        EXPECT_EQ(Apply(Entry("O b.txt plain.txt 2 $ " + field, "b.txt")).outcome,
                  EntryOutcome::NotApplied);
        EXPECT_FALSE(InGame("plain.txt"));
    }
}

// Fields past the fifth that are no digest (a comment, a build tag) are ignored: the entry
// installs as one of five fields would.
TEST_F(UpdateOneFileTest, ACommentAfterTheFifthFieldIsIgnored) {
    // The last case puts a malformed installed digest in field 7. As field 6 is no digest, the
    // entry still installs, unlike one with a malformed sha256= in field 6.
    for (const std::string& extra : std::vector<std::string>{"build-417", "md5=0123", "#nightly",
                                                             "build-417 installed-sha256=zz"}) {
        SCOPED_TRACE(extra);
        // Removed each time, so the bytes checked below come from this entry and not from the one
        // before.
        fs::remove(appDir + "plain.txt");
        lists->LocalList = {"AVWSEN"};
        EXPECT_EQ(Apply(Entry("O b.txt plain.txt 2 $ " + extra, "b.txt")).outcome,
                  EntryOutcome::Applied);
        EXPECT_EQ(Game("plain.txt"), kPlain);
    }
}

// The repair: with keepMatching an "E" or "O" entry whose installed file already has field
// 7's digest is recorded without a request; a differing or missing file is fetched; without
// keepMatching everything is fetched.
TEST_F(UpdateOneFileTest, ARepairKeepsOnlyFilesThatAlreadyMatch) {
    // The digest of the decoded bytes, since that is what lies on disk; the sha256= field covers
    // the compressed download.
    const std::string installedA = " installed-sha256=" + HexOf(kAlpha);
    const std::string entryA = Entry(
        "E a.gz data\\a.dat 2 $ sha256=" + HexOf(transfer.served["a.gz"]) + installedA, "a.gz");
    struct Case {
        const char* name;
        std::optional<std::string> installed;  // data/a.dat before the entry; none: missing
        bool keepMatching;
        bool fetched;
    };
    // The first and last cases have the same file on disk and differ only in keepMatching, which
    // shows that a matching file alone does not save the request.
    for (const Case& c : {Case{"matching, repair", kAlpha, true, false},
                          Case{"differing, repair", std::string("damaged"), true, true},
                          Case{"missing, repair", std::nullopt, true, true},
                          Case{"matching, no repair", kAlpha, false, true}}) {
        SCOPED_TRACE(c.name);
        transfer.requests.clear();
        lists->LocalList = {"AVWSEN"};
        // Removing first makes an absent value really mean a missing file; otherwise the file from
        // the constructor or the previous case would remain.
        fs::remove(appDir + "data/a.dat");
        if (c.installed) {
            root.Write("game/data/a.dat", *c.installed);
        }
        UpdateTarget target{appDir, &transfer, &httpBuffer,
                            [this] { return lists ? &lists->LocalList : nullptr; }};
        target.keepMatching = c.keepMatching;
        const EntryResult result = UpdateOneFile(entryA, target);
        EXPECT_EQ(result.outcome, EntryOutcome::Applied);
        EXPECT_EQ(result.alreadyInstalled, !c.fetched);
        EXPECT_EQ(transfer.requests.size(), c.fetched ? 1u : 0u);
        EXPECT_EQ(Game("data/a.dat"), kAlpha);
        // A kept file is recorded with the entry's version just like a fetched one, although
        // nothing was downloaded.
        EXPECT_EQ(Lines(lists->LocalList.begin(), lists->LocalList.end()),
                  (Lines{"AVWSEN", "data\\a.dat 2"}));
    }
}

// The repair of a package: kept without a request only when every member its line records
// is in place with its digest; one damaged or missing member, or a line that records none,
// fetches the package, which puts every member back.
TEST_F(UpdateOneFileTest, ARepairKeepsAPackageOnlyWhenEveryMemberMatches) {
    // The package file itself does not stay on disk, so a repair has nothing to compare with the
    // package's own digest. These fields name each member with its digest instead.
    const std::string members = " " +
                                FormatMemberDigestField("data\\m1.dat", Sha256Of("member one")) +
                                " " + FormatMemberDigestField("m2.txt", Sha256Of("member two"));
    const std::string recorded = Entry(
        "C p.gz pack.pak 5 $ sha256=" + HexOf(transfer.served["p.gz"]) + " installed-sha256=" +
            HexOf(BuildPackage({{"data\\m1.dat", "member one"}, {"m2.txt", "member two"}})) +
            members,
        "p.gz");
    struct Case {
        const char* name;
        std::string entry;
        std::optional<std::string> m1;  // data/m1.dat before the entry; none: missing
        bool fetched;
    };
    for (const Case& c :
         {Case{"every member in place", recorded, "member one", false},
          Case{"a member damaged", recorded, "member 1ne", true},
          Case{"a member missing", recorded, std::nullopt, true},
          Case{"no member fields", Entry("C p.gz pack.pak 5 $", "p.gz"), "member one", true}}) {
        SCOPED_TRACE(c.name);
        transfer.requests.clear();
        lists->LocalList = {"AVWSEN"};
        fs::remove(appDir + "data/m1.dat");
        // This member is correct in every case; the cases vary data/m1.dat alone, so a single bad
        // member has to be enough to fetch the package.
        root.Write("game/m2.txt", "member two");
        if (c.m1) {
            root.Write("game/data/m1.dat", *c.m1);
        }
        UpdateTarget target{appDir, &transfer, &httpBuffer,
                            [this] { return lists ? &lists->LocalList : nullptr; }};
        target.keepMatching = true;
        const EntryResult result = UpdateOneFile(c.entry, target);
        EXPECT_EQ(result.outcome, EntryOutcome::Applied);
        // alreadyInstalled tells a kept package from a fetched one, as the outcome is Applied in
        // both.
        EXPECT_EQ(result.alreadyInstalled, !c.fetched);
        EXPECT_EQ(transfer.requests.size(), c.fetched ? 1u : 0u);
        EXPECT_EQ(Game("data/m1.dat"), "member one");
        EXPECT_EQ(Game("m2.txt"), "member two");
        EXPECT_EQ(Lines(lists->LocalList.begin(), lists->LocalList.end()),
                  (Lines{"AVWSEN", "pack.pak 5"}));
    }
}

}  // namespace
}  // namespace orvane::update
