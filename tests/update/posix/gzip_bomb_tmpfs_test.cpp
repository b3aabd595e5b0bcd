// A gzip bomb on a small disk: the game folder lies on a 16 MiB tmpfs and the download decodes
// to 256 MiB. The bound (the recorded installed size, else MAXFILEMB) must stop the decoding
// long before the disk is full: the entry is refused with the bound's text, never with a
// failed write, and nothing of it is left on the disk. Needs root for the mount; skipped
// otherwise.

#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/gzip_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/update/fake_transfer.h"
#include "update/digest.h"
#include "update/entry_bounds.h"
#include "update/entry_file_sink.h"
#include "update/gzip_buffer.h"
#include "update/update_list.h"
#include "update/update_one_file.h"

namespace orvane::update {
namespace {

constexpr std::uint64_t kDiskBytes = 16 << 20;
constexpr std::uint64_t kBombBytes = std::uint64_t{256} << 20;

// One gzip member of `size` zero bytes, deflated as it goes (a few hundred KiB).
std::string ZeroBomb(std::uint64_t size) {
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY), Z_OK);
    const std::string zeros(1 << 20, '\0');
    std::string out;
    std::string chunk(1 << 16, '\0');
    for (std::uint64_t left = size;;) {
        const std::size_t take =
            static_cast<std::size_t>(std::min<std::uint64_t>(left, zeros.size()));
        left -= take;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        stream.avail_in = static_cast<uInt>(take);
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        int result = Z_OK;
        do {
            stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
            stream.avail_out = static_cast<uInt>(chunk.size());
            result = deflate(&stream, flush);
            out.append(chunk.data(), chunk.size() - stream.avail_out);
        } while (stream.avail_out == 0);
        if (result == Z_STREAM_END) {
            break;
        }
    }
    deflateEnd(&stream);
    return out;
}

std::uint64_t UsedBytes(const std::string& path) {
    struct statvfs st {};
    EXPECT_EQ(::statvfs(path.c_str(), &st), 0);
    return (st.f_blocks - st.f_bfree) * st.f_frsize;
}

class SmallDisk : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "mounting a tmpfs needs root";
        }
        disk = scratch.Path() + "disk/";
        std::filesystem::create_directories(disk);
        const std::string options = "size=" + std::to_string(kDiskBytes);
        if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            GTEST_SKIP() << "no tmpfs could be mounted here";
        }
        mounted = true;
    }
    void TearDown() override {
        if (mounted) {
            ::umount(disk.c_str());
        }
    }
    // What is left on the disk besides the game's files.
    std::vector<std::string> Leftovers() const {
        std::vector<std::string> names;
        for (const auto& item : std::filesystem::recursive_directory_iterator(disk)) {
            names.push_back(item.path().filename().string());
        }
        return names;
    }

    test::TempDir scratch;
    std::string disk;
    bool mounted = false;
};

TEST_F(SmallDisk, AGzipBombStopsAtItsBoundWellBeforeTheDiskIsFull) {
    const std::string bomb = ZeroBomb(kBombBytes);
    ASSERT_LT(bomb.size(), kDiskBytes / 8);
    const std::string size = std::to_string(bomb.size()) + " sha256=" + ToHex(Sha256Of(bomb)) +
                             " installed-sha256=" + std::string(64, '0');
    struct Case {
        const char* name;
        std::string entry;
        std::uint64_t maxFileBytes;
        std::string text;
    };
    const Case cases[] = {
        {"installed size recorded", "E bomb.gz bomb.dat 2 " + size + " installed-size=125",
         kDefaultGunzipLimitBytes, InstalledSizeText("bomb.dat", 125)},
        {"no installed size: MAXFILEMB", "E bomb.gz bomb.dat 2 " + size, std::uint64_t{4} << 20,
         GunzipLimitText(std::uint64_t{4} << 20, "bomb.dat")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Over FTP the download is decoded from the disk to the disk.
        test::FakeTransfer transfer;
        transfer.served["bomb.gz"] = bomb;
        LineList localList = {"AVWSEN"};
        UpdateTarget target{disk, &transfer, nullptr, [&] { return &localList; }};
        target.gunzipLimitBytes = c.maxFileBytes;
        const EntryResult result = UpdateOneFile(c.entry, target);
        EXPECT_EQ(result.outcome, EntryOutcome::NotApplied);
        EXPECT_EQ(result.reason, "bomb.dat: " + c.text);
        EXPECT_EQ(localList, (LineList{"AVWSEN"}));
        EXPECT_EQ(Leftovers(), std::vector<std::string>{});

        // Fetched ahead over HTTP, the body streams through the decoder to the disk.
        {
            EntryFileSink sink(EntryFileSink::Kind::Decode, disk + "bomb.dat");
            const DecodeBound bound = DecodeBoundOf(c.entry, "bomb.dat", c.maxFileBytes, false);
            sink.SetDecodeBound(bound.bytes, bound.overText);
            std::uint64_t peak = 0;
            for (std::size_t at = 0; at < bomb.size(); at += 4096) {
                sink.Body(std::string_view(bomb).substr(at, 4096));
                peak = std::max(peak, UsedBytes(disk));
            }
            const EntryFileSink::Outcome outcome = sink.Finish();
            EXPECT_EQ(outcome.decodeError, c.text);
            EXPECT_FALSE(outcome.writeFailed);
            // At most the bound and a decoder's chunk reached the disk.
            EXPECT_LE(peak, bound.bytes + (1 << 20));
        }
        EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    }
}

// Sinks writing at once on their workers fill the disk: each reports the failed write (never a
// decoding fault, never success), and removes what it wrote.
TEST_F(SmallDisk, AFullDiskIsReportedByEverySinkWritingAtOnce) {
    const std::string plain = test::GameLikeBytes(kDiskBytes + (2 << 20), 11);
    const std::string zeros(kDiskBytes + (2 << 20), '\0');
    const std::string gzipped = test::GzipMember(zeros);
    {
        std::vector<std::unique_ptr<EntryFileSink>> sinks;
        sinks.push_back(std::make_unique<EntryFileSink>(EntryFileSink::Kind::Copy, disk + "a.dat"));
        sinks.push_back(
            std::make_unique<EntryFileSink>(EntryFileSink::Kind::Decode, disk + "b.dat"));
        const std::string* served[] = {&plain, &gzipped};
        for (std::size_t at = 0; at < plain.size(); at += 65536) {
            for (std::size_t n = 0; n < sinks.size(); ++n) {
                if (at < served[n]->size()) {
                    sinks[n]->Body(std::string_view(*served[n]).substr(at, 65536));
                }
            }
        }
        for (std::size_t n = 0; n < sinks.size(); ++n) {
            SCOPED_TRACE(n);
            const EntryFileSink::Outcome outcome = sinks[n]->Finish();
            EXPECT_TRUE(outcome.writeFailed);
            EXPECT_FALSE(outcome.decodeError);
            EXPECT_EQ(sinks[n]->ServedDigest(), Sha256Of(*served[n]));  // hashed to the end
        }
    }  // the run discards a file not written in full
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

}  // namespace
}  // namespace orvane::update
