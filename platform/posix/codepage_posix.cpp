#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdint>

#include "platform/codepage.h"
#include "platform/utf8.h"

namespace orvane::platform {
namespace {

int g_nameCodePage = kDefaultNameCodePage;

// Code page 1252 differs from Latin-1 only in 0x80..0x9F. The five bytes it leaves unassigned
// stand for the C1 controls of the same value, as Windows converts them, so every byte string
// survives the round trip.
constexpr std::array<char32_t, 32> kWestern80 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The next code point of strict UTF-8 (no overlong forms, no surrogates), advancing `pos`;
// nothing on a malformed sequence.
std::optional<char32_t> NextUtf8(std::string_view text, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(pos);
    std::size_t length = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if (first < 0x80) {
        ++pos;
        return first;
    } else if ((first & 0xE0) == 0xC0) {
        length = 2, c = first & 0x1F, minimum = 0x80;
    } else if ((first & 0xF0) == 0xE0) {
        length = 3, c = first & 0x0F, minimum = 0x800;
    } else if ((first & 0xF8) == 0xF0) {
        length = 4, c = first & 0x07, minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() - pos < length) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) {
            return std::nullopt;
        }
        c = (c << 6) | (byte(pos + i) & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return std::nullopt;
    }
    pos += length;
    return c;
}

std::string WesternToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        AppendUtf8(out, b >= 0x80 && b < 0xA0 ? kWestern80[b - 0x80] : char32_t{b});
    }
    return out;
}

std::optional<std::string> Utf8ToWestern(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::optional<char32_t> c = NextUtf8(text, pos);
        if (!c) {
            return std::nullopt;
        }
        if (*c < 0x80 || (*c >= 0xA0 && *c <= 0xFF)) {
            out += static_cast<char>(*c);
            continue;
        }
        std::size_t i = 0;
        while (i < kWestern80.size() && kWestern80[i] != *c) {
            ++i;
        }
        if (i == kWestern80.size()) {
            return std::nullopt;
        }
        out += static_cast<char>(0x80 + i);
    }
    return out;
}

// glibc's names of the double-byte code pages, which follow the Windows tables.
const char* IconvName(int codePage) {
    return codePage == kCodePageGbk ? "CP936" : "CP950";
}

// The whole of `input` converted, or nothing when iconv meets a sequence it cannot convert
// (EILSEQ) or one cut short at the end (EINVAL).
std::optional<std::string> Convert(const char* to, const char* from, std::string_view input) {
    const iconv_t cd = ::iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return std::nullopt;
    }
    std::string out;
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    char chunk[256];
    bool ok = true;
    while (inLeft > 0) {
        char* o = chunk;
        std::size_t outLeft = sizeof chunk;
        const std::size_t n = ::iconv(cd, &in, &inLeft, &o, &outLeft);
        out.append(chunk, sizeof chunk - outLeft);
        if (n == static_cast<std::size_t>(-1) && errno != E2BIG) {
            ok = false;
            break;
        }
    }
    ::iconv_close(cd);
    if (!ok) {
        return std::nullopt;
    }
    return out;
}

bool IsAscii(std::string_view bytes) {
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool SetNameCodePage(int codePage) {
    if (!IsSupportedCodePage(codePage)) {
        return false;
    }
    g_nameCodePage = codePage;
    return true;
}

int NameCodePage() {
    return g_nameCodePage;
}

bool IsLeadByte(unsigned char byte, int codePage) {
    // The lead-byte ranges of the Windows tables of both double-byte code pages.
    return (codePage == kCodePageBig5 || codePage == kCodePageGbk) && byte >= 0x81 && byte <= 0xFE;
}

std::optional<std::string> AnsiToUtf8(std::string_view bytes, int codePage) {
    if (!IsSupportedCodePage(codePage)) {
        return std::nullopt;
    }
    if (IsAscii(bytes)) {
        return std::string(bytes);
    }
    if (codePage == kCodePageWestern) {
        return WesternToUtf8(bytes);
    }
    return Convert("UTF-8", IconvName(codePage), bytes);
}

std::optional<std::string> Utf8ToAnsi(std::string_view text, int codePage) {
    if (!IsSupportedCodePage(codePage)) {
        return std::nullopt;
    }
    if (IsAscii(text)) {
        return std::string(text);
    }
    if (codePage == kCodePageWestern) {
        return Utf8ToWestern(text);
    }
    // Check the UTF-8 here: iconv's reading of it is laxer than the Windows one.
    for (std::size_t pos = 0; pos < text.size();) {
        if (!NextUtf8(text, pos)) {
            return std::nullopt;
        }
    }
    return Convert(IconvName(codePage), "UTF-8", text);
}

}  // namespace orvane::platform
