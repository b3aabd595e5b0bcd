// orvane-tool gunzip IN OUT: decodes a gzip file as the HTTP update path does, in memory.

#include <string>
#include <vector>

#include "platform/error.h"
#include "tools/command.h"
#include "tools/tool_io.h"
#include "update/gzip_buffer.h"

namespace orvane::tools {
namespace {

// Declared ahead because kGunzip stores its address while its body reads kGunzip for the usage
// text and the name.
int RunGunzip(const std::vector<std::string>& args);

const Command kGunzip = {
    "gunzip",
    "IN OUT",
    "decode the gzip file IN into OUT with the patcher's own decoder (plain files are copied)",
    RunGunzip,
    "OUT is written to a temporary file beside it and replaces OUT only when complete: on\n"
    "any failure OUT is left as it was. Damaged input gives the patcher's own texts,\n"
    "\"error zip format\" (the first header) or \"data error\" (anything later).\n",
};

int RunGunzip(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        return Usage(kGunzip);
    }
    const std::string& in = args[0];
    const std::string& out = args[1];
    std::string input;
    if (!ReadWholeFile(in, input)) {
        return Fail(kGunzip.name, CannotRead(in));
    }
    std::string output;
    // Only Error becomes a failure message here; any other exception leaves the function. OUT has
    // not been touched yet, so a failed decode cannot change it.
    try {
        output = update::GunzipBuffer(input);
    } catch (const Error& e) {
        return Fail(kGunzip.name, "cannot decode \"" + in + "\": " + e.what());
    }
    // The input is already wholly in memory at this point, so IN and OUT may name the same file.
    if (!WriteWholeFile(out, output)) {
        return Fail(kGunzip.name, CannotWrite(out));
    }
    return 0;
}

}  // namespace

ORVANE_TOOL_COMMAND(kGunzip);

}  // namespace orvane::tools
