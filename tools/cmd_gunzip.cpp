// orvane-tool gunzip IN OUT: decodes a gzip file as the HTTP update path does, in memory.

#include <string>
#include <vector>

#include "tools/command.h"
#include "tools/tool_io.h"
#include "update/gzip_buffer.h"

namespace orvane::tools {
namespace {

int RunGunzip(const std::vector<std::string>& args);

const Command kGunzip = {
    "gunzip",
    "IN OUT",
    "decode the gzip file IN into OUT with the patcher's own decoder (plain files are copied)",
    RunGunzip,
};

int RunGunzip(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        return Usage(kGunzip);
    }
    std::string input;
    if (!ReadWholeFile(args[0], input)) {
        return Fail(kGunzip.name, "cannot read \"" + args[0] + "\"");
    }
    // An orvane::Error ("data error", "error zip format") is reported by the tool's frame.
    const std::string output = update::GunzipBuffer(input);
    if (!WriteWholeFile(args[1], output)) {
        return Fail(kGunzip.name, "cannot write \"" + args[1] + "\"");
    }
    return 0;
}

}  // namespace

ORVANE_TOOL_COMMAND(kGunzip);

}  // namespace orvane::tools
