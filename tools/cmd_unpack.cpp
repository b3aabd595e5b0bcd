// orvane-tool unpack PACKAGE DIR: extracts a package as an FTP update does, below DIR.

#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/paths.h"
#include "tools/command.h"
#include "update/package.h"

namespace orvane::tools {
namespace {

int RunUnpack(const std::vector<std::string>& args);

const Command kUnpack = {
    "unpack",
    "PACKAGE DIR",
    "extract PACKAGE below the directory DIR as the patcher does below the game directory",
    RunUnpack,
};

int RunUnpack(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        return Usage(kUnpack);
    }
    std::string appDir = args[1];
    if (!platform::DirectoryExists(appDir)) {
        return Fail(kUnpack.name, "\"" + appDir + "\" is not a directory");
    }
    if (appDir.back() != '/' && appDir.back() != '\\') {
        appDir += platform::NativeSeparator();
    }
    if (!update::UnpackFile(appDir, args[0])) {
        return Fail(kUnpack.name, "some member files could not be written");
    }
    return 0;
}

}  // namespace

ORVANE_TOOL_COMMAND(kUnpack);

}  // namespace orvane::tools
