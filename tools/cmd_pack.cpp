// orvane-tool pack OUT NAME=FILE...: builds a package container for a "C" entry.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/file.h"
#include "tools/command.h"
#include "tools/tool_io.h"
#include "update/list_line.h"
#include "update/package.h"
#include "update/package_writer.h"

namespace orvane::tools {
namespace {

// Both separators separate on Windows, so "a/b" and "a\\b" are one file there.
std::string SeparatorsAsBackslash(std::string name) {
    for (char& c : name) {
        if (c == '/') {
            c = '\\';
        }
    }
    return name;
}

int RunPack(const std::vector<std::string>& args);

const Command kPack = {
    "pack",
    "OUT NAME=FILE...",
    "write the package OUT holding each FILE as member NAME (backslashes, at most 80 "
    "bytes; at most 100 members)",
    RunPack,
    "Member names match without regard to case, as the patcher matches them, so two names\n"
    "that differ only in case (or in / against \\) are refused. OUT is written to a\n"
    "temporary file beside it and replaces OUT only when complete.\n",
};

int RunPack(const std::vector<std::string>& args) {
    if (args.size() < 2) {
        return Usage(kPack);
    }
    const std::string& outPath = args[0];
    if (args.size() - 1 > static_cast<std::size_t>(update::kMaxPackageMembers)) {
        return Fail(kPack.name, "a package holds at most " +
                                    std::to_string(update::kMaxPackageMembers) + " members");
    }
    struct Source {
        std::string name;
        std::string path;
    };
    std::vector<Source> sources;
    for (std::size_t i = 1; i < args.size(); ++i) {
        // The first '=' ends the name: member names never hold one in practice, file paths may.
        const std::size_t equals = args[i].find('=');
        if (equals == std::string::npos) {
            return Fail(kPack.name, "\"" + args[i] + "\" is not NAME=FILE");
        }
        Source source{args[i].substr(0, equals), args[i].substr(equals + 1)};
        update::CheckMemberName(source.name);
        // Two members that the readers write to one file: the second would silently replace
        // the first.
        for (const Source& earlier : sources) {
            if (update::NamesMatch(SeparatorsAsBackslash(earlier.name),
                                   SeparatorsAsBackslash(source.name))) {
                return Fail(kPack.name, "member name \"" + source.name + "\" is given twice" +
                                            (earlier.name == source.name
                                                 ? std::string()
                                                 : " (as \"" + earlier.name + "\" too)") +
                                            ": names match without regard to case");
            }
        }
        sources.push_back(std::move(source));
    }
    // Refused before anything is written: a directory where OUT should be, or no folder.
    if (platform::DirectoryExists(outPath)) {
        return Fail(kPack.name, CannotWrite(outPath));
    }

    // Members are copied one at a time, so the package may be larger than memory allows;
    // the package replaces OUT only once it is complete.
    ReplacingWriter out(outPath);
    if (!out.Open()) {
        return Fail(kPack.name, CannotWrite(outPath));
    }
    std::vector<update::PackageEntry> entries;
    std::int64_t offset = 0;
    for (const Source& source : sources) {
        std::string bytes;
        if (!ReadWholeFile(source.path, bytes)) {
            return Fail(kPack.name, CannotRead(source.path));
        }
        const std::int64_t end = offset + static_cast<std::int64_t>(bytes.size());
        if (end + static_cast<std::int64_t>(update::kPackageDirectorySize) >
            update::kMaxPackageSize) {
            return Fail(kPack.name, "the package would exceed " +
                                        std::to_string(update::kMaxPackageSize) + " bytes");
        }
        if (!out.Write(bytes)) {
            out.Abandon();
            return Fail(kPack.name, CannotWrite(outPath));
        }
        update::PackageEntry entry;
        entry.startOffset = static_cast<std::int32_t>(offset);
        entry.endOffset = static_cast<std::int32_t>(end);
        entry.nameLength = static_cast<std::uint8_t>(source.name.size());
        entry.nameField = source.name;
        entries.push_back(std::move(entry));
        offset = end;
    }
    const std::string directory =
        update::EncodePackageDirectory(static_cast<std::int32_t>(entries.size()), entries);
    if (!out.Write(directory) || !out.Commit()) {
        out.Abandon();
        return Fail(kPack.name, CannotWrite(outPath));
    }
    return 0;
}

}  // namespace

ORVANE_TOOL_COMMAND(kPack);

}  // namespace orvane::tools
