/*
 * Checks a sink that takes served bytes piece by piece, decodes or copies them, and puts the
 * result in the target's place on request. Body calls come first, then Finish for the outcome,
 * then ReplaceTarget if the new content is wanted. Restart drops what came before it. The folder's
 * contents are checked too, so leftover files fail a test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/gzip_writer.h"
#include "tests/support/temp_dir.h"
#include "update/entry_file_sink.h"

namespace orvane::update {
namespace {

// Nothing but the named files is in the folder (no temporary file left behind).
void ExpectOnly(const test::TempDir& dir, std::initializer_list<std::string> names) {
    // The lookup catches a stray file; the count catches a missing one, which the loop alone
    // cannot see.
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        ++count;
        EXPECT_NE(std::find(names.begin(), names.end(), entry.path().filename().string()),
                  names.end())
            << entry.path();
    }
    EXPECT_EQ(count, names.size());
}

// piece must be above zero or the loop never advances. substr shortens the last piece: 11 bytes in
// threes arrive as 3, 3, 3 and 2.
void Feed(EntryFileSink& sink, std::string_view bytes, std::size_t piece) {
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        sink.Body(bytes.substr(at, piece));
}

TEST(EntryFileSink, DecodesInPiecesAndReplacesTheTargetOnlyWhenTold) {
    test::TempDir dir;
    dir.Write("a.dat", "old");
    const std::string data = test::GameLikeBytes(300000, 5);
    const std::string served = test::GzipMember(data);
    EntryFileSink sink(EntryFileSink::Kind::Decode, dir.Path() + "a.dat");
    sink.Body("junk of a first attempt");
    sink.Restart();
    Feed(sink, served, 1000);
    const EntryFileSink::Outcome outcome = sink.Finish();
    EXPECT_FALSE(outcome.decodeError);
    EXPECT_FALSE(outcome.writeFailed);
    // The digest covers the compressed bytes as served, without the junk fed before Restart.
    EXPECT_EQ(sink.ServedDigest(), Sha256Of(served));
    EXPECT_EQ(dir.Read("a.dat"), "old");  // untouched until the run says so
    ASSERT_TRUE(sink.ReplaceTarget());
    EXPECT_EQ(dir.Read("a.dat"), data);
    ExpectOnly(dir, {"a.dat"});
}

TEST(EntryFileSink, DamagedDataIsReportedAsTheInMemoryDecodingWouldAndLeavesNothing) {
    test::TempDir dir;
    dir.Write("a.dat", "old");
    std::string served = test::GzipMember(test::GameLikeBytes(5000, 9));
    // A gzip trailer holds four CRC bytes, then four length bytes, so size - 6 is the third CRC
    // byte and the mismatch shows only at the end.
    served[served.size() - 6] ^= 0x40;  // the trailer's CRC-32
    {
        // The inner block destroys the sink before the folder is checked, as ReplaceTarget is not
        // called here.
        EntryFileSink sink(EntryFileSink::Kind::Decode, dir.Path() + "a.dat");
        Feed(sink, served, 7);
        const EntryFileSink::Outcome outcome = sink.Finish();
        ASSERT_TRUE(outcome.decodeError);
        EXPECT_EQ(*outcome.decodeError, "data error");
        EXPECT_EQ(sink.ServedDigest(), Sha256Of(served));  // hashed to the end all the same
    }
    EXPECT_EQ(dir.Read("a.dat"), "old");
    ExpectOnly(dir, {"a.dat"});

    EntryFileSink header(EntryFileSink::Kind::Decode, dir.Path() + "b.dat");
    // Three bytes end inside the ten-byte gzip header, which gives another error text than a wrong
    // checksum.
    header.Body(std::string("\x1F\x8B\x07", 3));
    EXPECT_EQ(header.Finish().decodeError, std::optional<std::string>("error zip format"));
}

TEST(EntryFileSink, CopiesPlainFilesAndReportsAFolderThatCannotHoldIt) {
    test::TempDir dir;
    EntryFileSink plain(EntryFileSink::Kind::Copy, dir.Path() + "b.txt");
    Feed(plain, "plain bytes", 3);
    EXPECT_FALSE(plain.Finish().writeFailed);
    ASSERT_TRUE(plain.ReplaceTarget());
    EXPECT_EQ(dir.Read("b.txt"), "plain bytes");

    EntryFileSink nowhere(EntryFileSink::Kind::Copy, dir.Path() + "missing\\c.txt");
    nowhere.Body("x");
    EXPECT_TRUE(nowhere.Finish().writeFailed);
    EXPECT_FALSE(nowhere.ReplaceTarget());
    ExpectOnly(dir, {"b.txt"});
}

}  // namespace
}  // namespace orvane::update
