#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "update/package.h"

namespace orvane::update {

// One member to store: its name as the readers take it (relative to AppDir, backslashes
// between directories) and its bytes.
struct PackageMember {
    std::string name;
    std::string bytes;
};

// Encodes a directory: `count` in record 0, then `entries` as records 1, 2, ... (at most
// 100; each name field padded with zero bytes, cut at 80). The length byte is written as
// given, so damaged directories can be made too. Unused bytes are zero.
std::string EncodePackageDirectory(std::int32_t count, const std::vector<PackageEntry>& entries);

// Raises orvane::Error unless `name` is one the readers extract: 1 to 80 bytes and safe
// (IsSafeMemberName), and not ending in a separator.
void CheckMemberName(std::string_view name);

// The largest package whose offsets still fit the directory's signed 32-bit fields.
inline constexpr std::int64_t kMaxPackageSize = INT32_MAX;

// Builds a whole package in memory: the members' bytes in the given order, then the
// directory. Raises orvane::Error for more than 100 members, a name CheckMemberName refuses
// or a package above kMaxPackageSize.
std::string BuildPackage(const std::vector<PackageMember>& members);

}  // namespace orvane::update
