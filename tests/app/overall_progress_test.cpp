// The update run's overall progress: its figures over time and its three language forms.

#include "app/overall_progress.h"

#include <gtest/gtest.h>

#include "ui/text/big5.h"

namespace orvane::app {
namespace {

using namespace std::chrono_literals;
using Clock = OverallProgress::Clock;

const std::vector<std::string> kTodo = {
    "E a.gz a.bin 1 1048576",
    "O b.txt b.txt 1 2097152",
    "E c.gz c.bin 1 not-a-size",  // the run would end here; it adds nothing
    "U 3 E d.gz d.bin 2 1048576",
};

TEST(OverallProgressTest, CountsTheListsBytesAndTakesTheSpeedOverTheRecentPast) {
    const Clock::time_point start{};
    OverallProgress progress(kTodo, start);
    EXPECT_EQ(progress.Figures().filesTotal, 4u);
    EXPECT_EQ(progress.Figures().bytesTotal, 4u << 20);

    // Too soon to tell a speed.
    progress.Update(0, 100, start + 500ms);
    EXPECT_FALSE(progress.Figures().bytesPerSecond);
    EXPECT_FALSE(progress.Figures().left);

    // 1 MiB in 2 s: 0.5 MiB/s, 3 MiB left is 6 s.
    progress.Update(1, 1 << 20, start + 2s);
    ASSERT_TRUE(progress.Figures().bytesPerSecond);
    EXPECT_DOUBLE_EQ(*progress.Figures().bytesPerSecond, 524288.0);
    EXPECT_EQ(*progress.Figures().left, 6s);

    // The window moves on: a stall shows a falling speed, and bytes never go back.
    progress.Update(1, 1 << 20, start + 10s);
    progress.Update(1, 100, start + 12s);
    EXPECT_EQ(progress.Figures().bytesDone, 1u << 20);
    EXPECT_DOUBLE_EQ(*progress.Figures().bytesPerSecond, 0.0);
    EXPECT_FALSE(progress.Figures().left);
}

TEST(OverallProgressTest, TextsInTheThreeLanguages) {
    OverallFigures f;
    f.filesDone = 3;
    f.filesTotal = 12;
    f.bytesDone = 1258291;  // 1.2 MiB
    f.bytesTotal = 524288000;
    EXPECT_EQ(OverallProgressText(f, 'n').bytes, "3 of 12 files, 1.2 of 500.0 MiB");
    f.bytesPerSecond = 2516582.0;  // 2.4 MiB/s
    f.left = 200s;
    const text::LocalText n = OverallProgressText(f, 'n');
    EXPECT_EQ(n.bytes, "3 of 12 files, 1.2 of 500.0 MiB, 2.4 MiB/s, 3 min 20 s left");
    EXPECT_EQ(n.encoding, 'n');
    // 檔案 3/12，1.2/500.0 MiB，2.4 MiB/s，剩餘 3 分 20 秒
    const std::string big5 =
        "\xC0\xC9\xAE\xD7 3/12\xA1\x41"
        "1.2/500.0 MiB\xA1\x41"
        "2.4 MiB/s\xA1\x41\xB3\xD1\xBE\x6C 3 \xA4\xC0 20 \xAC\xED";
    const text::LocalText t = OverallProgressText(f, 't');
    EXPECT_EQ(t.bytes, big5);
    EXPECT_EQ(t.encoding, 't');
    const text::LocalText s = OverallProgressText(f, 's');
    EXPECT_EQ(s.bytes, text::Big5ToGB(big5));
    EXPECT_NE(s.bytes, big5);
    EXPECT_EQ(s.encoding, 's');
}

// A run with a file rebuilt from chunks counts the chunks it fetches, not the whole file,
// says what was reused, and counts the whole file again when the rebuild falls back.
TEST(OverallProgressTest, ChunkedEntriesCountTheirChunks) {
    RunProgress run(kTodo);
    EXPECT_EQ(run.overall.Figures().bytesTotal, 4u << 20);
    run.Planned(3, 65536, 983040);  // d.bin: one chunk of 16 to fetch
    EXPECT_EQ(run.overall.Figures().bytesTotal, (3u << 20) + 65536);
    EXPECT_EQ(run.overall.Figures().bytesReused, 983040u);

    // At d.bin, two chunk gets done and a third on its way: never past the entry's size.
    run.filesDone = 3;
    run.doneBytes = 3u << 20;
    run.entryBytes = 40000;
    EXPECT_EQ(run.BytesNow(20000), (3u << 20) + 60000);
    EXPECT_EQ(run.BytesNow(90000), (3u << 20) + 65536);

    run.FellBack(3);
    EXPECT_EQ(run.overall.Figures().bytesTotal, 4u << 20);
    EXPECT_EQ(run.overall.Figures().bytesReused, 0u);
    EXPECT_EQ(run.BytesNow(90000), (3u << 20) + 130000);
    run.Planned(99, 1, 1);  // no such entry: nothing changes
    EXPECT_EQ(run.overall.Figures().bytesTotal, 4u << 20);
}

TEST(OverallProgressTest, ReusedBytesInTheTexts) {
    OverallFigures f;
    f.filesDone = 1;
    f.filesTotal = 2;
    f.bytesDone = 1048576;
    f.bytesTotal = 2097152;
    f.bytesReused = 268435456;
    EXPECT_EQ(OverallProgressText(f, 'n').bytes,
              "1 of 2 files, 1.0 of 2.0 MiB (256.0 MiB already here)");
    // 檔案 1/2，1.0/2.0 MiB（沿用 256.0 MiB）
    const std::string big5 =
        "\xC0\xC9\xAE\xD7 1/2\xA1\x41"
        "1.0/2.0 MiB\xA1\x5D\xAA\x75\xA5\xCE 256.0 MiB\xA1\x5E";
    EXPECT_EQ(OverallProgressText(f, 't').bytes, big5);
    EXPECT_EQ(OverallProgressText(f, 's').bytes, text::Big5ToGB(big5));
}

}  // namespace
}  // namespace orvane::app
