#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::update {

// A package bundles member files: their bytes, then a directory of exactly 8989 bytes that
// fills the end of the package. The directory is 101 records of 89 bytes: record 0 holds the
// member count (its other 85 bytes are reserved), records 1 to 100 describe the members.
// Integers are 32-bit signed little-endian.
inline constexpr std::size_t kPackageRecordSize = 89;
inline constexpr int kPackageRecordCount = 101;
inline constexpr std::size_t kPackageDirectorySize = kPackageRecordSize * kPackageRecordCount;
inline constexpr int kMaxPackageMembers = kPackageRecordCount - 1;
inline constexpr std::size_t kMemberNameSize = 80;

// Field offsets: the count in record 0, the fields of a member record.
inline constexpr std::size_t kCountOffset = 0;
inline constexpr std::size_t kEntryStartOffset = 0;
inline constexpr std::size_t kEntryEndOffset = 4;
inline constexpr std::size_t kEntryNameLengthOffset = 8;
inline constexpr std::size_t kEntryNameOffset = 9;

static_assert(kPackageDirectorySize == 8989);
static_assert(kEntryNameOffset + kMemberNameSize == kPackageRecordSize);

// One member record as stored. Offsets count from the start of the package; the member is
// the bytes from startOffset up to (not including) endOffset.
struct PackageEntry {
    std::int32_t startOffset = 0;
    std::int32_t endOffset = 0;
    std::uint8_t nameLength = 0;  // as stored; above 80 the record is unusable
    std::string nameField;        // all 80 stored name bytes
};

// The directory of a package and the size of the package it ends.
struct PackageDirectory {
    std::string bytes;  // exactly kPackageDirectorySize bytes
    std::int64_t packageSize = 0;

    // The member count of record 0 (may be negative or above 100 in a damaged package).
    std::int32_t Count() const;
    // Record `index`, 1 to 100.
    PackageEntry Entry(int index) const;
};

// Reads the directory of a package file (a program path). Raises orvane::Error when the file
// cannot be opened or read, or is shorter than a directory.
PackageDirectory ReadPackageDirectory(const std::string& path);

// The directory at the end of a package held in memory; raises orvane::Error when the
// buffer is shorter than a directory.
PackageDirectory PackageDirectoryOf(std::string_view package);

// Whether a stored name may be written below AppDir: no ".." component, nor any other
// component ending in a dot or blank (Windows drops those, so ".. " and "..." would climb
// out and "data." would be "data" there only), no leading separator, no drive letter or
// stream name (no ':'), no NUL byte. Both separators count.
bool IsSafeMemberName(std::string_view name);

// The name under which the readers extract a record, or nothing when they skip it: a name
// length above 80, or a name that is not safe.
std::optional<std::string> ExtractableName(const PackageEntry& entry);

// The part of [startOffset, endOffset) that lies inside a package of `packageSize` bytes, as
// offset and length; empty when endOffset is not above startOffset.
struct ByteRange {
    std::int64_t offset = 0;
    std::int64_t length = 0;
};
ByteRange MemberRange(const PackageEntry& entry, std::int64_t packageSize);

// The text of the error raised for a count above 100.
std::string TooManyMembersText(std::int32_t count);

// Extracts the package file `path` (a program path) below `appDir` (which ends with its
// separator). Every member is written to a temporary file beside its target, which replaces
// the target only when complete (ReplaceFileWith); a member that cannot be written leaves its
// target as it was, does not stop the others, and makes the result false. Skipped records
// (see ExtractableName) do not count as failures. Raises orvane::Error when the package
// cannot be opened or read, is shorter than a directory, and after extracting members 1 to
// 100 when the count is above 100.
// `membersLimit` bounds the members' bytes together (a damaged or hostile directory can name
// the same bytes a hundred times): a package whose members add up to more raises
// orvane::Error with `overLimitText` before anything is written.
bool UnpackFile(const std::string& appDir, const std::string& path,
                std::uint64_t membersLimit = ~std::uint64_t{0},
                const std::string& overLimitText = {});

// Extracts a package held in memory below `appDir`, each member as UnpackFile writes it;
// false when some member could not be written. Raises orvane::Error like UnpackFile for a
// buffer shorter than a directory and for a count above 100. Never reads outside the buffer.
bool UnpackStream(const std::string& appDir, std::string_view buffer,
                  std::uint64_t membersLimit = ~std::uint64_t{0},
                  const std::string& overLimitText = {});

}  // namespace orvane::update
