/*
 * Reads the directory at the end of a package and extracts the members it names below an
 * application folder, from a file or from a buffer in memory. Both routes first obtain a
 * PackageDirectory, then bound the members' total size, then walk the records from 1, turning each
 * into a target name and a byte range and leaving the replacement of the target to
 * ReplaceFileWith. Stored values are not relied on: a record with an unusable name is skipped and
 * offsets are cut to the package's real size. A damaged directory raises an error, while a member
 * that cannot be written turns the result false.
 */
#include "update/package.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "update/entry_reason.h"
#include "update/file_routines.h"

namespace orvane::update {
namespace {

// The file form copies a member through a buffer of this size, never holding it whole.
constexpr std::size_t kCopyChunk = 1 << 20;

// Builds the value from four bytes, lowest first, whatever the machine's own byte order. The step
// through unsigned char matters: a signed char of FF would widen to FFFFFFFF and set the higher
// bytes too. 2C 01 00 00 gives 300, FF FF FF FF gives -1. The offset is not checked here, so the
// caller must hold four bytes from it.
std::int32_t ReadInt32(std::string_view bytes, std::size_t offset) {
    const auto byte = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + i]));
    };
    return static_cast<std::int32_t>(byte(0) | (byte(1) << 8) | (byte(2) << 16) | (byte(3) << 24));
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// A component that Windows does not take as it stands: it drops trailing dots and blanks,
// so ".. " and "..." mean the parent directory and "data." means "data". Such names are
// refused everywhere, so that a member lands on the same file on every system. A lone "."
// (this directory) is harmless.
bool IsRewrittenComponent(std::string_view component) {
    // Doubled and trailing separators give empty components, which pass; back() below needs at
    // least one character.
    if (component.empty() || component == ".") {
        return false;
    }
    const char last = component.back();
    return last == '.' || last == ' ';
}

// Checks the count and stops with the range error once index passes the last record.
void CheckIndex(int index, std::int32_t count) {
    // The extraction loops call this before they fetch a record, so with a count of 130 the
    // members 1 to 100 have been handled when index 101 raises.
    if (index > kMaxPackageMembers) {
        throw ReasonError({Reason::PackageTooManyMembers,
                           {std::to_string(count), std::to_string(kMaxPackageMembers)}});
    }
}

// Raises `overLimitText` when the extractable members of `directory` come to more than
// `limit` bytes together.
void CheckMembersTotal(const PackageDirectory& directory, std::uint64_t limit,
                       const std::string& overLimitText) {
    // A higher count is cut to 100 here, because Entry would raise a different error for record
    // 101; CheckIndex reports the count later. With a negative count the loop makes no pass.
    const int last = std::min<std::int32_t>(directory.Count(), kMaxPackageMembers);
    std::uint64_t total = 0;
    for (int i = 1; i <= last; ++i) {
        const PackageEntry entry = directory.Entry(i);
        if (!ExtractableName(entry)) {
            continue;
        }
        // Bytes named by two records count twice, as they would be written twice. With a limit of
        // 1000, members of 600 and 400 pass and one byte more raises. A hundred lengths below 2^31
        // cannot overflow the 64-bit sum.
        total += static_cast<std::uint64_t>(MemberRange(entry, directory.packageSize).length);
        if (total > limit) {
            if (overLimitText.empty()) {
                throw ReasonError({Reason::PackageMembersPastLimit, {std::to_string(limit)}});
            }
            throw Error(overLimitText);
        }
    }
}

// The result speaks of writing alone: false means the member could not be written, while trouble
// in reading the package still gives true.
bool CopyMember(platform::File& package, const ByteRange& range, platform::File& member) {
    if (range.length == 0) {
        return true;
    }
    if (!package.Seek(range.offset)) {
        return true;  // nothing could be read: the member stays empty
    }
    // The buffer is no larger than the member needs. With full reads, 2,500,000 bytes are copied
    // as 1,048,576, 1,048,576 and 402,848; a shorter read is made up for by further passes, since
    // only what Read returned is taken off the remainder.
    std::vector<char> buffer(static_cast<std::size_t>(
        std::min<std::int64_t>(range.length, static_cast<std::int64_t>(kCopyChunk))));
    std::int64_t left = range.length;
    while (left > 0) {
        const std::size_t want = static_cast<std::size_t>(
            std::min<std::int64_t>(left, static_cast<std::int64_t>(buffer.size())));
        const std::int64_t got = package.Read(buffer.data(), want);
        if (got <= 0) {
            return true;  // the package ends early: the member keeps the bytes that were there
        }
        if (!member.Write(buffer.data(), static_cast<std::size_t>(got))) {
            return false;
        }
        left -= got;
    }
    return true;
}

platform::File OpenPackage(const std::string& path) {
    platform::File file;
    if (!file.Open(platform::NativePath(path), platform::OpenMode::Read,
                   platform::ShareMode::Read)) {
        throw ReasonError({Reason::PackageCantOpen, {path}});
    }
    return file;
}

PackageDirectory ReadDirectoryOf(platform::File& file, const std::string& path) {
    PackageDirectory directory;
    directory.packageSize = file.Size();
    // Tested before the length, as a negative size would otherwise be reported as a file that is
    // too short.
    if (directory.packageSize < 0) {
        throw ReasonError({Reason::PackageCantRead, {path}});
    }
    if (directory.packageSize < static_cast<std::int64_t>(kPackageDirectorySize)) {
        throw ReasonError(
            {Reason::PackageShortFile, {std::to_string(kPackageDirectorySize), path}});
    }
    directory.bytes.resize(kPackageDirectorySize);
    if (!file.Seek(directory.packageSize - static_cast<std::int64_t>(kPackageDirectorySize))) {
        throw ReasonError({Reason::PackageDirectoryUnread, {path}});
    }
    // Read may return fewer bytes than asked, so it is repeated until the directory is whole; an
    // end or an error before that raises.
    std::size_t done = 0;
    while (done < kPackageDirectorySize) {
        const std::int64_t n =
            file.Read(directory.bytes.data() + done, kPackageDirectorySize - done);
        if (n <= 0) {
            throw ReasonError({Reason::PackageDirectoryUnread, {path}});
        }
        done += static_cast<std::size_t>(n);
    }
    return directory;
}

}  // namespace

std::int32_t PackageDirectory::Count() const {
    return ReadInt32(bytes, kCountOffset);
}

PackageEntry PackageDirectory::Entry(int index) const {
    // Index 0 is refused because that record holds the count. The size test keeps the reads below
    // in bounds for a PackageDirectory filled by hand: record 100 starts at byte 8900 and ends at
    // 8989, where the directory ends.
    if (index < 1 || index > kMaxPackageMembers || bytes.size() != kPackageDirectorySize) {
        throw Error("package record " + std::to_string(index) + " does not exist");
    }
    const std::size_t record = kPackageRecordSize * static_cast<std::size_t>(index);
    PackageEntry entry;
    entry.startOffset = ReadInt32(bytes, record + kEntryStartOffset);
    entry.endOffset = ReadInt32(bytes, record + kEntryEndOffset);
    entry.nameLength = static_cast<std::uint8_t>(bytes[record + kEntryNameLengthOffset]);
    entry.nameField = bytes.substr(record + kEntryNameOffset, kMemberNameSize);
    return entry;
}

PackageDirectory ReadPackageDirectory(const std::string& path) {
    platform::File file = OpenPackage(path);
    return ReadDirectoryOf(file, path);
}

PackageDirectory PackageDirectoryOf(std::string_view package) {
    // This has to come first, as the unsigned subtraction below would wrap for a shorter buffer.
    if (package.size() < kPackageDirectorySize) {
        throw ReasonError({Reason::PackageShort, {std::to_string(kPackageDirectorySize)}});
    }
    PackageDirectory directory;
    directory.bytes = std::string(package.substr(package.size() - kPackageDirectorySize));
    directory.packageSize = static_cast<std::int64_t>(package.size());
    return directory;
}

bool IsSafeMemberName(std::string_view name) {
    if (!name.empty() && IsSeparator(name.front())) {
        return false;  // root of the current drive
    }
    if (name.find(':') != std::string_view::npos || name.find('\0') != std::string_view::npos) {
        return false;  // drive letter or stream name; a NUL would cut the path short
    }
    // Components end at separators that are characters of their own: 許 (B3 5C in Big5)
    // does not end one.
    std::size_t start = 0;
    // The bound is inclusive so that an empty last component is looked at too: for a two-byte name
    // ending in a separator, start becomes 2 and substr gives an empty view. Without a further
    // separator, end is the size and start passes it, which ends the loop.
    while (start <= name.size()) {
        const std::size_t end = std::min(platform::FindFirstOf(name, "\\/", start), name.size());
        if (IsRewrittenComponent(name.substr(start, end - start))) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

std::optional<std::string> ExtractableName(const PackageEntry& entry) {
    // The stored length byte can be up to 255 although the field has 80 bytes. The second test
    // covers an entry made elsewhere with a shorter nameField.
    if (entry.nameLength > kMemberNameSize || entry.nameField.size() < entry.nameLength) {
        return std::nullopt;
    }
    std::string name = entry.nameField.substr(0, entry.nameLength);
    if (!IsSafeMemberName(name)) {
        return std::nullopt;
    }
    return name;
}

ByteRange MemberRange(const PackageEntry& entry, std::int64_t packageSize) {
    // Clamping end from begin upwards keeps the length from being negative. In a package of 10,000
    // bytes, offsets -5 and 12,000 give offset 0 and length 10,000; offsets 500 and 300 give
    // offset 500 and length 0.
    const std::int64_t begin = std::clamp<std::int64_t>(entry.startOffset, 0, packageSize);
    const std::int64_t end = std::clamp<std::int64_t>(entry.endOffset, begin, packageSize);
    return ByteRange{begin, end - begin};
}

std::string TooManyMembersText(std::int32_t count) {
    return EnglishReason({Reason::PackageTooManyMembers,
                          {std::to_string(count), std::to_string(kMaxPackageMembers)}});
}

bool UnpackFile(const std::string& appDir, const std::string& path, std::uint64_t membersLimit,
                const std::string& overLimitText) {
    platform::File package = OpenPackage(path);
    const PackageDirectory directory = ReadDirectoryOf(package, path);
    const std::int32_t count = directory.Count();
    if (count <= 0) {
        return true;
    }
    CheckMembersTotal(directory, membersLimit, overLimitText);
    bool allWritten = true;
    for (int i = 1; i <= count; ++i) {
        CheckIndex(i, count);
        const PackageEntry entry = directory.Entry(i);
        const std::optional<std::string> name = ExtractableName(entry);
        if (!name) {
            continue;
        }
        // Plain joining is enough: appDir brings its separator, and ExtractableName refuses a name
        // that starts with one.
        const std::string target = appDir + *name;
        const ByteRange range = MemberRange(entry, directory.packageSize);
        MakeDirs(target);
        if (!ReplaceFileWith(target, [&](platform::File& member) {
                return CopyMember(package, range, member);
            })) {
            allWritten = false;
        }
    }
    return allWritten;
}

bool UnpackStream(const std::string& appDir, std::string_view buffer, std::uint64_t membersLimit,
                  const std::string& overLimitText) {
    const PackageDirectory directory = PackageDirectoryOf(buffer);
    const std::int32_t count = directory.Count();
    CheckMembersTotal(directory, membersLimit, overLimitText);
    bool allWritten = true;
    for (int i = 1; i <= count; ++i) {
        CheckIndex(i, count);
        const PackageEntry entry = directory.Entry(i);
        const std::optional<std::string> name = ExtractableName(entry);
        if (!name) {
            continue;
        }
        const std::string target = appDir + *name;
        const ByteRange range = MemberRange(entry, directory.packageSize);
        // MemberRange was given the buffer's own size, so the offset is never past the end and
        // substr cannot throw. The view borrows from the buffer and copies nothing.
        const std::string_view bytes = buffer.substr(static_cast<std::size_t>(range.offset),
                                                     static_cast<std::size_t>(range.length));
        MakeDirs(target);
        if (!ReplaceFileWith(target, [bytes](platform::File& member) {
                return member.Write(bytes.data(), bytes.size());
            })) {
            allWritten = false;
        }
    }
    return allWritten;
}

}  // namespace orvane::update
