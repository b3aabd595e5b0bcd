// Files cut into chunks by the publisher: the chunk folder, the indexes the list names, and
// how long chunks stay served.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/error.h"
#include "tests/support/random_bytes.h"
#include "tests/support/temp_dir.h"
#include "update/chunk_folder.h"
#include "update/chunk_index.h"
#include "update/gzip_buffer.h"
#include "update/line_list.h"
#include "update/list_line.h"
#include "update/publish.h"

namespace orvane::update {
namespace {

namespace fs = std::filesystem;
using test::RandomBytes;

std::set<std::string> FolderNames(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        names.insert(it->path().filename().string());
    }
    return names;
}

// The file an index of `folder` describes, put together from the chunks there, each checked
// against its name.
std::string Reassemble(const fs::path& folder, const Sha256Digest& indexDigest) {
    const std::optional<ChunkIndex> index = ReadChunkIndexFile(folder, indexDigest);
    EXPECT_TRUE(index.has_value()) << ToHex(indexDigest);
    std::string file;
    if (!index) {
        return file;
    }
    for (const ChunkRecord& record : index->chunks) {
        std::ifstream in(folder / ChunkFileName(record.digest), std::ios::binary);
        const std::string member((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
        const std::string bytes = GunzipBuffer(member);
        EXPECT_EQ(bytes.size(), record.length);
        EXPECT_EQ(Sha256Of(bytes), record.digest);
        file += bytes;
    }
    EXPECT_EQ(file.size(), index->totalSize);
    return file;
}

TEST(ChunkFolder, StoresEachChunkOnceAndCarriesOverWhatAnIndexNames) {
    test::TempDir dir;
    const fs::path base(dir.Path());
    const std::string shared = RandomBytes(2 << 20, 5);
    const std::string one = shared + RandomBytes(300'000, 6);
    const std::string two = RandomBytes(200'000, 7) + shared;
    ChunkFolderWriter writer(base / "first");
    for (std::size_t at = 0; at < one.size(); at += 100'000) {
        writer.Write(std::string_view(one).substr(at, 100'000));
    }
    const CutFile cutOne = writer.End();
    writer.Write(two);
    const CutFile cutTwo = writer.End();
    EXPECT_EQ(cutOne.installedDigest, Sha256Of(one));
    EXPECT_EQ(cutTwo.size, two.size());
    EXPECT_EQ(Reassemble(base / "first", cutOne.indexDigest), one);
    EXPECT_EQ(Reassemble(base / "first", cutTwo.indexDigest), two);
    // The shared 2 MiB are stored once: the second file adds only the chunks around its
    // own bytes.
    EXPECT_EQ(writer.ChunksWritten() + 2, FolderNames(base / "first").size());
    EXPECT_LE(writer.ChunksWritten(), cutOne.chunks + 5);

    ChunkFolderWriter next(base / "second");
    EXPECT_TRUE(next.KeepFrom(base / "first", cutTwo.indexDigest));
    EXPECT_EQ(Reassemble(base / "second", cutTwo.indexDigest), two);
    EXPECT_EQ(next.ChunksWritten(), 0u);
    next.Write(two);
    EXPECT_EQ(next.End().indexDigest, cutTwo.indexDigest);
    EXPECT_EQ(next.ChunksWritten(), 0u);  // all of it was carried over
    // An index that is not there, or whose bytes are not its name's, carries nothing.
    EXPECT_FALSE(next.KeepFrom(base / "first", Sha256Of("no such index")));
    fs::copy_file(base / "first" / ChunkIndexFileName(cutOne.indexDigest),
                  base / "first" / ChunkIndexFileName(Sha256Of("renamed")));
    EXPECT_FALSE(next.KeepFrom(base / "first", Sha256Of("renamed")));
}

struct Publication {
    std::vector<std::string> lines;
    std::set<std::string> chunkFolder;
    PublishSummary summary;
};

Publication PublishOnce(const test::TempDir& dir, const std::string& out) {
    const fs::path base(dir.Path());
    PublishOptions options;
    options.source = base / "src";
    options.output = base / out;
    options.codePageName = "test";
    options.toCodePage = [](std::string_view utf8) { return std::optional<std::string>(utf8); };
    Publication publication;
    publication.summary = Publish(options);
    publication.lines = SplitLines(dir.Read(out + "/update3.dat"));
    publication.chunkFolder = FolderNames(base / out / std::string(kChunkFolderName));
    return publication;
}

std::optional<Sha256Digest> IndexOf(const Publication& publication, std::string_view local) {
    for (const std::string& line : publication.lines) {
        if (FieldView(3, line) == local) {
            return ChunkIndexOfLine(line);
        }
    }
    ADD_FAILURE() << local << " is not listed";
    return std::nullopt;
}

TEST(ChunkFolder, PublishingCutsLargeFilesAndKeepsOneVersionBack) {
    test::TempDir dir;
    const fs::path base(dir.Path());
    const std::string v1 = RandomBytes(3 << 20, 1);
    dir.Write("src/big.dat", v1);
    dir.Write("src/small.dat", "below the threshold");
    dir.Write("src/zeros.bin", std::string(1 << 21, '\0'));

    const Publication first = PublishOnce(dir, "out");
    const std::optional<Sha256Digest> index1 = IndexOf(first, "big.dat");
    ASSERT_TRUE(index1);
    EXPECT_FALSE(IndexOf(first, "small.dat"));
    // The seventh and eighth fields stay where they were: the chunk field follows them.
    for (const std::string& line : first.lines) {
        if (FieldView(3, line) == "big.dat") {
            EXPECT_EQ(FieldView(7, line).substr(0, 17), "installed-sha256=");
            EXPECT_EQ(FieldView(8, line).substr(0, 15), "installed-size=");
            EXPECT_EQ(FieldView(9, line), "chunks=" + ToHex(*index1));
        }
    }
    const fs::path chunks = base / "out" / std::string(kChunkFolderName);
    EXPECT_EQ(Reassemble(chunks, *index1), v1);
    const std::optional<Sha256Digest> zeros = IndexOf(first, "zeros.bin");
    ASSERT_TRUE(zeros);
    EXPECT_EQ(ReadChunkIndexFile(chunks, *zeros)->chunks.size(), 8u);
    EXPECT_EQ(first.summary.chunkedFiles, 2);
    EXPECT_NE(SummaryLine(first.summary).find("2 files cut into chunks"), std::string::npos);

    // The same build published elsewhere gives the same list lines and chunk folder.
    const Publication again = PublishOnce(dir, "elsewhere");
    EXPECT_EQ(again.chunkFolder, first.chunkFolder);
    EXPECT_EQ(std::vector<std::string>(again.lines.begin() + 1, again.lines.end()),
              std::vector<std::string>(first.lines.begin() + 1, first.lines.end()));

    // Version 2 inserts 100 KiB near the start: most chunks are shared, v1's stay served.
    std::string v2 = v1;
    v2.insert(10'000, RandomBytes(100 << 10, 2));
    dir.Write("src/big.dat", v2);
    const Publication second = PublishOnce(dir, "out");
    const std::optional<Sha256Digest> index2 = IndexOf(second, "big.dat");
    ASSERT_TRUE(index2);
    // The inserted bytes (at most 6 chunks of the least size) and the chunks on either side;
    // the 45 or so others are shared.
    EXPECT_LE(second.summary.chunksWritten, 8u);
    EXPECT_EQ(Reassemble(chunks, *index2), v2);
    EXPECT_EQ(Reassemble(chunks, *index1), v1);

    // Version 3: chunks that only version 1 had are gone; version 2's stay.
    const std::string v3 = RandomBytes(3 << 20, 3);
    dir.Write("src/big.dat", v3);
    const Publication third = PublishOnce(dir, "out");
    EXPECT_EQ(Reassemble(chunks, *IndexOf(third, "big.dat")), v3);
    EXPECT_EQ(Reassemble(chunks, *index2), v2);
    EXPECT_FALSE(ReadChunkIndexFile(chunks, *index1));
    std::set<std::string> wanted;
    for (const Sha256Digest& index : {*IndexOf(third, "big.dat"), *index2, *zeros}) {
        wanted.insert(ChunkIndexFileName(index));
        const std::optional<ChunkIndex> read = ReadChunkIndexFile(chunks, index);
        ASSERT_TRUE(read);
        for (const ChunkRecord& record : read->chunks) {
            wanted.insert(ChunkFileName(record.digest));
        }
    }
    EXPECT_EQ(third.chunkFolder, wanted);
}

// The chunk folder is replaced with OUT: a file of the operator's in it is never deleted.
TEST(ChunkFolder, AFileOfAnotherKindInTheChunkFolderStopsThePublication) {
    test::TempDir dir;
    dir.Write("src/big.dat", RandomBytes(2 << 20, 9));
    const Publication first = PublishOnce(dir, "out");
    ASSERT_FALSE(first.chunkFolder.empty());
    dir.Write("out/orvane-chunks/notes.txt", "the operator's");
    try {
        PublishOnce(dir, "out");
        ADD_FAILURE() << "published over a stray file";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("notes.txt"), std::string::npos) << e.what();
    }
    EXPECT_EQ(dir.Read("out/orvane-chunks/notes.txt"), "the operator's");
    EXPECT_EQ(SplitLines(dir.Read("out/update3.dat")), first.lines);
}

TEST(ChunkFolder, AGameFileServedAsTheChunkFolderIsRefused) {
    test::TempDir dir;
    dir.Write("src/orvane-chunks", "a file of the game with that name");
    dir.Write("src/other.dat", "x");
    EXPECT_THROW(PublishOnce(dir, "out"), Error);
}

}  // namespace
}  // namespace orvane::update
