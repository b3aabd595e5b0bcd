/*
 * Turns the scrambled agreement file into readable text: the bytes are read in chunks straight
 * into the caller's string, then XORed in place once reading ends. The key applies to each byte
 * alone, so chunk borders don't affect the result.
 */
#include "update/agreement_file.h"

#include <algorithm>

#include "platform/file.h"
#include "platform/paths.h"

namespace orvane::update {

void ScrambleBytes(std::string& bytes, std::uint8_t key) {
    for (char& c : bytes) {
        c = static_cast<char>(static_cast<unsigned char>(c) ^ key);
    }
}

bool ReadAgreementText(const std::string& path, std::uint8_t key, std::string& text) {
    text.clear();
    const std::string nativePath = platform::NativePath(path);
    if (!platform::FileExists(nativePath)) {
        return false;
    }
    platform::File file;
    if (file.Open(nativePath, platform::OpenMode::Read, platform::ShareMode::ReadWrite)) {
        constexpr std::size_t kChunk = 64 * 1024;
        while (text.size() < kMaxAgreementBytes) {
            const std::size_t done = text.size();
            // The request is cut to the room left under the limit: 64 full chunks of 64 KiB reach
            // 4 MiB exactly, and after short reads the final request is smaller.
            const std::size_t want = std::min(kChunk, kMaxAgreementBytes - done);
            text.resize(done + want);
            const std::int64_t n = file.Read(text.data() + done, want);
            // The end of the file, or a read error: what was read so far is the text.
            text.resize(done + static_cast<std::size_t>(n > 0 ? n : 0));
            if (n <= 0) {
                break;
            }
        }
    }
    ScrambleBytes(text, key);
    return true;
}

}  // namespace orvane::update
