// orvane-tool unpack PACKAGE DIR: extracts a package as an FTP update does, below DIR.

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/file.h"
#include "platform/paths.h"
#include "tools/command.h"
#include "tools/tool_io.h"
#include "update/list_line.h"
#include "update/package.h"

namespace orvane::tools {
namespace {

int RunUnpack(const std::vector<std::string>& args);

const Command kUnpack = {
    "unpack",
    "PACKAGE DIR",
    "extract PACKAGE below the directory DIR as the patcher does below the game directory",
    RunUnpack,
    "DIR is created when missing. Members the patcher skips (unsafe names, names longer\n"
    "than 80 bytes) are named in a warning each and are no failure; members that could\n"
    "not be written are named each, and the exit status is then 1.\n",
};

// The size a member's file has once written: the part of its range inside the package.
std::int64_t MemberSize(const update::PackageEntry& entry, std::int64_t packageSize) {
    return update::MemberRange(entry, packageSize).length;
}

// Whether the file below `appDir` holds `size` bytes now.
bool HasSize(const std::string& appDir, const std::string& name, std::int64_t size) {
    platform::File file;
    return file.Open(platform::NativePath(appDir + name), platform::OpenMode::Read,
                     platform::ShareMode::ReadWrite) &&
           file.Size() == size;
}

// Why the folder could not be made: a file of its name, or one on the way, or the nearest
// folder above it refuses the new one.
std::string FolderReason(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        return SystemReason(ENOTDIR);  // a file of that name is in the way
    }
    std::filesystem::path missing(path);
    std::filesystem::path above = missing.parent_path();
    while (!above.empty() && !std::filesystem::exists(above, ec)) {
        missing = above;
        above = above.parent_path();
    }
    if (!above.empty() && !std::filesystem::is_directory(above, ec)) {
        return SystemReason(ENOTDIR);
    }
    return WriteReason(missing.string());
}

int RunUnpack(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        return Usage(kUnpack);
    }
    const std::string& package = args[0];
    std::string appDir = args[1];
    // The package is a program path, as the readers take it.
    const std::string native = platform::NativePath(package);
    if (!CanOpen(native)) {
        return Fail(kUnpack.name, "cannot read \"" + package + "\": " + ReadReason(native));
    }
    const update::PackageDirectory directory = update::ReadPackageDirectory(package);
    if (!platform::DirectoryExists(appDir)) {
        std::error_code ec;
        std::filesystem::create_directories(appDir, ec);
        if (!platform::DirectoryExists(appDir)) {
            return Fail(kUnpack.name,
                        "cannot create the folder \"" + appDir + "\": " + FolderReason(appDir));
        }
    }
    if (appDir.back() != '/' && appDir.back() != '\\') {
        appDir += platform::NativeSeparator();
    }

    // What the readers will do with each record, told before they do it.
    const int count = std::min<int>(directory.Count(), update::kMaxPackageMembers);
    // The last record of each name decides what its file holds.
    std::vector<std::pair<std::string, std::int64_t>> written;
    for (int i = 1; i <= count; ++i) {
        const update::PackageEntry entry = directory.Entry(i);
        const std::optional<std::string> name = update::ExtractableName(entry);
        if (!name) {
            Warn(kUnpack.name, "skipped member " + std::to_string(i) + " \"" +
                                   Printable(StoredName(entry)) + "\": " +
                                   (entry.nameLength > update::kMemberNameSize
                                        ? "name length " + std::to_string(entry.nameLength) +
                                              " above " + std::to_string(update::kMemberNameSize)
                                        : std::string("unsafe name")));
            continue;
        }
        const std::int64_t size = MemberSize(entry, directory.packageSize);
        bool replaced = false;
        for (auto& [earlier, earlierSize] : written) {
            if (update::NamesMatch(earlier, *name)) {
                earlierSize = size;
                replaced = true;
            }
        }
        if (!replaced) {
            written.emplace_back(*name, size);
        }
    }

    if (!update::UnpackFile(appDir, package)) {
        // The readers do not say which member failed: a member whose file does not hold
        // its bytes now is one.
        bool named = false;
        for (const auto& [name, size] : written) {
            if (!HasSize(appDir, name, size)) {
                const std::string target = platform::NativePath(appDir + name);
                Fail(kUnpack.name, "cannot write member \"" + Printable(name) + "\" to \"" +
                                       Printable(target) + "\": " + WriteReason(target));
                named = true;
            }
        }
        if (!named) {
            Fail(kUnpack.name, "some member files could not be written");
        }
        return 1;
    }
    return 0;
}

}  // namespace

ORVANE_TOOL_COMMAND(kUnpack);

}  // namespace orvane::tools
