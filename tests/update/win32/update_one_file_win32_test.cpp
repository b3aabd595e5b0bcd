/*
 * Runs UpdateOneFile against a game file that a second handle keeps open, and checks that the
 * failed update leaves no trace. Each case builds its own directory, served files and one-file
 * local list, then applies its entry while the handle is held in the case's share mode. The
 * outcome, the old contents, the unchanged list and the file count are checked afterwards. The FTP
 * cases expect FileInUse, the HTTP cases NotApplied.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "platform/file.h"
#include "tests/support/gzip_writer.h"
#include "tests/support/recording_prompt.h"
#include "tests/support/temp_dir.h"
#include "tests/update/fake_transfer.h"
#include "update/update_one_file.h"

namespace orvane::update {
namespace {

using platform::File;
using platform::OpenMode;
using platform::ShareMode;

// A game file held open by the running game: Windows refuses to replace or write it, and the
// entry must then not be recorded.
TEST(UpdateOneFileWin32, AGameFileHeldOpenIsNeverRecorded) {
    struct Case {
        const char* name;
        bool http;
        std::string entry;  // a changed entry for line 1, data\a.dat
        ShareMode held;
        EntryOutcome outcome;
    };
    const std::string gzip = test::ZlibGzip("new bytes");
    // The last field of an entry is the served size: the compressed length for the gzip cases, 15
    // for this text.
    const std::string plain = "new plain bytes";
    const std::vector<Case> cases = {
        {"ftp gzip file, shared handle", false,
         "U 1 E a.gz data\\a.dat 2 " + std::to_string(gzip.size()), ShareMode::ReadWrite,
         EntryOutcome::FileInUse},
        {"ftp plain file, shared handle", false,
         "U 1 O b.txt data\\a.dat 2 " + std::to_string(plain.size()), ShareMode::ReadWrite,
         EntryOutcome::FileInUse},
        {"http gzip file, exclusive handle", true,
         "U 1 E a.gz data\\a.dat 2 " + std::to_string(gzip.size()), ShareMode::None,
         EntryOutcome::NotApplied},
        {"http plain file, exclusive handle", true,
         "U 1 O b.txt data\\a.dat 2 " + std::to_string(plain.size()), ShareMode::None,
         EntryOutcome::NotApplied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        test::RecordingPrompt prompt;
        dir.Write("data/a.dat", "old");
        test::FakeTransfer transfer;
        transfer.http = c.http;
        transfer.served = {{"a.gz", gzip}, {"b.txt", plain}};
        LineList localList = {"AVWSEN", "data\\a.dat 1"};
        std::string httpBuffer;
        // The target borrows the transfer, buffer and list by pointer. The lambda hands out this
        // very localList, so a recorded entry would show in the comparison below.
        const UpdateTarget target{dir.Path(), &transfer, &httpBuffer, [&] { return &localList; }};

        File game;
        // Without the held handle the outcome would prove nothing, so a failed open ends the test.
        ASSERT_TRUE(game.Open(dir.Path() + "data\\a.dat", OpenMode::Read, c.held));
        EXPECT_EQ(UpdateOneFile(c.entry, target).outcome, c.outcome);
        // Released before the contents are read back: under ShareMode::None that read would be
        // refused too.
        game.Close();

        EXPECT_EQ(dir.Read("data/a.dat"), "old");
        EXPECT_EQ(localList, (LineList{"AVWSEN", "data\\a.dat 1"}));
        // Nothing is left beside the game file but the file itself.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path() + "data"),
                                std::filesystem::directory_iterator()),
                  1);
    }
}

}  // namespace
}  // namespace orvane::update
