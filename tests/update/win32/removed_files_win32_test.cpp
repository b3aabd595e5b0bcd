#include <gtest/gtest.h>

#include <string>

#include "platform/file.h"
#include "platform/paths.h"
#include "tests/support/temp_dir.h"
#include "update/digest.h"
#include "update/removed_files.h"

namespace orvane::update {
namespace {

// A removed file the running game holds open cannot be deleted: the removal says so, the
// file stays whole, and the next run deletes it once it is closed.
TEST(RemovedFilesWin32, AFileHeldOpenIsNotRemovedUntilClosed) {
    test::TempDir dir;
    dir.Write("data/gone.dat", "published");
    const MemberDigest file{"data\\gone.dat", Sha256Of("published")};
    platform::File held;
    ASSERT_TRUE(held.Open(platform::NativePath(dir.Path() + "data\\gone.dat"),
                          platform::OpenMode::Read, platform::ShareMode::Read));
    EXPECT_EQ(RemovePublishedFile(file, dir.Path()), RemovalOutcome::Failed);
    EXPECT_EQ(dir.Read("data/gone.dat"), "published");
    held.Close();
    EXPECT_EQ(RemovePublishedFile(file, dir.Path()), RemovalOutcome::Removed);
    EXPECT_FALSE(dir.Exists("data/gone.dat"));
}

}  // namespace
}  // namespace orvane::update
