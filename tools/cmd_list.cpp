// orvane-tool list PACKAGE: the members of a package container, as the readers see them.

#include <optional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/paths.h"
#include "tools/command.h"
#include "tools/tool_io.h"
#include "update/package.h"

namespace orvane::tools {
namespace {

int RunList(const std::vector<std::string>& args);

const Command kList = {
    "list",
    "PACKAGE",
    "print each member of PACKAGE: name, start and end offset, and why one is skipped",
    RunList,
    "Control bytes in member names are printed as \\xNN.\n",
};

// Checks that the package opens, reads its directory, then prints one line per member. Nothing
// here catches an exception, so an Error from the package readers passes to the caller.
int RunList(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        return Usage(kList);
    }
    // The package is a program path, as the readers take it.
    const std::string native = platform::NativePath(args[0]);
    // Tried first so that an unreadable package is reported with its path and the reason.
    if (!CanOpen(native)) {
        return Fail(kList.name, "cannot read \"" + args[0] + "\": " + ReadReason(native));
    }
    const update::PackageDirectory directory = update::ReadPackageDirectory(args[0]);
    const std::int32_t count = directory.Count();
    // Entries are numbered from 1. The second bound caps the listing when the stored count is too
    // high; a count of zero or less prints no lines.
    for (int i = 1; i <= count && i <= update::kMaxPackageMembers; ++i) {
        const update::PackageEntry entry = directory.Entry(i);
        const std::optional<std::string> name = update::ExtractableName(entry);
        std::string line = Printable(StoredName(entry));
        // Appended piece by piece: GCC 12 warns falsely on " " + std::to_string(...).
        line += ' ';
        line += std::to_string(entry.startOffset);
        line += ' ';
        line += std::to_string(entry.endOffset);
        // Length is tested before the name result, so an over-long name gets the length reason
        // whatever ExtractableName returned. With a limit of 80, a length of 81 prints "(skipped:
        // name length 81 above 80)".
        if (entry.nameLength > update::kMemberNameSize) {
            line += " (skipped: name length " + std::to_string(entry.nameLength) + " above " +
                    std::to_string(update::kMemberNameSize) + ")";
        } else if (!name) {
            line += " (skipped: unsafe name)";
        }
        line += '\n';
        if (!WriteStdout(line)) {
            break;
        }
    }
    if (!FlushStdout()) {
        return Fail(kList.name, "cannot write to standard output");
    }
    // Reported only after the flush, so the members within the limit are still listed before the
    // command fails.
    if (count > update::kMaxPackageMembers) {
        return Fail(kList.name, update::TooManyMembersText(count));
    }
    return 0;
}

}  // namespace

ORVANE_TOOL_COMMAND(kList);

}  // namespace orvane::tools
