#include "update/gzip_file.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/resource.h>

#include <csignal>
#endif

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/user_prompt.h"
#include "tests/support/gzip_writer.h"
#include "tests/support/recording_prompt.h"
#include "tests/support/temp_dir.h"

namespace orvane::update {
namespace {

using test::RecordingPrompt;

class GunzipFileTest : public ::testing::Test {
protected:
    // Names as the update run passes them: AppDir followed by a name with backslashes.
    std::string Program(std::string_view name) const { return dir.Path() + std::string(name); }
    // Every file left in the directory, by relative path.
    std::vector<std::string> Listing() const {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path())) {
            if (entry.is_regular_file()) {
                files.push_back(
                    std::filesystem::relative(entry.path(), dir.Path()).generic_string());
            }
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    test::TempDir dir;
    RecordingPrompt prompt;
};

using Files = std::vector<std::string>;
using Texts = std::vector<std::string>;

TEST_F(GunzipFileTest, DecodesIntoTheDestinationAndDeletesTheSource) {
    const std::string data = test::GameLikeBytes(100000, 2);
    dir.Write("dl/a.dat.gz",
              test::GzipMember(data.substr(0, 60000)) + test::GzipMember(data.substr(60000)));
    dir.Write("data/a.dat", std::string(300000, 'o'));  // longer old file: fully replaced
    EXPECT_EQ(GunzipFile(Program("dl\\a.dat.gz"), Program("data\\a.dat")), GunzipFileResult::Done);
    EXPECT_TRUE(dir.Read("data/a.dat") == data);
    EXPECT_EQ(Listing(), (Files{"data/a.dat"}));
    EXPECT_EQ(prompt.Texts("error"), Texts{});
}

TEST_F(GunzipFileTest, CopiesPlainFiles) {
    dir.Write("a.txt", "not compressed\r\n");
    EXPECT_EQ(GunzipFile(Program("a.txt"), Program("b.txt")), GunzipFileResult::Done);
    EXPECT_EQ(dir.Read("b.txt"), "not compressed\r\n");
    EXPECT_FALSE(dir.Exists("a.txt"));
}

TEST_F(GunzipFileTest, SourceAndDestinationMayBeTheSameFile) {
    dir.Write("data/x.dat", test::GzipMember("unpacked in place"));
    EXPECT_EQ(GunzipFile(Program("data\\x.dat"), Program("DATA\\X.DAT")), GunzipFileResult::Done);
    EXPECT_EQ(dir.Read("data/x.dat"), "unpacked in place");
    EXPECT_EQ(Listing().size(), 1u);  // on Windows the file may now be spelt X.DAT
}

TEST_F(GunzipFileTest, MissingSourceIsResultOne) {
    dir.Write("b.dat", "old");
    EXPECT_EQ(GunzipFile(Program("missing.gz"), Program("b.dat")),
              GunzipFileResult::CantOpenSource);
    EXPECT_EQ(prompt.Texts("error"), Texts{"Can't open: " + Program("missing.gz")});
    EXPECT_EQ(dir.Read("b.dat"), "old");
    EXPECT_EQ(Listing(), (Files{"b.dat"}));
}

TEST_F(GunzipFileTest, DestinationThatCannotBeMadeIsResultTwoAndKeepsTheSource) {
    const std::string gz = test::GzipMember("content");
    struct Case {
        const char* name;
        std::string destination;
    };
    std::filesystem::create_directories(dir.Path() + "taken");
    const std::vector<Case> cases = {
        {"folder that does not exist", "nofolder\\b.dat"},
        {"a directory stands in the way", "taken"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.boxes.clear();
        dir.Write("a.gz", gz);
        EXPECT_EQ(GunzipFile(Program("a.gz"), Program(c.destination)),
                  GunzipFileResult::CantCreateDestination);
        EXPECT_EQ(prompt.Texts("error"), Texts{"Can't create: " + Program(c.destination)});
        EXPECT_EQ(Listing(), (Files{"a.gz"}));  // source kept, no temporary left
    }
}

// A damaged download must not be taken for an installed file: the old file stays, the
// result says so, and the source is deleted as always.
TEST_F(GunzipFileTest, DecodingFailureKeepsTheOldDestination) {
    const std::string data = test::GameLikeBytes(50000, 9);
    test::GzipMemberOptions badCrc;
    badCrc.crc = 1;
    const std::string good = test::GzipMember(data);
    struct Case {
        const char* name;
        std::string source;
    };
    const std::vector<Case> cases = {
        {"CRC altered", test::GzipMember(data, badCrc)},
        {"cut off in the deflate data", good.substr(0, good.size() / 2)},
        {"cut off in the trailer", good.substr(0, good.size() - 3)},
        {"corrupt deflate data", test::GzipHeader() + std::string(64, '\xFF')},
        {"header alone", "\x1F\x8B\x08"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.boxes.clear();
        dir.Write("a.gz", c.source);
        dir.Write("a.dat", "old version");
        EXPECT_EQ(GunzipFile(Program("a.gz"), Program("a.dat")), GunzipFileResult::DecodeFailed);
        EXPECT_EQ(prompt.Texts("error"), Texts{"gzclose Error."});
        EXPECT_EQ(dir.Read("a.dat"), "old version");
        EXPECT_EQ(Listing(), (Files{"a.dat"}));
    }
}

#if !defined(_WIN32)
// A write that fails part way (here the process may write no file above 4 KiB, as on a full
// disk) is not an installed file: result 3, the old destination stays, nothing is left over.
// POSIX only: Windows has no per-process file-size limit to play the full disk with.
TEST_F(GunzipFileTest, FailedWriteKeepsTheOldDestination) {
    dir.Write("big.gz", test::GzipMember(test::GameLikeBytes(100000, 4)));
    dir.Write("big.dat", "old version");
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const GunzipFileResult result = GunzipFile(Program("big.gz"), Program("big.dat"));
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(result, GunzipFileResult::DecodeFailed);
    // A write failure, not a decoding one, and the player is told which file.
    EXPECT_EQ(prompt.Texts("error"), Texts{"Can't write: " + Program("big.dat")});
    EXPECT_EQ(dir.Read("big.dat"), "old version");
    EXPECT_EQ(Listing(), (Files{"big.dat"}));
}
#endif

// Where zlib's file reader differs from GunzipBuffer (both recorded in docs/architecture.md).
TEST_F(GunzipFileTest, FollowsZlibOnTrailingBytesAndALoneByte) {
    dir.Write("t.gz", test::GzipMember("member") + "trailing");
    EXPECT_EQ(GunzipFile(Program("t.gz"), Program("t.dat")), GunzipFileResult::Done);
    EXPECT_EQ(dir.Read("t.dat"), "member");
    dir.Write("one.gz", "\x1F");
    EXPECT_EQ(GunzipFile(Program("one.gz"), Program("one.dat")), GunzipFileResult::Done);
    EXPECT_EQ(dir.Read("one.dat"), "\x1F");
    EXPECT_EQ(prompt.Texts("error"), Texts{});
}

}  // namespace
}  // namespace orvane::update
