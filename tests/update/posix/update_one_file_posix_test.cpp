#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.h"
#include "tests/update/fake_transfer.h"
#include "update/update_list.h"
#include "update/update_one_file.h"

namespace orvane::update {
namespace {

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// A plain file replaced over FTP keeps the permission bits of the file it replaces, so a
// program of the game stays executable.
TEST(UpdateOneFilePosix, APlainFileKeepsThePermissionsOfTheOneItReplaces) {
    test::TempDir dir;
    dir.Write("run.sh", "#!/bin/sh\necho old\n");
    ASSERT_EQ(::chmod((dir.Path() + "run.sh").c_str(), 0750), 0);
    const std::string newBytes = "#!/bin/sh\necho new\n";
    test::FakeTransfer transfer;
    transfer.served["run.sh"] = newBytes;
    LineList localList = {"AVWSEN", "run.sh 1"};
    const UpdateTarget target{dir.Path(), &transfer, nullptr, [&] { return &localList; }};

    EXPECT_EQ(
        UpdateOneFile("U 1 O run.sh RUN.SH 2 " + std::to_string(newBytes.size()), target).outcome,
        EntryOutcome::Applied);

    EXPECT_EQ(dir.Read("run.sh"), newBytes);
    EXPECT_EQ(ModeOf(dir.Path() + "run.sh"), 0750u);
    EXPECT_EQ(localList[1], "RUN.SH 2");
}

}  // namespace
}  // namespace orvane::update
