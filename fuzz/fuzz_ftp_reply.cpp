// The FTP reply line readers on arbitrary lines: the reply code, the continuation mark, the
// byte total a reply names and the listing line trimming.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "net/ftp_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvane::net;
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const int code = ReplyCode(line);
    if (code != -1 && (code < 0 || code > 999))
        std::abort();
    (void)IsContinuedLine(line);
    if (ByteTotalFromLine(line) < 0)
        std::abort();
    for (bool ended : {true, false}) {
        const std::string trimmed = TrimListingLine(line, ended);
        if (trimmed.size() > line.size() || line.substr(0, trimmed.size()) != trimmed)
            std::abort();
    }
    return 0;
}
