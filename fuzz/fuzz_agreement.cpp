// The agreement file on arbitrary contents: every byte gives one byte of text, the whole file
// up to the bound, and scrambling the text again gives the file back.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <unistd.h>

#include "update/agreement_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvane::update;
    static const std::string path = [] {
        char name[] = "/tmp/fuzz_agreement.XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0)
            std::abort();
        close(fd);
        return std::string(name);
    }();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    const std::uint8_t key = size > 0 ? data[0] : 0x5A;
    std::string text;
    if (!ReadAgreementText(path, key, text))
        std::abort();
    if (text.size() != std::min(size, kMaxAgreementBytes))
        std::abort();
    ScrambleBytes(text, key);
    if (text != bytes.substr(0, text.size()))
        std::abort();
    return 0;
}
