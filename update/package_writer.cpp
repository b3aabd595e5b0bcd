/*
 * Builds packages in memory in the layout that the package readers expect. BuildPackage checks the
 * names and the total size first, then appends the members' bytes while recording their offsets,
 * and ends with the directory made by EncodePackageDirectory. The directory encoder checks only
 * the number of entries, so callers are responsible for names and offsets.
 */
#include "update/package_writer.h"

#include <algorithm>
#include <string>

#include "platform/codepage.h"
#include "platform/error.h"

namespace orvane::update {
namespace {

// Writes the lowest byte first, the reverse of the package reader's ReadInt32: 300 is stored as 2C
// 01 00 00. The four bytes must already exist in the string.
void PutInt32(std::string& bytes, std::size_t offset, std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        bytes[offset + static_cast<std::size_t>(i)] = static_cast<char>((u >> (8 * i)) & 0xFF);
    }
}

}  // namespace

std::string EncodePackageDirectory(std::int32_t count, const std::vector<PackageEntry>& entries) {
    if (entries.size() > static_cast<std::size_t>(kMaxPackageMembers)) {
        throw Error("a package directory holds at most " + std::to_string(kMaxPackageMembers) +
                    " members");
    }
    std::string directory(kPackageDirectorySize, '\0');
    PutInt32(directory, kCountOffset, count);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const PackageEntry& entry = entries[i];
        // Record 0 belongs to the count, so entries[0] goes to byte 89.
        const std::size_t record = kPackageRecordSize * (i + 1);
        PutInt32(directory, record + kEntryStartOffset, entry.startOffset);
        PutInt32(directory, record + kEntryEndOffset, entry.endOffset);
        directory[record + kEntryNameLengthOffset] = static_cast<char>(entry.nameLength);
        // As many bytes are replaced as are inserted, so the directory keeps its size and later
        // records do not shift. A name of 5 bytes overwrites 5 zeros and leaves 75; a name of 100
        // bytes contributes its first 80.
        directory.replace(record + kEntryNameOffset,
                          std::min(entry.nameField.size(), kMemberNameSize), entry.nameField, 0,
                          kMemberNameSize);
    }
    return directory;
}

void CheckMemberName(std::string_view name) {
    const std::string quoted = "member name '" + std::string(name) + "'";
    if (name.empty()) {
        throw Error("empty member name");
    }
    // Besides fitting the field, this limit lets callers narrow the length to the record's single
    // byte without loss.
    if (name.size() > kMemberNameSize) {
        throw Error(quoted + " is longer than " + std::to_string(kMemberNameSize) + " bytes");
    }
    if (!IsSafeMemberName(name)) {
        throw Error(quoted + " is not a safe name below the game directory");
    }
    // The last character, not the last byte: 功 (A5 5C in Big5) is no separator.
    const std::size_t separator = platform::FindLastOf(name, "\\/");
    if (separator != std::string_view::npos && separator + 1 == name.size()) {
        throw Error(quoted + " names a directory");
    }
}

std::string BuildPackage(const std::vector<PackageMember>& members) {
    if (members.size() > static_cast<std::size_t>(kMaxPackageMembers)) {
        throw Error("a package holds at most " + std::to_string(kMaxPackageMembers) + " members");
    }
    // The total includes the directory and is checked before any member is appended, so the
    // offsets below fit their signed 32-bit fields.
    std::int64_t total = static_cast<std::int64_t>(kPackageDirectorySize);
    for (const PackageMember& member : members) {
        CheckMemberName(member.name);
        total += static_cast<std::int64_t>(member.bytes.size());
    }
    if (total > kMaxPackageSize) {
        throw Error("package would be larger than " + std::to_string(kMaxPackageSize) + " bytes");
    }
    std::string package;
    package.reserve(static_cast<std::size_t>(total));
    std::vector<PackageEntry> entries;
    for (const PackageMember& member : members) {
        PackageEntry entry;
        // Members lie back to back: sizes 10 and 5 give the ranges 0 to 10 and 10 to 15. An empty
        // member has equal offsets.
        entry.startOffset = static_cast<std::int32_t>(package.size());
        package += member.bytes;
        entry.endOffset = static_cast<std::int32_t>(package.size());
        entry.nameLength = static_cast<std::uint8_t>(member.name.size());
        entry.nameField = member.name;
        entries.push_back(std::move(entry));
    }
    package += EncodePackageDirectory(static_cast<std::int32_t>(members.size()), entries);
    return package;
}

}  // namespace orvane::update
