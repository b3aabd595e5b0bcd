// GunzipBuffer on arbitrary bytes: it decodes or raises one of its two texts, and never
// reads outside the input (the sanitizers watch). The stream decoder of fetched-ahead files
// must give the same bytes or the same text, whole and fed in small pieces.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/error.h"
#include "update/gzip_buffer.h"
#include "update/gzip_stream.h"

namespace {

// A piece size that splits headers and trailers at every offset over the corpus.
constexpr std::size_t kSmallPiece = 7;

struct Outcome {
    std::string bytes;
    std::string error;
    bool operator==(const Outcome&) const = default;
};

Outcome InMemory(std::string_view input) {
    try {
        return {orvane::update::GunzipBuffer(input), ""};
    } catch (const orvane::Error& e) {
        return {"", e.what()};
    }
}

Outcome Streamed(std::string_view input, std::size_t piece) {
    std::string out;
    orvane::update::GzipStreamDecoder decoder([&](std::string_view bytes) { out.append(bytes); });
    try {
        for (std::size_t at = 0; at < input.size(); at += piece) {
            decoder.Feed(input.substr(at, piece));
        }
        decoder.Finish();
    } catch (const orvane::Error& e) {
        return {"", e.what()};
    }
    return {out, ""};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const Outcome memory = InMemory(input);
    if (memory.error.empty()) {
        // Input that does not start with the gzip magic is copied unchanged.
        if ((size < 2 || data[0] != 0x1F || data[1] != 0x8B) && !(size == 1 && data[0] == 0x1F) &&
            memory.bytes != input) {
            std::abort();
        }
    } else if (memory.error != orvane::update::kGunzipDataError &&
               memory.error != orvane::update::kGunzipFormatError) {
        std::abort();
    }
    if (!(Streamed(input, size == 0 ? 1 : size) == memory) ||
        !(Streamed(input, kSmallPiece) == memory)) {
        std::abort();
    }
    return 0;
}
