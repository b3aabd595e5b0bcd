/*
 * Checks the chain by which a patcher decides to believe an update list and the files it names.
 * The tests climb from the bottom: hashing and hex, then Ed25519 keys and signatures, then the
 * signature file and the list header, then the verdict on a whole list, and last the digests in
 * its lines against bytes on disk. Small builders produce the input: FormatSignedListHeader,
 * SignList and FormatSignatureFile make a signed list for CheckSignedList, while DigestLine and
 * PackageLine make entry lines. The current time and the last accepted serial are passed in as
 * arguments, so the verdicts do not depend on the machine's clock or on earlier runs. Tests that
 * need files make a temporary folder of their own.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/test_keys.h"
#include "update/digest.h"
#include "update/entry_digests.h"
#include "update/line_list.h"
#include "update/list_line.h"
#include "update/signature.h"
#include "update/signed_list.h"

namespace orvane::update {
namespace {

// Half the text's length is asked for as the byte count, so an odd number of digits or a character
// that is no hex digit leaves the optional empty, and value() throws. Empty text gives an empty
// string, which the first RFC vector needs for its message.
std::string Unhex(std::string_view hex) {
    return ParseHex(hex, hex.size() / 2).value();
}

// Joins a seed and a public key without checking that they belong together. The copies have no
// bound of their own: each text must decode to exactly 32 bytes, since a longer one would write
// past the array and a shorter one would leave the rest of it unset.
Ed25519SecretKey KeyFromHex(std::string_view seed, std::string_view pub) {
    Ed25519SecretKey key;
    const std::string s = Unhex(seed), p = Unhex(pub);
    std::copy(s.begin(), s.end(), key.seed.begin());
    std::copy(p.begin(), p.end(), key.publicKey.begin());
    return key;
}

// Hashing in pieces must give the digest of the joined bytes, and an empty piece in the middle
// must change nothing.
TEST(Sha256, KnownDigestsWholeAndInPieces) {
    EXPECT_EQ(ToHex(Sha256Of("")),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(ToHex(Sha256Of("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    Sha256 pieces;
    pieces.Update("a");
    pieces.Update("");
    pieces.Update("bc");
    EXPECT_EQ(pieces.Final(), Sha256Of("abc"));
}

TEST(Sha256, FileAcrossBlockBoundariesAndMissingFile) {
    test::TempDir dir;
    // The 17 bytes over 3 MiB make a reader that works in blocks of 1 MiB, or of a smaller power
    // of two from 32 bytes up, finish on a partial block. The fill repeats every 251 bytes, a
    // prime, so such blocks differ from their neighbours, and one read twice or out of order
    // changes the digest.
    std::string bytes(3 * 1024 * 1024 + 17, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 131 % 251);
    dir.Write("data/big.bin", bytes);
    // The name is joined straight onto Path(), which therefore has to end in a separator. A file
    // that cannot be found gives an empty optional, not the digest of no bytes.
    EXPECT_EQ(Sha256OfFile(dir.Path() + "data\\big.bin"), Sha256Of(bytes));
    EXPECT_FALSE(Sha256OfFile(dir.Path() + "missing.bin").has_value());
}

TEST(Hex, ParsesExactLengthsOnly) {
    // The explicit length 3 is needed because the expected bytes begin with a NUL, where a plain
    // literal would end. Digits of both cases may be mixed.
    EXPECT_EQ(ParseHex("00fFa0", 3), std::string("\x00\xff\xa0", 3));
    for (std::string_view bad : {"00f", "00fFa0b0", "00fg", " 00f", "0x00"}) {
        SCOPED_TRACE(std::string(bad));
        EXPECT_FALSE(ParseHex(bad, 3).has_value());
    }
    EXPECT_FALSE(ParseSha256Hex(std::string(63, 'a')).has_value());
    EXPECT_TRUE(ParseSha256Hex(std::string(64, 'A')).has_value());
}

// The test vectors of RFC 8032, section 7.1: the signatures must be the standard ones, so
// that any Ed25519 implementation can check a published list.
struct Rfc8032Vector {
    const char* seed;
    const char* publicKey;
    const char* message;
    const char* signature;
};
// The messages are hex as well: the first vector signs the empty message, the second the single
// byte 0x72. Other tests reuse the first entry for its key and its signature, so its place in the
// array matters.
const Rfc8032Vector kVectors[] = {
    {"9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
     "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
     "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b"
     "46bd25bf5f0595bbe24655141438e7a100b"},
    {"4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
     "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
     "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11"
     "d8c387b2eaeb4302aeeb00d291612bb0c00"},
};

TEST(Ed25519, SignsAndVerifiesTheStandardVectors) {
    for (const Rfc8032Vector& v : kVectors) {
        SCOPED_TRACE(v.seed);
        const Ed25519SecretKey key = KeyFromHex(v.seed, v.publicKey);
        const std::string message = Unhex(v.message);
        const Ed25519Signature signature = SignEd25519(key, message);
        // Comparing the text of the signature works because Ed25519 uses no random input: the same
        // key and message give the same 64 bytes each time.
        EXPECT_EQ(ToHex(signature.data(), signature.size()), v.signature);
        EXPECT_TRUE(VerifyEd25519(key.publicKey, message, signature));
        Ed25519Signature flipped = signature;
        // Byte 10 lies in the first half of the signature, the point R. The scalar S in bytes 32
        // to 63 stays as it was, so the refusal has to come from the signature equation and not
        // from the bound on S.
        flipped[10] ^= 0x01;
        EXPECT_FALSE(VerifyEd25519(key.publicKey, message, flipped));
        EXPECT_FALSE(VerifyEd25519(key.publicKey, message + "x", signature));
    }
}

TEST(Ed25519, GeneratedKeysRoundTripThroughTheirFiles) {
    const Ed25519SecretKey key = GenerateEd25519Key();
    const Ed25519SecretKey other = GenerateEd25519Key();
    EXPECT_NE(key.seed, other.seed);
    // The secret key's text holds both halves, and reading it back has to reproduce the seed. The
    // ASSERT guards the dereference on the next line.
    const std::optional<Ed25519SecretKey> read = ParseEd25519SecretKey(FormatEd25519SecretKey(key));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->seed, key.seed);
    EXPECT_EQ(ParseEd25519PublicKey(FormatEd25519PublicKey(key.publicKey)), key.publicKey);
    const Ed25519Signature signature = SignEd25519(key, "list");
    EXPECT_TRUE(VerifyEd25519(key.publicKey, "list", signature));
    EXPECT_FALSE(VerifyEd25519(other.publicKey, "list", signature));

    // A secret key file whose public half belongs to another seed is refused.
    Ed25519SecretKey mixed = key;
    // Signing with a public half that does not match the seed would give signatures nobody can
    // verify, so the mismatch has to show when the file is read.
    mixed.publicKey = other.publicKey;
    EXPECT_FALSE(ParseEd25519SecretKey(FormatEd25519SecretKey(mixed)).has_value());
}

TEST(Ed25519, PublicKeySpellings) {
    const std::string hex = kVectors[0].publicKey;
    // The same 32 bytes in base64, with and without padding.
    const std::string base64 = "11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=";
    const auto fromHex = ParseEd25519PublicKey(hex);
    ASSERT_TRUE(fromHex.has_value());
    EXPECT_EQ(ParseEd25519PublicKey(base64), fromHex);
    // A 32-byte key takes 43 base64 characters and one '=' of padding, so the first 43 characters
    // are the whole key without the padding.
    EXPECT_EQ(ParseEd25519PublicKey(base64.substr(0, 43)), fromHex);
    EXPECT_EQ(ParseEd25519PublicKey("  " + hex + "\r\n"), fromHex);
    // The changed base64 text differs only in its last character before the padding. 43 characters
    // carry 258 bits for 256 bits of key, so that character has two spare bits: 'o' is 40, binary
    // 101000, with both clear, and 'p' is 41, binary 101001, with one set. A lenient decoder would
    // give the same key for both; this one must refuse the second spelling.
    for (const std::string& bad :
         {hex.substr(2), hex + "00", std::string("11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURp="),
          base64.substr(1), std::string(), std::string("not a key"), hex.substr(0, 63) + "g"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ParseEd25519PublicKey(bad).has_value());
    }
}

TEST(SignatureFile, RoundTripsAndRefusesEverythingElse) {
    Ed25519Signature signature{};
    for (std::size_t i = 0; i < signature.size(); ++i)
        signature[i] = static_cast<std::uint8_t>(i);
    const std::string text = FormatSignatureFile(signature);
    // 64 bytes make 128 hex digits, and two characters of line end bring the text to 130. The
    // reader accepts the digits without that line end too, as the cut to 128 shows.
    EXPECT_EQ(text.size(), 130u);
    EXPECT_EQ(ParseSignatureFile(text), signature);
    EXPECT_EQ(ParseSignatureFile(text.substr(0, 128)), signature);
    // The long run of 'a' consists of valid hex digits, so its length alone must rule it out. The
    // last entry has all 128 digits but a blank between the two halves, which may not be skipped.
    for (const std::string& bad :
         {text.substr(1), "x" + text, text.substr(0, 126) + "\r\n", std::string(),
          std::string(100000, 'a'), text.substr(0, 64) + " " + text.substr(64)}) {
        SCOPED_TRACE(bad.substr(0, 40));
        EXPECT_FALSE(ParseSignatureFile(bad).has_value());
    }
}

TEST(UtcTime, FormatsAndParsesExactly) {
    EXPECT_EQ(FormatUtcTime(0), "1970-01-01T00:00:00Z");
    // 2000 is divisible by 400 and so has a 29 February, although most century years have none.
    // The same day in 2001 is among the refused texts below.
    EXPECT_EQ(FormatUtcTime(951782400), "2000-02-29T00:00:00Z");
    EXPECT_EQ(ParseUtcTime("2000-02-29T00:00:00Z"), 951782400);
    EXPECT_EQ(ParseUtcTime("2026-12-21T13:50:01Z"), 1797861001);
    // 86399 is the last second of the first day, and 4102444799 is the last second of 2099, well
    // past what a signed 32-bit time can hold.
    for (std::int64_t t : {0LL, 86399LL, 1797861001LL, 4102444799LL}) {
        EXPECT_EQ(ParseUtcTime(FormatUtcTime(t)), t);
    }
    // The form has one spelling only: two-digit fields, 'T' between date and time, and 'Z' at the
    // end. An offset is refused rather than converted, and hour 24 is refused rather than carried
    // into the next day.
    for (std::string_view bad :
         {"2001-02-29T00:00:00Z", "2026-13-01T00:00:00Z", "2026-12-21T24:00:00Z",
          "2026-12-21 13:50:01Z", "2026-12-21T13:50:01", "2026-12-21T13:50:01+01:00", "",
          "2026-1-21T13:50:01Z"}) {
        SCOPED_TRACE(std::string(bad));
        EXPECT_FALSE(ParseUtcTime(bad).has_value());
    }
}

TEST(SignedListHeader, ExactFormOnly) {
    const SignedListHeader header{42, 1797861001};
    const std::string line = FormatSignedListHeader(header);
    EXPECT_EQ(line, "ORVANE-LIST serial=42 expires=2026-12-21T13:50:01Z");
    const auto read = ParseSignedListHeader(line);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->serial, 42u);
    EXPECT_EQ(read->expires, 1797861001);
    // The publisher may add fields of its own after the two.
    EXPECT_TRUE(ParseSignedListHeader(line + " orvane-publish 2026122100001").has_value());
    // The serial of twenty nines exceeds the largest 64-bit number, 18446744073709551615, and must
    // be refused rather than wrapped to a smaller one. The same goes for -1, which would otherwise
    // turn into a huge serial. The tag is compared with its case, and an ordinary entry line is no
    // header.
    for (std::string_view bad :
         {"ORVANE-LIST serial=42", "ORVANE-LIST serial=-1 expires=2026-12-21T13:50:01Z",
          "ORVANE-LIST serial=x expires=2026-12-21T13:50:01Z",
          "ORVANE-LIST serial=99999999999999999999 expires=2026-12-21T13:50:01Z",
          "orvane-list serial=42 expires=2026-12-21T13:50:01Z", "E a a 1 1", ""}) {
        SCOPED_TRACE(std::string(bad));
        EXPECT_FALSE(ParseSignedListHeader(bad).has_value());
    }
}

TEST(LineDigests, FieldsSixAndSevenOfBothEntryForms) {
    // Fields are counted from one, blank by blank: type, served name, local name, version and size
    // are 1 to 5, so the served digest is field 6 and the installed digest field 7.
    const std::string served(64, 'a'), installed(64, 'b');
    const std::string line =
        "E a.gz a.dat 3 120 sha256=" + served + " installed-sha256=" + installed;
    const LineDigests d = ServerLineDigests(line);
    EXPECT_EQ(d.served.state, DigestField::State::Valid);
    EXPECT_EQ(ToHex(d.served.digest), served);
    EXPECT_EQ(d.installed.state, DigestField::State::Valid);
    EXPECT_EQ(ToHex(d.installed.digest), installed);

    const LineDigests changed = TodoEntryDigests("U 7 " + line);
    EXPECT_EQ(changed.served.digest, d.served.digest);
    EXPECT_EQ(changed.installed.digest, d.installed.digest);

    // Absent and Malformed are kept apart because callers treat them differently: ServedBytesMatch
    // accepts bytes when the line has no digest, but refuses them when the digest is damaged.
    EXPECT_EQ(ServerLineDigests("E a.gz a.dat 3 120").served.state, DigestField::State::Absent);
    EXPECT_EQ(ServerLineDigests("E a.gz a.dat 3 120 sha256=abc").served.state,
              DigestField::State::Malformed);
    // A field without the prefix is a comment or tag of the publisher's: no digest at all.
    EXPECT_EQ(ServerLineDigests("E a.gz a.dat 3 120 md5=" + served).served.state,
              DigestField::State::Absent);
    // The field after the served digest is "x", which lacks the installed-sha256= prefix, so it
    // counts as no digest. The same place holding installed-sha256=1 is Malformed, since the
    // prefix is there and the 64 digits are not.
    EXPECT_EQ(ServerLineDigests("E a.gz a.dat 3 120 sha256=" + served + " x").installed.state,
              DigestField::State::Absent);
    EXPECT_EQ(ServerLineDigests("E a.gz a.dat 3 120 sha256=" + served + " installed-sha256=1")
                  .installed.state,
              DigestField::State::Malformed);
}

class SignedListTest : public ::testing::Test {
protected:
    Ed25519SecretKey key = orvane::test::FixedEd25519Key(0);
    // The moment the lists are checked at, 2026-12-21T13:50:01Z. It is a constant, so expiry can
    // be tested to the second.
    std::int64_t now = 1797861001;

    // The body is appended as given, so a caller ends each line with CRLF itself. The signature
    // covers these exact bytes; a list altered after Sign needs a new signature to be accepted.
    std::string List(std::uint64_t serial, std::int64_t expires, const std::string& body) const {
        return FormatSignedListHeader({serial, expires}) + "\r\n" + body;
    }
    std::string Sign(const std::string& list) const {
        return FormatSignatureFile(SignList(key, list));
    }
    // The digest is that of the name, not of any file's content. CheckSignedList is given no
    // folder to look in, so here a digest only has to be well formed.
    std::string FileLine(const std::string& name) const {
        return "E " + name + ".gz " + name + " 1 10 sha256=" + ToHex(Sha256Of(name)) + "\r\n";
    }
};

TEST_F(SignedListTest, AcceptsAWellSignedList) {
    // The empty line between the two entries is deliberate: it has no digest, yet must not count
    // as a line that lacks one.
    const std::string list = List(5, now + 3600, FileLine("a.dat") + "\r\n" + FileLine("b.dat"));
    // The last accepted serial equals the list's own. Seeing the same list again is normal between
    // publications, so only a lower serial is a rollback. Without a recorded serial, as in the
    // second check, there is nothing to compare with.
    const ListCheck check = CheckSignedList(list, Sign(list), key.publicKey, 5, now);
    EXPECT_EQ(check.verdict, ListVerdict::Accepted) << check.reason;
    EXPECT_EQ(check.header.serial, 5u);
    EXPECT_EQ(CheckSignedList(list, Sign(list), key.publicKey, std::nullopt, now).verdict,
              ListVerdict::Accepted);
}

TEST_F(SignedListTest, RefusesEachFault) {
    const std::string good = List(5, now + 3600, FileLine("a.dat"));
    std::string changed = good;
    // The last two bytes are CR and LF, so this changes the last digit of the digest and leaves
    // the length and the line structure alone.
    changed[changed.size() - 3] ^= 0x01;
    const std::string noDigest = List(5, now + 3600, FileLine("a.dat") + "O b b 1 1\r\n");
    const std::string taggedOnly =
        List(5, now + 3600, FileLine("a.dat") + "O b b 1 1 build-417\r\n");
    const std::string badHeader = "header\r\n" + FileLine("a.dat");
    // Expiry equal to the current time already counts as expired: the list is good only before
    // that second.
    const std::string expired = List(5, now, FileLine("a.dat"));
    const Ed25519SecretKey other = orvane::test::FixedEd25519Key(1);
    // Lists with a fault in their content are signed with the right key, so the signature cannot
    // be what refuses them and the verdict has to name the fault itself. In the rollback row the
    // list is the good one with serial 5, and only the last accepted serial, 6, makes it too old.
    const struct {
        const char* name;
        std::string list;
        std::optional<std::string> signature;
        std::optional<std::uint64_t> last;
        ListVerdict verdict;
    } cases[] = {
        {"no signature file", good, std::nullopt, std::nullopt, ListVerdict::NoSignature},
        {"signature file of junk", good, std::string("zz"), std::nullopt,
         ListVerdict::BadSignatureFile},
        {"list changed by one byte", changed, Sign(good), std::nullopt, ListVerdict::BadSignature},
        {"signed by another key", good, FormatSignatureFile(SignList(other, good)), std::nullopt,
         ListVerdict::BadSignature},
        {"line without a digest", noDigest, Sign(noDigest), std::nullopt,
         ListVerdict::MissingDigest},
        {"line with a build tag where its digest belongs", taggedOnly, Sign(taggedOnly),
         std::nullopt, ListVerdict::MissingDigest},
        {"header without serial", badHeader, Sign(badHeader), std::nullopt, ListVerdict::BadHeader},
        {"older serial", good, Sign(good), 6, ListVerdict::Rollback},
        {"expired", expired, Sign(expired), std::nullopt, ListVerdict::Expired},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The conditional turns an optional string into an optional view, keeping "no signature
        // file" apart from an empty one. The view points into the row, which outlives the call.
        const ListCheck check = CheckSignedList(
            c.list, c.signature ? std::optional<std::string_view>(*c.signature) : std::nullopt,
            key.publicKey, c.last, now);
        EXPECT_EQ(check.verdict, c.verdict);
        EXPECT_FALSE(check.reason.empty());
    }
}

TEST(AcceptedSerial, ReadsOneSerialAndTellsADamagedRecordFromNone) {
    test::TempDir dir;
    // No file at all is the ordinary state before a first list has been accepted, and is reported
    // differently from a record that exists but cannot be used.
    EXPECT_EQ(ReadAcceptedSerial(dir.Path()).state, AcceptedSerial::State::None);
    ASSERT_TRUE(WriteAcceptedSerial(dir.Path(), 12));
    EXPECT_EQ(dir.Read("update3.serial"), "12\r\n");
    EXPECT_EQ(ReadAcceptedSerial(dir.Path()).Last(), 12u);
    // The highest serial is 2^63 - 1, so a value that would still fit an unsigned 64-bit number,
    // such as 9223372036854775808, is already damage. The row with NUL bytes gives its length of 4
    // explicitly, because a plain literal would stop after "12" and become a valid record.
    const struct {
        const char* name;
        std::string bytes;
        AcceptedSerial::State state;
        std::uint64_t serial;
    } cases[] = {
        {"without a line end", "57", AcceptedSerial::State::Recorded, 57},
        {"the highest serial", "9223372036854775807\r\n", AcceptedSerial::State::Recorded,
         kMaxSerial},
        {"empty", "", AcceptedSerial::State::Damaged, 0},
        {"garbage", "\x8f\x01junk\r\n", AcceptedSerial::State::Damaged, 0},
        {"a second line", "12\r\n13\r\n", AcceptedSerial::State::Damaged, 0},
        {"blanks around", " 12\r\n", AcceptedSerial::State::Damaged, 0},
        {"negative", "-1\r\n", AcceptedSerial::State::Damaged, 0},
        {"above the highest", "9223372036854775808\r\n", AcceptedSerial::State::Damaged, 0},
        {"too long to be one", std::string(65, '1'), AcceptedSerial::State::Damaged, 0},
        {"NUL bytes", std::string("12\0\0", 4), AcceptedSerial::State::Damaged, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.Write("update3.serial", c.bytes);
        const AcceptedSerial read = ReadAcceptedSerial(dir.Path());
        EXPECT_EQ(read.state, c.state);
        EXPECT_EQ(read.Usable(), c.state == AcceptedSerial::State::Recorded);
        // Last() holds a number only for a Recorded state. The other states leave it empty instead
        // of giving 0, so a damaged record cannot pass for a real serial, and they carry a cause
        // to report.
        if (c.state == AcceptedSerial::State::Recorded) {
            EXPECT_EQ(read.Last(), c.serial);
        } else {
            EXPECT_FALSE(read.Last().has_value());
            EXPECT_FALSE(read.cause.empty());
        }
    }
    // A folder in its place cannot be read as one.
    std::filesystem::remove(dir.Path() + "update3.serial");
    // Something is there but cannot be read as a file, so the answer is Unreadable and not None,
    // which would look like a first run.
    std::filesystem::create_directory(dir.Path() + "update3.serial");
    EXPECT_EQ(ReadAcceptedSerial(dir.Path()).state, AcceptedSerial::State::Unreadable);
}

// A list of `files` lines as the publisher writes them, past 64 KiB from about 400 lines.
std::string GameList(int files) {
    // The header is spelled out and not built by FormatSignedListHeader, because a stored digest
    // and signature depend on these bytes: changing anything in this function invalidates both.
    // The far expiry keeps the list valid at the times the tests pass in, 0 among them.
    std::string list =
        "ORVANE-LIST serial=7 expires=2099-01-01T00:00:00Z orvane-publish highest=0000000001\r\n";
    char name[32];
    for (int i = 0; i < files; ++i) {
        // The name is 14 characters for indexes up to 9999, which keeps lines equal in length
        // apart from the size field. With three digits of size a line is 123 bytes and with four
        // it is 124.
        std::snprintf(name, sizeof name, "data\\f%04d.dat", i);
        list += std::string("E ") + name + ".gz " + name + " 0000000001 " +
                std::to_string(100 + i) + " sha256=" + ToHex(Sha256Of(name)) + "\r\n";
    }
    return list;
}

// Made by openssl (pkeyutl -sign -rawin, key 1 of RFC 8032) over the context line and the
// SHA-512 of GameList(1000), 123,185 bytes: the scheme is plain Ed25519 that others can check.
constexpr std::string_view kOpensslListSignature =
    "6894c3a7fd1abc32cce752da38851b09f21fb2b00668db5397d11681bf248069"
    "e5aa5c513f26b9bf6a31bf4e01620e3d98040003d053d41dbdcfbfaff563590c";

TEST(ListSignature, ListsPast64KiBVerifyAgainstAnotherImplementation) {
    const std::string list = GameList(1000);
    // 85 bytes of header, 900 lines of 123 and 100 lines of 124 make 85 + 110700 + 12400 = 123185.
    // A mismatch here means the generator changed, and the stored signature below can no longer
    // fit.
    ASSERT_EQ(list.size(), 123185u);
    const std::string message = ListSignedMessage(list);
    EXPECT_EQ(message.substr(0, kListSignatureContext.size()), kListSignatureContext);
    // The 64 bytes after the context are the SHA-512 of the list. Comparing them on their own
    // separates a wrong hash from a wrong signature when the test fails.
    EXPECT_EQ(
        ToHex(reinterpret_cast<const std::uint8_t*>(message.data()) + kListSignatureContext.size(),
              64),
        "6d73ab96b56ec3add962c2520bd3272e8e9df7d45e5249d12744234dd1ff7c94"
        "2b8af8139baa02033b80136d4305657565c72674a5b103eb909f28f58c1e2f40");
    const Ed25519SecretKey key = orvane::test::FixedEd25519Key(0);
    const std::optional<Ed25519Signature> theirs =
        ParseSignatureFile(std::string(kOpensslListSignature));
    ASSERT_TRUE(theirs.has_value());
    EXPECT_EQ(SignList(key, list), *theirs);  // Ed25519 is deterministic
    EXPECT_TRUE(VerifyList(key.publicKey, list, *theirs));
    const ListCheck check =
        CheckSignedList(list, FormatSignatureFile(*theirs), key.publicKey, 7, 1797861001);
    EXPECT_EQ(check.verdict, ListVerdict::Accepted) << check.reason;
    // The old form (the list's bytes as the message) is no signature of it now.
    EXPECT_FALSE(VerifyList(key.publicKey, "abc", SignEd25519(key, "abc")));
}

TEST(ListSignature, SignsAndChecksA64MiBListAndRefusesPaddingOrCuts) {
    const Ed25519SecretKey key = orvane::test::FixedEd25519Key(1);
    std::string list = GameList(100);
    const std::string line = "E data\\x.gz data\\x 1 1 sha256=" + std::string(64, 'a') + "\r\n";
    // The line is 96 bytes long, so the list ends less than 96 bytes past 64 MiB. The same entry
    // is repeated throughout; the check accepts that, and the digest of 64 'a' digits only needs
    // the right form.
    while (list.size() < (std::size_t{64} << 20))
        list += line;
    const std::string signature = FormatSignatureFile(SignList(key, list));
    EXPECT_EQ(CheckSignedList(list, signature, key.publicKey, std::nullopt, 0).verdict,
              ListVerdict::Accepted);
    // Three of these rows are further copies of about 64 MiB each, so the test needs a few hundred
    // megabytes. Each change is at the end or beyond the first 64 KiB, where a signature covering
    // only a leading part of the list would not notice it.
    const struct {
        const char* name;
        std::string list;
    } tampered[] = {
        {"padded by a line", list + line},
        {"padded by a byte", list + " "},
        {"cut at 64 KiB", list.substr(0, 65536)},
        {"cut by a byte", list.substr(0, list.size() - 1)},
    };
    for (const auto& t : tampered) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(CheckSignedList(t.list, signature, key.publicKey, std::nullopt, 0).verdict,
                  ListVerdict::BadSignature);
    }
}

TEST(ListSignature, ShortMessagesOnlyAreSignedDirectly) {
    const Ed25519SecretKey key = orvane::test::FixedEd25519Key(0);
    // The limit itself is still allowed and one byte more throws. Longer content goes through
    // SignList, whose signed message has a short, constant length whatever the size of the list.
    const std::string longest(kMaxDirectMessageBytes, 'x');
    EXPECT_TRUE(VerifyEd25519(key.publicKey, longest, SignEd25519(key, longest)));
    EXPECT_THROW(SignEd25519(key, longest + "x"), std::exception);
    // Past libgcrypt's 16-bit length, a check is a refusal, never an abort.
    EXPECT_FALSE(VerifyEd25519(key.publicKey, std::string(70000, 'x'), SignEd25519(key, "x")));
}

// S with a given little-endian value in a signature that is otherwise RFC 8032's first.
Ed25519Signature WithScalar(std::string_view sHex) {
    Ed25519Signature signature = *ParseSignatureFile(kVectors[0].signature);
    const std::string s = Unhex(sHex);
    // The first 32 bytes of a signature are R and the last 32 are S. The text must decode to
    // exactly 32 bytes: more would write past the end, and fewer would leave part of the old S in
    // place.
    std::copy(s.begin(), s.end(), signature.begin() + 32);
    return signature;
}

TEST(StrictSignature, SPlusLIsRefused) {
    const Ed25519SecretKey key = KeyFromHex(kVectors[0].seed, kVectors[0].publicKey);
    const Ed25519Signature good = *ParseSignatureFile(kVectors[0].signature);
    // The unchanged signature has to verify first; otherwise the refusal of the altered one would
    // prove nothing.
    ASSERT_TRUE(VerifyEd25519(key.publicKey, "", good));
    // S + L, little-endian, added byte by byte with the carry: the same point equation holds,
    // so only the bound tells it from the signature the signer made.
    static constexpr std::uint8_t kL[32] = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58,
                                            0xd6, 0x9c, 0xf7, 0xa2, 0xde, 0xf9, 0xde, 0x14,
                                            0,    0,    0,    0,    0,    0,    0,    0,
                                            0,    0,    0,    0,    0,    0,    0,    0x10};
    Ed25519Signature malleated = good;
    unsigned carry = 0;
    // The lowest byte comes first, so the carry runs towards higher indexes. S begins 5f b8 and L
    // begins ed d3: 0x5f + 0xed = 0x14c stores 4c and carries 1, then 0xb8 + 0xd3 + 1 = 0x18c
    // stores 8c and carries 1. The top bytes give 0x0b + 0x10 = 0x1b with nothing left over.
    for (std::size_t i = 0; i < 32; ++i) {
        const unsigned sum = good[32 + i] + kL[i] + carry;
        malleated[32 + i] = static_cast<std::uint8_t>(sum & 0xFF);
        carry = sum >> 8;
    }
    // S is below L and L is below 2^253, so the sum fits in 32 bytes. A carry left here would mean
    // the result is not S + L, and the refusals below would be about some other number.
    ASSERT_EQ(carry, 0u);
    EXPECT_FALSE(HasCanonicalScalar(malleated));
    EXPECT_FALSE(VerifyEd25519(key.publicKey, "", malleated));

    const std::string list = GameList(3);
    // The same addition on a list's signature, now through the whole check. The altered text is
    // still 128 hex digits, so the file itself parses and the verdict is BadSignature, not
    // BadSignatureFile.
    Ed25519Signature listSignature = SignList(key, list);
    carry = 0;
    for (std::size_t i = 0; i < 32; ++i) {
        const unsigned sum = listSignature[32 + i] + kL[i] + carry;
        listSignature[32 + i] = static_cast<std::uint8_t>(sum & 0xFF);
        carry = sum >> 8;
    }
    EXPECT_EQ(
        CheckSignedList(list, FormatSignatureFile(listSignature), key.publicKey, std::nullopt, 0)
            .verdict,
        ListVerdict::BadSignature);
}

TEST(StrictSignature, TheBoundIsTheGroupOrder) {
    // The last byte is the most significant, so a comparison with L has to start there. 2^252 - 1
    // is below L although its low bytes are all ff, because its top byte 0f is less than 10. The
    // row with top byte 11 is above L although the rest is zero. Comparing from the wrong end
    // would misjudge both.
    const struct {
        const char* name;
        const char* s;  // little-endian
        bool canonical;
    } cases[] = {
        {"zero", "0000000000000000000000000000000000000000000000000000000000000000", true},
        {"L - 1", "ecd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010", true},
        {"L", "edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010", false},
        {"L + 1", "eed3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010", false},
        {"2^252 - 1", "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff0f", true},
        {"top byte above L's, the rest zero",
         "0000000000000000000000000000000000000000000000000000000000000011", false},
        {"all ones", "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HasCanonicalScalar(WithScalar(c.s)), c.canonical);
    }
}

// libgcrypt ends the process on a key whose y-coordinate is below 2^192 (a typed or damaged
// [TRUST] KEY, or the public half of a pasted pair): such a value is no key, and checking a
// signature or a setting with it returns instead of aborting.
TEST(TrustKeys, AValueLibgcryptCannotTakeIsNoKey) {
    // The values are little-endian, so 2^192 is a 01 in byte 24, and 2^192 - 1 is 24 bytes of ff
    // followed by zeros. The top bit of the last byte is the sign of x and no part of y: it has to
    // be masked off first, or the second row would look like a large number although its y is 1.
    const struct {
        const char* name;
        const char* key;
        bool usable;
    } cases[] = {
        {"a small y", "e000000000000000000000000000000000000000000000000000000000000000", false},
        {"y = 1 with the sign bit",
         "0100000000000000000000000000000000000000000000000000000000000080", false},
        {"y = 2^192 - 1", "ffffffffffffffffffffffffffffffffffffffffffffffff0000000000000000",
         false},
        {"y = 2^192", "0000000000000000000000000000000000000000000000000100000000000000", true},
        {"a genuine key", kVectors[0].publicKey, true},
    };
    const Ed25519Signature signature = *ParseSignatureFile(kVectors[0].signature);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = Unhex(std::string_view(c.key).substr(0, 64));
        Ed25519PublicKey key{};
        std::copy(bytes.begin(), bytes.end(), key.begin());
        EXPECT_EQ(IsUsablePublicKey(key), c.usable);
        EXPECT_EQ(ParseEd25519PublicKey(std::string_view(c.key).substr(0, 64)).has_value(),
                  c.usable);
        // These calls must return at all, since an abort would end the whole test run. The value
        // is given twice so that ParseTrustKeys meets it both as two keys and as a possible seed
        // with its public key. Only the presence of a problem is asserted, not which one.
        if (!c.usable) {
            EXPECT_FALSE(VerifyEd25519(key, "", signature));
            EXPECT_NE(ParseTrustKeys(std::string(c.key).substr(0, 64) + " " +
                                     std::string(c.key).substr(0, 64))
                          .problem,
                      TrustKeySetting::Problem::None);
        }
    }
    // The fuzz input that found it: a "seed" and "public key" of this form, tried as a pasted
    // pair.
    const std::string found = " E" + std::string(63, '0') + " E" + std::string(63, '0');
    // Each half is the byte E0 followed by 31 zero bytes, the first row of the table in capital
    // digits.
    EXPECT_NE(ParseTrustKeys(found).problem, TrustKeySetting::Problem::None);
}

TEST(TrustKeys, OneOrTwoKeysAndASecretKeyToldApart) {
    const Ed25519SecretKey first = orvane::test::FixedEd25519Key(0);
    const Ed25519SecretKey second = orvane::test::FixedEd25519Key(1);
    const std::string a = ToHex(first.publicKey.data(), 32);
    const std::string b = ToHex(second.publicKey.data(), 32);
    const std::string seedA = ToHex(first.seed.data(), 32);
    using Problem = TrustKeySetting::Problem;
    // The result is all or nothing: one bad part, or a third key, leaves the key list empty
    // instead of keeping the good ones. A lone comma is Malformed like empty text, so neither can
    // pass for a setting without a problem.
    const struct {
        const char* name;
        std::string text;
        Problem problem;
        std::size_t keys;
    } cases[] = {
        {"one key", a, Problem::None, 1},
        {"two apart by a blank", a + " " + b, Problem::None, 2},
        {"two apart by a comma", a + "," + b, Problem::None, 2},
        {"two apart by a comma and blanks", "  " + a + " , " + b + " ", Problem::None, 2},
        {"the base64 spelling beside hex",
         a + " 11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=", Problem::None, 2},
        {"three", a + " " + b + " " + a, Problem::TooMany, 0},
        {"empty", "", Problem::Malformed, 0},
        {"a comma alone", ",", Problem::Malformed, 0},
        {"one good, one not", a + " not-a-key", Problem::Malformed, 0},
        {"the secret key file", FormatEd25519SecretKey(first), Problem::SecretKey, 0},
        {"its tag in capitals", "ORVANE-ED25519-SECRET junk", Problem::SecretKey, 0},
        {"seed and public key, no tag", seedA + " " + a, Problem::SecretKey, 0},
        {"public key and seed", a + "," + seedA, Problem::SecretKey, 0},
    };
    // In the last two rows both values are 64 hex digits, in form the same as two public keys.
    // What differs is that one is the seed the other is derived from, and that has to be noticed
    // in either order. The row with the tag and "junk" shows that the tag alone is enough,
    // whatever follows it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TrustKeySetting setting = ParseTrustKeys(c.text);
        EXPECT_EQ(setting.problem, c.problem);
        EXPECT_EQ(setting.keys.size(), c.keys);
    }
    // The keys come out in the order they are written. CheckSignedList reports the signing key by
    // its index, so that order carries meaning.
    EXPECT_EQ(ParseTrustKeys(a + " " + b).keys, (TrustKeys{first.publicKey, second.publicKey}));
}

TEST_F(SignedListTest, EitherOfTwoKeysSignsAndTheCheckSaysWhich) {
    const Ed25519SecretKey next = orvane::test::FixedEd25519Key(1);
    Ed25519SecretKey stranger = key;
    stranger.seed[0] ^= 1;  // a third key: its public half is not needed to sign
    const std::string list = List(8, now + 3600, FileLine("a.dat"));
    // Trusting both keys at once is what allows a change of key: lists signed by either are
    // accepted while the publisher moves from one to the other. keyIndex tells which one matched,
    // 0 for the current key and 1 for the next.
    const TrustKeys both{key.publicKey, next.publicKey};
    const ListCheck byCurrent = CheckSignedList(list, Sign(list), both, 7, now);
    EXPECT_EQ(byCurrent.verdict, ListVerdict::Accepted) << byCurrent.reason;
    EXPECT_EQ(byCurrent.keyIndex, 0u);
    const std::string byNextSignature = FormatSignatureFile(SignList(next, list));
    const ListCheck byNext = CheckSignedList(list, byNextSignature, both, 7, now);
    EXPECT_EQ(byNext.verdict, ListVerdict::Accepted) << byNext.reason;
    EXPECT_EQ(byNext.keyIndex, 1u);
    // After the change the old key is dropped: its lists are refused.
    EXPECT_EQ(CheckSignedList(list, Sign(list), TrustKeys{next.publicKey}, 7, now).verdict,
              ListVerdict::BadSignature);
    const ListCheck byStranger = CheckSignedList(
        list, FormatSignatureFile(SignList(stranger, list)), both, std::nullopt, now);
    EXPECT_EQ(byStranger.verdict, ListVerdict::BadSignature);
    // The reason is worded for two keys here, so text shown to a user depends on how many keys are
    // set.
    EXPECT_NE(byStranger.reason.find("either key"), std::string::npos);
}

}  // namespace
}  // namespace orvane::update

namespace orvane::update {
namespace {

std::string DigestLine(char type, const std::string& local, std::string_view served,
                       std::string_view installed) {
    // The type goes through a one-character string because adding a char to a literal would move a
    // pointer instead of joining text. DigestLine('E', "a.dat", "served", "") gives "E r/a.dat
    // a.dat 1 6 sha256=" and the 64 digits, where 6 is the length of "served".
    std::string line = std::string(1, type) + " r/" + local + " " + local + " 1 " +
                       std::to_string(served.size()) + " sha256=" + ToHex(Sha256Of(served));
    // Empty installed bytes mean that field 7 is left out, so this helper cannot describe an
    // installed file of zero length.
    if (!installed.empty())
        line += " installed-sha256=" + ToHex(Sha256Of(installed));
    return line;
}

TEST(EntryDigests, ServedBytesAreCheckedOnlyWhenTheLineNamesThem) {
    const std::string line = DigestLine('E', "a.dat", "served", "");
    EXPECT_TRUE(ServedBytesMatch(line, "served"));
    EXPECT_FALSE(ServedBytesMatch(line, "servee"));  // same size, other bytes
    EXPECT_TRUE(ServedBytesMatch("U 3 " + line, "served"));
    EXPECT_FALSE(ServedBytesMatch("U 3 " + line, "other"));
    // A line without a digest accepts whatever bytes arrive, while a damaged digest accepts none.
    // Without the second rule, spoiling the field would switch the check off.
    EXPECT_TRUE(ServedBytesMatch("E a a 1 6", "anything"));
    EXPECT_FALSE(ServedBytesMatch("E a a 1 6 sha256=00", "anything"));

    test::TempDir dir;
    dir.Write("got.gz", "served");
    EXPECT_TRUE(ServedFileMatches(line, dir.Path() + "got.gz"));
    dir.Write("got.gz", "tampered");
    EXPECT_FALSE(ServedFileMatches(line, dir.Path() + "got.gz"));
    // A file that is not there does not match, although there are no bytes to compare.
    EXPECT_FALSE(ServedFileMatches(line, dir.Path() + "missing.gz"));
}

TEST(EntryDigests, InstalledFilesForRepairAndVerify) {
    test::TempDir dir;
    dir.Write("data/good.dat", "good");
    dir.Write("data/bad.dat", "damaged");
    // Element 0 is the header, so the entries start at index 1. The type letter 'o' is in lower
    // case to show that such a line is still checked.
    const std::vector<std::string> list = {
        "ORVANE-LIST serial=1 expires=2030-01-01T00:00:00Z",
        DigestLine('E', "data\\good.dat", "gz", "good"),
        DigestLine('o', "data\\bad.dat", "x", "bad"),
        DigestLine('E', "data\\gone.dat", "gz", "gone"),
        DigestLine('C', "pack.pak", "gz", "pack"),  // a package: not checkable
        "E r/old.dat old.dat 1 2",                  // no digest: not checkable
    };
    EXPECT_TRUE(InstalledFileMatches(list[1], dir.Path()));
    EXPECT_TRUE(InstalledFileMatches("U 4 " + list[1], dir.Path()));
    EXPECT_FALSE(InstalledFileMatches(list[2], dir.Path()));
    EXPECT_FALSE(InstalledFileMatches(list[3], dir.Path()));
    // For installed files a missing digest means no match, the opposite of the rule for served
    // bytes: true is given only when the file on disk has been compared and found equal.
    EXPECT_FALSE(InstalledFileMatches(list[4], dir.Path()));
    EXPECT_FALSE(InstalledFileMatches(list[5], dir.Path()));

    // Lines that cannot be checked are left out here, although InstalledFileMatches answers false
    // for them. So the package without member fields and old.dat are not reported, and only
    // bad.dat and gone.dat remain, in the order of the list.
    const std::vector<InstallMismatch> mismatches = FindInstallMismatches(list, dir.Path());
    ASSERT_EQ(mismatches.size(), 2u);
    EXPECT_EQ(mismatches[0].localName, "data\\bad.dat");
    EXPECT_EQ(mismatches[0].kind, InstallMismatch::Kind::Differs);
    EXPECT_EQ(mismatches[1].localName, "data\\gone.dat");
    EXPECT_EQ(mismatches[1].kind, InstallMismatch::Kind::Missing);
}

// A package line as the publisher writes it: fields 1 to 7, then one field per member.
std::string PackageLine(const std::vector<std::pair<std::string, std::string>>& members) {
    // Both digests are filled in, so the line has seven fields and the first member is field 8.
    // Without the installed digest the members would move up by one.
    std::string line = DigestLine('C', "maps\\__package1.pak", "gz", "pak");
    for (const auto& [name, bytes] : members) {
        line += " " + FormatMemberDigestField(name, Sha256Of(bytes));
    }
    return line;
}

TEST(EntryDigests, MemberFieldsCarryAnyNameAndRefuseDamage) {
    // Blanks, the escape byte, control bytes and Big5 (whose second byte may be '\' or '~')
    // come back as they went in, in order.
    const std::vector<std::pair<std::string, std::string>> members = {
        {"maps\\a b.dat", "one"},
        {"maps\\~tilde\t\x7F.dat", "two"},
        {"maps\\\xA5\x5C\xA6\x7E.dat", "three"},
    };
    const std::string line = PackageLine(members);
    // Three members occupy fields 8, 9 and 10. A blank left unescaped in "maps\a b.dat" would
    // split its field and push the last one to 11, which has to be empty.
    EXPECT_EQ(FieldView(9, line).empty(), false);
    EXPECT_TRUE(FieldView(11, line).empty());  // three member fields, no blank inside one
    const auto read = PackageMemberDigests(line);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 3u);
    for (std::size_t i = 0; i < members.size(); ++i) {
        EXPECT_EQ((*read)[i].localName, members[i].first);
        EXPECT_EQ((*read)[i].digest, Sha256Of(members[i].second));
    }
    EXPECT_EQ(PackageMemberDigests("U 7 " + line)->size(), 3u);
    // A package that lists no members gives an empty vector inside the optional, whereas damage
    // gives no vector at all. Code that uses the result has to tell these two apart.
    EXPECT_TRUE(PackageMemberDigests(DigestLine('C', "p.pak", "gz", "pak"))->empty());
    // A name or version that merely looks like a member field is never read as one.
    EXPECT_TRUE(PackageMemberDigests("C member-sha256=x member-sha256=y 1 2")->empty());

    const std::string hex = ToHex(Sha256Of("x"));
    // Ends right after the 64 digits, so the cases below can add the ':' and the name in whole or
    // in part.
    const std::string good = DigestLine('C', "p.pak", "gz", "pak") + " member-sha256=" + hex;
    for (const std::string& damaged : std::vector<std::string>{
             good,                                        // no name
             good + ":",                                  // an empty name
             good + "a.dat",                              // no ':' after the digest
             good.substr(0, good.size() - 1) + ":a.dat",  // 63 digits
             good + ":a~2.dat",                           // an escape without two hex digits
             good + ":a~G0.dat",
             good + ":a~2",
         }) {
        SCOPED_TRACE(damaged);
        // A sound member follows the damaged one, and still the whole line is refused. Skipping
        // the bad field would make the package look complete with one member fewer.
        EXPECT_FALSE(PackageMemberDigests(damaged + " " + FormatMemberDigestField("b", {})));
    }
    EXPECT_TRUE(PackageMemberDigests(good + ":a~7E.dat"));
    // The two digits after '~' may be in either case: ~7e is byte 0x7E, the '~' itself.
    EXPECT_EQ(PackageMemberDigests(good + ":a~7e.dat")->front().localName, "a~.dat");
}

// The repair and the check of an installation see a package's members as files of their
// own; a package the forced run may keep is one whose every member is in place.
TEST(EntryDigests, PackageMembersForRepairAndVerify) {
    test::TempDir dir;
    dir.Write("maps/a.dat", "alpha");
    dir.Write("maps/b.dat", "damaged");
    dir.Write("maps/c.dat", "gamma");
    const std::string whole = PackageLine({{"maps\\a.dat", "alpha"}, {"maps\\c.dat", "gamma"}});
    // One member in place, one with other bytes and one missing, so a single line shows three
    // outcomes.
    const std::string broken = PackageLine(
        {{"maps\\a.dat", "alpha"}, {"maps\\b.dat", "beta"}, {"maps\\gone.dat", "gone"}});
    // Its second member is in place and matches, so the refusal comes from the first name alone,
    // which leads out of the installation folder.
    const std::string climbing = PackageLine({{"..\\outside.dat", "x"}, {"maps\\a.dat", "alpha"}});
    const std::string damaged = DigestLine('C', "p.pak", "gz", "pak") + " member-sha256=00";
    const std::vector<std::string> list = {"header", whole, broken, climbing, damaged};

    EXPECT_TRUE(InstalledFileMatches(whole, dir.Path()));
    EXPECT_TRUE(InstalledFileMatches("U 2 " + whole, dir.Path()));
    EXPECT_FALSE(InstalledFileMatches(broken, dir.Path()));
    EXPECT_FALSE(InstalledFileMatches(climbing, dir.Path()));
    EXPECT_FALSE(InstalledFileMatches(damaged, dir.Path()));
    // A package without member fields gives nothing to compare, and that must not count as "every
    // member matches".
    EXPECT_FALSE(InstalledFileMatches(DigestLine('C', "p.pak", "gz", "pak"), dir.Path()));

    // The whole package adds nothing and the broken one adds two. The climbing one adds its
    // outside name as Refused, without a verdict on any bytes there. The damaged line adds
    // nothing, since no member can be read from it, although InstalledFileMatches answers false
    // for it.
    const std::vector<InstallMismatch> found = FindInstallMismatches(list, dir.Path());
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].localName, "maps\\b.dat");
    EXPECT_EQ(found[0].kind, InstallMismatch::Kind::Differs);
    EXPECT_EQ(found[0].package, "maps\\__package1.pak");
    EXPECT_EQ(found[1].localName, "maps\\gone.dat");
    EXPECT_EQ(found[1].kind, InstallMismatch::Kind::Missing);
    EXPECT_EQ(found[2].localName, "..\\outside.dat");
    EXPECT_EQ(found[2].kind, InstallMismatch::Kind::Refused);
}

TEST(EntryDigests, TheDigestTheListGivesALocalName) {
    LineList list;
    list.push_back("header");
    list.push_back(DigestLine('E', "PlayGate.exe.tmp", "gz", "launcher"));
    list.push_back(PackageLine({{"maps\\a.dat", "alpha"}}));
    list.push_back("E r/old.dat old.dat 1 2");
    list.push_back("O r/bad.dat bad.dat 1 2 sha256=" + ToHex(Sha256Of("x")) +
                   " installed-sha256=zz");
    const auto is = [](const DigestField& field, DigestField::State state) {
        return field.state == state;
    };
    // Names are compared without regard to case, as Windows treats file names. The second lookup
    // finds its digest in a member field of the package line, not in a line of its own.
    EXPECT_EQ(InstalledDigestFor(list, "playgate.EXE.tmp").digest, Sha256Of("launcher"));
    EXPECT_EQ(InstalledDigestFor(list, "MAPS\\A.DAT").digest, Sha256Of("alpha"));
    EXPECT_TRUE(is(InstalledDigestFor(list, "old.dat"), DigestField::State::Absent));
    EXPECT_TRUE(is(InstalledDigestFor(list, "nowhere.dat"), DigestField::State::Absent));
    // The damaged field is reported as Malformed and not as Absent, so a caller can refuse the
    // file instead of treating it as one the list has no digest for.
    EXPECT_TRUE(is(InstalledDigestFor(list, "bad.dat"), DigestField::State::Malformed));
    // The package line itself names no installed file.
    EXPECT_TRUE(is(InstalledDigestFor(list, "maps\\__package1.pak"), DigestField::State::Absent));
}

TEST(EntryDigests, TheNewsPageAgainstTheListHeader) {
    test::TempDir dir;
    dir.Write("bulletin.htm", "<p>news</p>");
    const std::string page = dir.Path() + "bulletin.htm";
    const std::string digest = "bulletin-sha256=" + ToHex(Sha256Of("<p>news</p>"));
    const std::string other = "bulletin-sha256=" + ToHex(Sha256Of("<p>other</p>"));
    struct Case {
        std::string header;
        bool keyed;
        std::string path;
        NewsPageVerdict verdict;
    };
    // Where the header has a digest, the verdict is the same with and without a key, and a
    // malformed digest or a missing page counts as Differs. The keyed flag matters only when the
    // header has no digest: then the page is Unchecked without a key and NotVouched with one.
    const Case cases[] = {
        {"ORVANE-LIST serial=1 expires=2030-01-01T00:00:00Z orvane-publish " + digest, true, page,
         NewsPageVerdict::Matches},
        {"orvane-publish highest=2 " + digest, false, page, NewsPageVerdict::Matches},
        {"orvane-publish " + other, false, page, NewsPageVerdict::Differs},
        {"orvane-publish " + other, true, page, NewsPageVerdict::Differs},
        {"orvane-publish bulletin-sha256=12", true, page, NewsPageVerdict::Differs},
        {"orvane-publish " + digest, true, dir.Path() + "missing.htm", NewsPageVerdict::Differs},
        {"orvane-publish highest=2", false, page, NewsPageVerdict::Unchecked},
        {"ORVANE-LIST serial=1 expires=2030-01-01T00:00:00Z", true, page,
         NewsPageVerdict::NotVouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        EXPECT_EQ(CheckNewsPage(c.header, c.path, c.keyed), c.verdict);
    }
}

}  // namespace
}  // namespace orvane::update
