/*
 * Drives a sink that takes a fetched body in pieces, hashes the bytes as served, decodes or copies
 * them, and puts the result in place of the target only on request. The usual order is optional
 * settings (decode limit, resume key), Body calls, Finish for the verdict, then ServedDigest and
 * ReplaceTarget; Restart drops what came so far. The tests compare files, digests and verdicts for
 * single, interleaved, interrupted and resumed sinks, and check the folder afterwards for
 * leftovers. Helpers build the shared case table and settle a sink the same way in each
 * concurrency run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/gzip_writer.h"
#include "tests/support/temp_dir.h"
#include "update/digest.h"
#include "update/entry_file_sink.h"
#include "update/gzip_buffer.h"

namespace orvane::update {
namespace {

// Nothing but the named files is in the folder (no temporary file left behind).
void ExpectOnly(const test::TempDir& dir, std::initializer_list<std::string> names) {
    // Names in a folder are unique, so if each one found is in the list and the counts agree, the
    // folder holds exactly the listed files. An empty list demands an empty folder. Subfolders are
    // not entered.
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        ++count;
        EXPECT_NE(std::find(names.begin(), names.end(), entry.path().filename().string()),
                  names.end())
            << entry.path();
    }
    EXPECT_EQ(count, names.size());
}

// The last piece may be shorter, since substr stops at the end. Empty input makes no Body call at
// all, and piece must not be zero or the loop would not advance.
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
    // The junk is not gzip and differs from the real body, so if any of it survived Restart, the
    // digest or the decoded file below would come out wrong.
    sink.Body("junk of a first attempt");
    sink.Restart();
    Feed(sink, served, 1000);
    const EntryFileSink::Outcome outcome = sink.Finish();
    EXPECT_FALSE(outcome.decodeError);
    EXPECT_FALSE(outcome.writeFailed);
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
    // A gzip member ends with four bytes of CRC-32 and four of length, so size() - 6 is the third
    // CRC byte. The deflate data stays intact, and the error can only be found once everything has
    // been decoded.
    served[served.size() - 6] ^= 0x40;  // the trailer's CRC-32
    {
        // The inner scope destroys the sink before the folder is checked, so its clean-up has run
        // by then.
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
    // These are the two gzip magic bytes followed by method 7, where gzip defines only 8
    // (deflate). A bad header has its own error text, distinct from the one for damaged data.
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

    // The folder "missing" is never created. Body does not report this; the failure shows in
    // Finish, and ReplaceTarget then returns false.
    EntryFileSink nowhere(EntryFileSink::Kind::Copy, dir.Path() + "missing\\c.txt");
    nowhere.Body("x");
    EXPECT_TRUE(nowhere.Finish().writeFailed);
    EXPECT_FALSE(nowhere.ReplaceTarget());
    ExpectOnly(dir, {"b.txt"});
}

// The cases every concurrency test runs: what a fetch may bring for "E", "O" and "C" entries.
struct SinkCase {
    const char* name;
    EntryFileSink::Kind kind;
    std::string served;
    std::optional<std::string> decodeError;  // expected
    std::string decoded;                     // the file put in place, when it decodes
    // Only the case that runs past its limit sets this; the others keep the default.
    std::uint64_t limit = kDefaultGunzipLimitBytes;
};

std::vector<SinkCase> SinkCases() {
    const std::string big = test::GameLikeBytes(3 << 20, 1);
    const std::string other = test::GameLikeBytes(700000, 2);
    test::GzipMemberOptions named;
    named.flags = test::kGzipName | test::kGzipExtra | test::kGzipHeaderCrc;
    named.name = "a.pak";
    named.extra = "xy";
    std::string badCrc = test::GzipMember(other);
    badCrc[badCrc.size() - 6] ^= 0x01;
    std::string cutDeflate = test::GzipMember(big);
    cutDeflate.resize(cutDeflate.size() / 2);
    // Bytes that do not begin as gzip are copied unchanged, and so is whatever follows the last
    // member: the second case must end in "tail". In the last case 3 MiB of data meets a limit of
    // 1 MiB, and the expected error is the limit's own text. Cases with an expected error leave
    // the decoded text empty, as it is not compared.
    std::vector<SinkCase> cases = {
        {"E, one member", EntryFileSink::Kind::Decode, test::GzipMember(big), {}, big},
        {"E, two members and trailing bytes",
         EntryFileSink::Kind::Decode,
         test::GzipMember(big.substr(0, 1 << 20)) + test::GzipMember(other) + "tail",
         {},
         big.substr(0, 1 << 20) + other + "tail"},
        {"C, a member with every header field",
         EntryFileSink::Kind::Decode,
         test::GzipMember(other, named),
         {},
         other},
        {"O, plain", EntryFileSink::Kind::Copy, big, {}, big},
        {"O, empty", EntryFileSink::Kind::Copy, "", {}, ""},
        {"E, not gzip: copied", EntryFileSink::Kind::Decode, other, {}, other},
        {"E, damaged CRC-32", EntryFileSink::Kind::Decode, badCrc, "data error", {}},
        {"E, cut inside the deflate data",
         EntryFileSink::Kind::Decode,
         cutDeflate,
         "data error",
         {}},
        {"E, damaged first header",
         EntryFileSink::Kind::Decode,
         std::string("\x1F\x8B\x07", 3),
         "error zip format",
         {}},
        {"E, past its decode limit",
         EntryFileSink::Kind::Decode,
         test::GzipMember(big),
         GunzipLimitText(1 << 20, "x.dat"),
         {},
         1 << 20},
    };
    return cases;
}

struct SinkRun {
    EntryFileSink::Outcome outcome;
    Sha256Digest digest{};
    // Stays empty when the verdict was bad or the replacement failed, which differs from an empty
    // file: the "O, empty" case must yield a present but empty string.
    std::optional<std::string> file;  // the target once put in place
};

std::unique_ptr<EntryFileSink> MakeSink(const test::TempDir& dir, const SinkCase& c,
                                        const std::string& name) {
    auto sink = std::make_unique<EntryFileSink>(c.kind, dir.Path() + name);
    // The limit is set before any bytes are fed. The name given here is fixed rather than the
    // target's, so the limit text is the same for "f9" and "g19" and the runs can be compared.
    sink->SetDecodeLimit(c.limit, "x.dat");
    return sink;
}

SinkRun Settle(const test::TempDir& dir, EntryFileSink& sink, const std::string& name) {
    SinkRun run;
    run.outcome = sink.Finish();
    run.digest = sink.ServedDigest();
    // Finish has to come first, because its outcome decides whether the target may be replaced.
    // The digest is taken even after a decode error, since it covers the served bytes and not the
    // decoded ones.
    if (!run.outcome.decodeError && !run.outcome.writeFailed && sink.ReplaceTarget()) {
        run.file = dir.Read(name);
    }
    return run;
}

// Many sinks fed at once, their pieces interleaved as the fetch pool delivers them, come out
// exactly as each does alone: the same files, digests and verdicts.
TEST(EntryFileSink, ManyAtOnceGiveWhatEachGivesAlone) {
    const std::vector<SinkCase> cases = SinkCases();
    test::TempDir alone;
    std::vector<SinkRun> expected;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string name = "f" + std::to_string(i);
        auto sink = MakeSink(alone, cases[i], name);
        // For the empty case this feeds nothing, so Finish must cope with a sink that never had a
        // Body call and still produce an empty file.
        Feed(*sink, cases[i].served, 65536);
        expected.push_back(Settle(alone, *sink, name));
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(expected.back().outcome.decodeError, cases[i].decodeError);
        EXPECT_FALSE(expected.back().outcome.writeFailed);
        EXPECT_EQ(expected.back().digest, Sha256Of(cases[i].served));
        if (!cases[i].decodeError) {
            EXPECT_EQ(expected.back().file, cases[i].decoded);
        }
    }

    // Three of each, more sinks than cores, fed a piece each in turn in pieces of odd sizes.
    test::TempDir together;
    constexpr std::size_t kCopies = 3;
    std::vector<std::unique_ptr<EntryFileSink>> sinks;
    std::vector<std::size_t> at;
    for (std::size_t n = 0; n < cases.size() * kCopies; ++n) {
        sinks.push_back(MakeSink(together, cases[n % cases.size()], "g" + std::to_string(n)));
        at.push_back(0);
    }
    for (bool more = true; more;) {
        more = false;
        for (std::size_t n = 0; n < sinks.size(); ++n) {
            const std::string& served = cases[n % cases.size()].served;
            // The size depends on the sink, so the copies of one case are cut differently: sinks
            // 0, 10 and 20 all get the first case, in pieces of 8919, 88109 and 167299 bytes.
            const std::size_t piece = 1000 + 7919 * (n + 1);
            // The offset can step past the end on the last piece, and substr throws when it starts
            // beyond the end, so finished sinks are skipped. The outer loop goes on while at least
            // one sink has bytes left.
            if (at[n] < served.size()) {
                sinks[n]->Body(std::string_view(served).substr(at[n], piece));
                at[n] += piece;
                more = more || at[n] < served.size();
            }
        }
    }
    for (std::size_t n = 0; n < sinks.size(); ++n) {
        const std::size_t i = n % cases.size();
        SCOPED_TRACE(std::string(cases[i].name) + ", copy " + std::to_string(n / cases.size()));
        const SinkRun run = Settle(together, *sinks[n], "g" + std::to_string(n));
        EXPECT_EQ(run.outcome.decodeError, expected[i].outcome.decodeError);
        EXPECT_EQ(run.outcome.writeFailed, expected[i].outcome.writeFailed);
        EXPECT_EQ(run.digest, expected[i].digest);
        EXPECT_EQ(run.file, expected[i].file);
    }
    // The sinks must be gone before the files are counted, so that their clean-up is included. Six
    // of the ten cases decode, so with three copies each, 18 targets should remain.
    sinks.clear();
    std::vector<std::string> names;
    for (std::size_t n = 0; n < cases.size() * kCopies; ++n) {
        if (together.Exists("g" + std::to_string(n))) {
            names.push_back("g" + std::to_string(n));
        }
    }
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(together.Path())) {
        ++files;
    }
    EXPECT_EQ(files, names.size());  // no temporary file left behind
}

// A restart or the sink's end while a worker still has its bytes: nothing of the dropped bytes
// reaches the file or the digest, and nothing is left on disk.
TEST(EntryFileSink, RestartAndDestructionWhileWorkIsQueued) {
    test::TempDir dir;
    const std::string data = test::GameLikeBytes(2 << 20, 3);
    const std::string served = test::GzipMember(data);
    const std::string junk = test::GzipMember(test::GameLikeBytes(4 << 20, 4));
    for (const EntryFileSink::Kind kind :
         {EntryFileSink::Kind::Decode, EntryFileSink::Kind::Copy}) {
        const bool decode = kind == EntryFileSink::Kind::Decode;
        SCOPED_TRACE(decode ? "decoded" : "copied");
        EntryFileSink sink(kind, dir.Path() + "a.dat");
        for (int round = 0; round < 3; ++round) {
            // Each round feeds 1000 bytes less than the one before, so a count left over from an
            // earlier round would show in HeldBytes. The substring is a temporary that is gone
            // once Feed returns, so queued work cannot rely on the caller's bytes.
            Feed(sink, junk.substr(0, junk.size() - 1000 * round), 40000);
            EXPECT_EQ(sink.HeldBytes(), junk.size() - 1000 * round);
            sink.Restart();
            EXPECT_EQ(sink.HeldBytes(), 0u);
        }
        Feed(sink, served, 40000);
        const EntryFileSink::Outcome outcome = sink.Finish();
        EXPECT_FALSE(outcome.decodeError);
        EXPECT_FALSE(outcome.writeFailed);
        EXPECT_EQ(sink.ServedDigest(), Sha256Of(served));
        ASSERT_TRUE(sink.ReplaceTarget());
        // Copy does not unpack: its target holds the gzip bytes exactly as served.
        EXPECT_EQ(dir.Read("a.dat"), decode ? data : served);
    }
    for (int round = 0; round < 8; ++round) {
        auto sink = std::make_unique<EntryFileSink>(EntryFileSink::Kind::Decode,
                                                    dir.Path() + "b" + std::to_string(round));
        // The shift feeds the whole junk, a half, a quarter and an eighth in turn, so destruction
        // meets different amounts of pending work. Finish is never called, and no "b" file may
        // appear.
        Feed(*sink, junk.substr(0, junk.size() >> (round % 4)), 30000 + round);
        sink.reset();
    }
    ExpectOnly(dir, {"a.dat"});
}

// A cut fetch leaves its bytes as served; a later sink for the same version picks them up,
// feeds them again to the hash and the decoder, and continues with what the next attempt sends.
TEST(EntryFileSink, APartialIsPickedUpByTheNextSinkOfTheSameVersion) {
    const std::string data = test::GameLikeBytes(12 << 20, 21);
    // A body that is too small keeps no partial, so the test would prove nothing if the data
    // compressed below this size.
    ASSERT_GT(test::GzipMember(data).size(), kResumeMinBytes);
    struct Case {
        const char* name;
        EntryFileSink::Kind kind;
        std::string served;
        std::string decoded;
    } cases[] = {
        {"E", EntryFileSink::Kind::Decode, test::GzipMember(data), data},
        {"O", EntryFileSink::Kind::Copy, data, data},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const ResumeKey key{"a.gz", c.served.size(), "sha256=" + ToHex(Sha256Of(c.served))};
        // An odd offset, so the cut does not fall on a piece boundary. For the plain body of
        // 12582912 bytes it is 11324620 + 123 = 11324743.
        const std::size_t cut = c.served.size() * 9 / 10 + 123;
        {
            EntryFileSink first(c.kind, dir.Path() + "a.dat");
            // The key is given before the first byte. Without it, a sink destroyed before Finish
            // leaves nothing behind, as the test above shows.
            first.KeepForResume(key);
            EXPECT_FALSE(first.Resumed());
            EXPECT_EQ(first.HeldBytes(), 0u);
            Feed(first, std::string_view(c.served).substr(0, cut), 50000);
        }  // the connection dropped; the window closed
        const std::string partial =
            std::filesystem::path(PartialPath(dir.Path() + "a.dat", key)).filename().string();
        ExpectOnly(dir, {partial});
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing megabytes of data.
        EXPECT_TRUE(dir.Read(partial) == c.served.substr(0, cut));  // the bytes as served

        // Another version of the file (another digest, another size) never takes them.
        for (const ResumeKey& other :
             {ResumeKey{"a.gz", key.size, "sha256=" + std::string(64, '0')},
              ResumeKey{"a.gz", key.size + 1, key.version},
              ResumeKey{"b.gz", key.size, key.version}}) {
            EntryFileSink sink(c.kind, dir.Path() + "a.dat");
            // Each key differs from the right one in a single part: version, size or name. These
            // sinks must also leave the partial where it is, because the next one still has to
            // find it.
            sink.KeepForResume(other);
            EXPECT_EQ(sink.HeldBytes(), 0u);
            EXPECT_FALSE(sink.Resumed());
        }

        EntryFileSink next(c.kind, dir.Path() + "a.dat");
        next.KeepForResume(key);
        EXPECT_TRUE(next.Resumed());
        // HeldBytes tells the caller where to continue. The rest is fed from cut, so a different
        // count here would make everything after it meaningless.
        ASSERT_EQ(next.HeldBytes(), cut);
        Feed(next, std::string_view(c.served).substr(cut), 65536);
        EXPECT_EQ(next.HeldBytes(), c.served.size());
        const EntryFileSink::Outcome outcome = next.Finish();
        EXPECT_FALSE(outcome.decodeError);
        EXPECT_FALSE(outcome.writeFailed);
        // This sink was sent only the last tenth or so, yet the digest covers the whole body, so
        // the picked-up bytes must have gone through the hash as well.
        EXPECT_EQ(next.ServedDigest(), Sha256Of(c.served));
        ASSERT_TRUE(next.ReplaceTarget());
        EXPECT_TRUE(dir.Read("a.dat") == c.decoded);
        ExpectOnly(dir, {"a.dat"});
    }
}

// Restart drops what was picked up; a damaged partial shows at the end as damage, never as a
// good file; a whole body that was judged leaves nothing; a small file keeps nothing.
TEST(EntryFileSink, APartialIsDroppedByRestartDamageOrTheEnd) {
    const std::string data = test::GameLikeBytes(12 << 20, 22);
    const std::string served = test::GzipMember(data);
    ASSERT_GT(served.size(), kResumeMinBytes);
    const ResumeKey key{"a.gz", served.size(), "time=2"};
    const std::size_t cut = served.size() / 2;
    // The sink dies at the end of the lambda without Finish or Discard, which is what leaves the
    // first half on disk as a partial.
    auto leaveCut = [&](const test::TempDir& dir) {
        EntryFileSink first(EntryFileSink::Kind::Decode, dir.Path() + "a.dat");
        first.KeepForResume(key);
        Feed(first, std::string_view(served).substr(0, cut), 65536);
    };
    {
        test::TempDir dir;
        leaveCut(dir);
        EntryFileSink sink(EntryFileSink::Kind::Decode, dir.Path() + "a.dat");
        sink.KeepForResume(key);
        EXPECT_EQ(sink.HeldBytes(), cut);
        sink.Restart();  // the server sent the whole file after all
        EXPECT_EQ(sink.HeldBytes(), 0u);
        Feed(sink, served, 65536);
        EXPECT_FALSE(sink.Finish().decodeError);
        EXPECT_EQ(sink.ServedDigest(), Sha256Of(served));
        ASSERT_TRUE(sink.ReplaceTarget());
        EXPECT_TRUE(dir.Read("a.dat") == data);
        ExpectOnly(dir, {"a.dat"});
    }
    {
        test::TempDir dir;
        leaveCut(dir);
        const std::string partial =
            std::filesystem::path(PartialPath(dir.Path() + "a.dat", key)).filename().string();
        std::string damaged = dir.Read(partial);
        // One bit changes and the length does not, so the partial is still picked up with its full
        // count. The damage comes to light only through the digest and the decoder.
        damaged[damaged.size() / 2] ^= 0x10;
        dir.Write(partial, damaged);
        EntryFileSink sink(EntryFileSink::Kind::Decode, dir.Path() + "a.dat");
        sink.KeepForResume(key);
        ASSERT_EQ(sink.HeldBytes(), cut);
        Feed(sink, std::string_view(served).substr(cut), 65536);
        const EntryFileSink::Outcome outcome = sink.Finish();
        EXPECT_NE(sink.ServedDigest(), Sha256Of(served));
        EXPECT_TRUE(outcome.decodeError);
        // The sink is still alive when the folder is checked, so Discard itself must have removed
        // both the partial and any temporary file.
        sink.Discard();
        ExpectOnly(dir, {});  // judged: nothing kept for another try
    }
    {
        test::TempDir dir;
        const std::string small = test::GzipMember(test::GameLikeBytes(100000, 23));
        EntryFileSink sink(EntryFileSink::Kind::Decode, dir.Path() + "s.dat");
        sink.KeepForResume({"s.gz", small.size(), "time=1"});
        // Half a body and no Finish, like a cut fetch, but of a file too small to be worth
        // resuming.
        Feed(sink, std::string_view(small).substr(0, small.size() / 2), 4096);
        sink.Discard();
        ExpectOnly(dir, {});
    }
}

}  // namespace
}  // namespace orvane::update
