// orvane-tool gunzip IN OUT: decodes a gzip file as the update run does, streaming it from IN
// to a temporary file beside OUT, so memory stays flat whatever the size.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/file.h"
#include "tools/command.h"
#include "tools/tool_io.h"
#include "update/gzip_stream.h"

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
    platform::File input;
    if (!input.Open(in, platform::OpenMode::Read, platform::ShareMode::Read)) {
        return Fail(kGunzip.name, CannotRead(in));
    }
    ReplacingWriter writer(out);
    if (!writer.Open()) {
        return Fail(kGunzip.name, CannotWrite(out));
    }
    // A failed write stops the decoder through the sink; it is told apart from damaged data.
    struct WriteFailed {};
    update::GzipStreamDecoder decoder([&writer](std::string_view bytes) {
        if (!writer.Write(bytes)) {
            throw WriteFailed{};
        }
    });
    std::vector<char> buffer(256 * 1024);
    try {
        for (;;) {
            const std::int64_t n = input.Read(buffer.data(), buffer.size());
            if (n < 0) {
                return Fail(kGunzip.name, CannotRead(in));
            }
            if (n == 0) {
                break;
            }
            decoder.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
        }
        decoder.Finish();
    } catch (const WriteFailed&) {
        return Fail(kGunzip.name, CannotWrite(out));
    } catch (const Error& e) {
        return Fail(kGunzip.name, "cannot decode \"" + in + "\": " + e.what());
    }
    if (!writer.Commit()) {
        return Fail(kGunzip.name, CannotWrite(out));
    }
    return 0;
}

}  // namespace

ORVANE_TOOL_COMMAND(kGunzip);

}  // namespace orvane::tools
