#pragma once

// Trust in update3.dat: per-file SHA-256 fields on its lines, and an Ed25519 signature over
// the whole list in update3.sig whose header line carries a serial number and an expiry.
//
// Both are extensions a list may carry without changing anything for a patcher that does
// not look: the digests stand after the five fields that lines have always had, and the
// header line has never been read.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "update/digest.h"
#include "update/signature.h"

namespace orvane::update {

// Beside update3.dat on the server.
inline constexpr std::string_view kSignatureFileName = "update3.sig";
// In the game directory: the serial of the last list accepted under a key, so an older list
// (a rollback) is refused.
inline constexpr std::string_view kAcceptedSerialFileName = "update3.serial";

// Field 6 of a server line: the SHA-256 of the file as served; field 7 (for "E" and "O"
// lines): the SHA-256 of the file as installed.
inline constexpr std::string_view kServedDigestPrefix = "sha256=";
inline constexpr std::string_view kInstalledDigestPrefix = "installed-sha256=";

// A signed list's header line: "ORVANE-LIST serial=<decimal> expires=<YYYY-MM-DDTHH:MM:SSZ>",
// then any further fields of the publisher's own (covered by the signature like every byte).
inline constexpr std::string_view kSignedHeaderTag = "ORVANE-LIST";
// The highest serial a header may carry.
inline constexpr std::uint64_t kMaxSerial = (std::uint64_t{1} << 63) - 1;
struct SignedListHeader {
    std::uint64_t serial = 0;
    std::int64_t expires = 0;  // seconds since 1970-01-01 00:00 UTC
};
std::string FormatSignedListHeader(const SignedListHeader& header);
// Nothing unless the line opens in exactly that form (a valid date and time, serial < 2^63).
std::optional<SignedListHeader> ParseSignedListHeader(std::string_view line);

// The UTC time written as YYYY-MM-DDTHH:MM:SSZ, and back.
std::string FormatUtcTime(std::int64_t secondsSinceEpoch);
std::optional<std::int64_t> ParseUtcTime(std::string_view text);

// A digest field of a line: absent, or present and well formed, or present and malformed
// (its prefix, but not 64 hex digits after it).
struct DigestField {
    enum class State { Absent, Valid, Malformed };
    State state = State::Absent;
    Sha256Digest digest{};
};

struct LineDigests {
    DigestField served;     // field 6
    DigestField installed;  // field 7
};

// The digests of a server line (fields 6 and 7).
LineDigests ServerLineDigests(std::string_view serverLine);
// The digests of a to-do entry: those of its server line, whichever form the entry has.
LineDigests TodoEntryDigests(std::string_view entry);

// Why a signed list was refused; Accepted when it was not.
enum class ListVerdict {
    Accepted,
    NoSignature,       // update3.sig could not be fetched
    BadSignatureFile,  // update3.sig is not a signature
    BadSignature,      // the signature does not verify over the list's bytes with any key
    BadHeader,         // the header line does not carry a serial and an expiry
    MissingDigest,     // a file line without a valid field 6
    Rollback,          // the serial is below the last one accepted here
    Expired,           // the expiry has passed
};

struct ListCheck {
    ListVerdict verdict = ListVerdict::Accepted;
    SignedListHeader header;   // valid when accepted, refused as a rollback or as expired
    std::size_t line = 0;      // the line without a valid field 6 (MissingDigest), from 1
    std::size_t keyIndex = 0;  // which of the keys verified the signature, from 0
    std::string reason;        // for a person: what is wrong (the caller adds the server)
};

// Checks a list fetched under trust keys: the signature over the list's exact bytes first
// (any length; by the first key, else the second), then the header, every file line's field
// 6, the serial against `lastAccepted` (an equal serial is the same list fetched again), and
// the expiry against `now`. `signatureFile` is nothing when update3.sig could not be fetched.
ListCheck CheckSignedList(std::string_view listBytes, std::optional<std::string_view> signatureFile,
                          const TrustKeys& keys, std::optional<std::uint64_t> lastAccepted,
                          std::int64_t now);
ListCheck CheckSignedList(std::string_view listBytes, std::optional<std::string_view> signatureFile,
                          const Ed25519PublicKey& key, std::optional<std::uint64_t> lastAccepted,
                          std::int64_t now);

// What AppDir + update3.serial holds. A file that is there but cannot be read, or holds
// anything but one serial, is no record: read as "none", it would let a rollback through.
struct AcceptedSerial {
    enum class State { None, Recorded, Unreadable, Damaged };
    State state = State::None;
    std::uint64_t serial = 0;  // when recorded
    std::string cause;         // when unreadable or damaged: what is wrong, for a person
    bool Usable() const { return state == State::None || state == State::Recorded; }
    // The serial to check against: nothing when none is recorded.
    std::optional<std::uint64_t> Last() const {
        return state == State::Recorded ? std::optional<std::uint64_t>(serial) : std::nullopt;
    }
};
AcceptedSerial ReadAcceptedSerial(const std::string& appDir);
// Records an accepted serial (written whole through a temporary file). False on failure.
bool WriteAcceptedSerial(const std::string& appDir, std::uint64_t serial);

}  // namespace orvane::update
