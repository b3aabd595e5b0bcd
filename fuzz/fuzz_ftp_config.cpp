// The settings reader on arbitrary file contents: never reads outside the text, and every
// value it keeps is a piece of the text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "update/ftp_config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const orvane::update::RFtpConfigType config = orvane::update::ParseFtpConfig(text);
    for (const std::string* value :
         {&config.Home, &config.Account, &config.ExeFile, &config.Browser}) {
        if (!value->empty() && text.find(*value) == std::string_view::npos)
            std::abort();
    }
    (void)orvane::update::ParseAgreementKey(text, 0x5A);
    return 0;
}
