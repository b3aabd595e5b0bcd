// The package directory on arbitrary bytes: every record either is skipped or names a file
// below the game directory, and its byte range lies inside the package.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/error.h"
#include "update/package.h"

namespace {

// The lexically normal form of AppDir + name stays below AppDir.
bool StaysBelow(const std::string& name) {
    std::string relative = name;
    for (char& c : relative) {
        if (c == '\\') {
            c = '/';
        }
    }
    const std::filesystem::path base("/game");
    const std::filesystem::path joined = (base / ("./" + relative)).lexically_normal();
    const std::string text = joined.generic_string();
    return text == "/game" || text.rfind("/game/", 0) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvane::update;
    const std::string_view package(reinterpret_cast<const char*>(data), size);
    PackageDirectory directory;
    try {
        directory = PackageDirectoryOf(package);
    } catch (const orvane::Error&) {
        if (size >= kPackageDirectorySize) {
            std::abort();
        }
        return 0;
    }
    const std::int32_t count = directory.Count();
    for (int i = 1; i <= count && i <= kMaxPackageMembers; ++i) {
        const PackageEntry entry = directory.Entry(i);
        const ByteRange range = MemberRange(entry, directory.packageSize);
        if (range.offset < 0 || range.length < 0 ||
            range.offset + range.length > directory.packageSize) {
            std::abort();
        }
        if (const auto name = ExtractableName(entry); name && !StaysBelow(*name)) {
            std::abort();
        }
    }
    return 0;
}
