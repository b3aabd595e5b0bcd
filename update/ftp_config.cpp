#include "update/ftp_config.h"

#include <algorithm>
#include <iterator>
#include <type_traits>

#include "platform/ascii.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "update/gzip_buffer.h"

namespace orvane::update {

// The shift by 20 turns megabytes into bytes. The value is widened to 64 bits first, since 4096 MB
// is already 2^32 bytes.
static_assert(std::uint64_t{kDefaultMaxFileMB} << 20 == kDefaultGunzipLimitBytes,
              "the setting's default is the decoder's");

namespace {

// Only spaces and tabs count as blanks, and inner ones stay: " a b " has its first other character
// at 1 and its last at 3, so 3 characters are kept.
std::string_view TrimBlanks(std::string_view s) {
    const std::size_t first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Windows' INI reader drops one pair of quotes around a value; files written for it may
// rely on that.
std::string Unquote(std::string_view value) {
    // The length test keeps a lone quote from matching itself as both ends. Both quotes must be of
    // the same kind, and only the outer pair goes.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
}

// One line of the file: leading blanks dropped, so an indented key is a key (as on Windows)
// rather than the continuation of the previous value. A line holding a NUL byte is dropped
// whole.
std::string_view CleanLine(std::string_view line) {
    const std::size_t start = line.find_first_not_of(" \t");
    line = start == std::string_view::npos ? std::string_view() : line.substr(start);
    if (line.find('\0') != std::string_view::npos)
        return {};
    return line;
}

// A decimal setting from `low` to `high`, digits only; `fallback` for anything else.
std::uint32_t ParseDecimalSetting(std::string_view text, std::uint32_t low, std::uint32_t high,
                                  std::uint32_t fallback) {
    // Ten digits come to at most 9,999,999,999, so the 64-bit sum below cannot overflow. Leading
    // zeros count towards the ten.
    if (text.empty() || text.size() > 10)
        return fallback;
    std::uint64_t value = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9')
            return fallback;
        value = value * 10 + static_cast<std::uint64_t>(ch - '0');
    }
    // A value out of range is not clamped to the nearer bound but replaced by the fallback.
    return value >= low && value <= high ? static_cast<std::uint32_t>(value) : fallback;
}

using Kind = FtpSettingKind;
using C = RFtpConfigType;

constexpr FtpSetting kSettings[] = {
    {"HOMEPAGE", "HOME", Kind::Text, &C::Home},
    {"HOMEPAGE", "ACCOUNT", Kind::Text, &C::Account},
    // An empty DEFAULT would leave the home-page button with nowhere to go.
    {"HOMEPAGE", "DEFAULT", Kind::NonEmptyText, &C::DefaultHomePage},
    {"HOMEPAGE", "BROWSER", Kind::Text, &C::Browser},
    {"EXECUTE", "EXEFILE", Kind::Text, &C::ExeFile},
    {"FTP", "PASSWORD", Kind::Text, &C::FtpPassword},
    {"AGREEMENT", "KEY", Kind::AgreementKey, &C::AgreementKey},
    {"FILES", "CODEPAGE", Kind::CodePage, &C::CodePage},
    {"LIMITS", "MAXFILEMB", Kind::Decimal, &C::MaxFileMB, 1, kMaxMaxFileMB},
    {"LIMITS", "LISTMB", Kind::Decimal, &C::MaxListMB, 1, kMaxMaxFileMB},
    {"LIMITS", "MINRATE", Kind::Decimal, &C::MinRate, 0, kMaxMinRate},
    {"LIMITS", "RATETIME", Kind::Decimal, &C::RateTimeSeconds, 1, kMaxRateTimeSeconds},
    // The shell reads the key or keys from the text (update/signature.h).
    {"TRUST", "KEY", Kind::Text, &C::TrustKey},
    {"HTTP", "PARALLEL", Kind::Decimal, &C::HttpParallel, 1, kMaxHttpParallel},
    {"FTP", "PARALLEL", Kind::Decimal, &C::FtpParallel, 1, kMaxFtpParallel},
    {"HTTP", "MEMORY", Kind::Decimal, &C::HttpMemoryMB, 1, kMaxMaxFileMB},
};
constexpr std::size_t kSettingCount = std::size(kSettings);

// Each kind fills one type of field; a row that pairs them otherwise does not build.
constexpr bool KindFitsField(const FtpSetting& s) {
    switch (s.kind) {
        case Kind::Text:
        case Kind::NonEmptyText:
            return std::holds_alternative<std::string C::*>(s.field);
        case Kind::Decimal:
            return std::holds_alternative<std::uint32_t C::*>(s.field) && s.low <= s.high;
        case Kind::AgreementKey:
            return std::holds_alternative<std::uint8_t C::*>(s.field);
        case Kind::CodePage:
            return std::holds_alternative<int C::*>(s.field);
    }
    return false;
}
static_assert(std::all_of(std::begin(kSettings), std::end(kSettings), KindFitsField));

void Apply(RFtpConfigType& config, const FtpSetting& s, std::string_view raw) {
    const std::string value = Unquote(raw);
    switch (s.kind) {
        case Kind::Text:
            config.*std::get<std::string C::*>(s.field) = value;
            break;
        case Kind::NonEmptyText:
            if (!value.empty())
                config.*std::get<std::string C::*>(s.field) = value;
            break;
        case Kind::Decimal: {
            std::uint32_t& field = config.*std::get<std::uint32_t C::*>(s.field);
            field = ParseDecimalSetting(value, s.low, s.high, field);
            break;
        }
        case Kind::AgreementKey: {
            std::uint8_t& field = config.*std::get<std::uint8_t C::*>(s.field);
            field = ParseAgreementKey(value, field);
            break;
        }
        case Kind::CodePage: {
            const std::uint32_t page = ParseDecimalSetting(value, 1, 65535, 0);
            if (platform::IsSupportedCodePage(static_cast<int>(page)))
                config.*std::get<int C::*>(s.field) = static_cast<int>(page);
            break;
        }
    }
}

struct Collector {
    RFtpConfigType config;
    // As on Windows, the first occurrence of a key wins; later ones are ignored.
    bool seen[kSettingCount] = {};
};

void OnValue(Collector& c, std::string_view section, std::string_view name, std::string_view raw) {
    for (std::size_t i = 0; i < kSettingCount; ++i) {
        const FtpSetting& s = kSettings[i];
        if (!platform::EqualsIgnoringAsciiCase(section, s.section) ||
            !platform::EqualsIgnoringAsciiCase(name, s.key)) {
            continue;
        }
        if (!c.seen[i]) {
            c.seen[i] = true;
            Apply(c.config, s, raw);
        }
        return;
    }
    // Unknown sections and keys are no error.
}

// Returns -1 for a character that is no hexadecimal digit, which the caller tests before adding.
int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

}  // namespace

std::span<const FtpSetting> FtpSettings() {
    return kSettings;
}

std::string FtpSettingValue(const RFtpConfigType& config, const FtpSetting& setting) {
    return std::visit(
        [&](auto field) -> std::string {
            const auto& value = config.*field;
            using T = std::remove_cvref_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::string>) {
                return value;
            } else if constexpr (std::is_same_v<T, std::uint8_t>) {
                constexpr char kHex[] = "0123456789ABCDEF";
                return std::string{'0', 'x', kHex[value >> 4], kHex[value & 0xF]};
            } else {
                return std::to_string(value);
            }
        },
        setting.field);
}

// Reads one byte, decimal or with a 0x prefix: "0x1F" gives 1 * 16 + 15 = 31, while "256" reaches
// 256 at its last digit and gives the fallback. A bare "0x" is too short for the prefix test, so
// it is read as decimal and fails at the x.
std::uint8_t ParseAgreementKey(std::string_view text, std::uint8_t fallback) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty())
        return fallback;
    unsigned value = 0;
    for (char ch : text) {
        const int digit = base == 16 ? HexDigit(ch) : (ch >= '0' && ch <= '9' ? ch - '0' : -1);
        if (digit < 0)
            return fallback;
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        if (value > 0xFF)
            return fallback;  // also keeps the sum from overflowing
    }
    return static_cast<std::uint8_t>(value);
}

RFtpConfigType ParseFtpConfig(std::string_view text) {
    Collector collector;
    // A view into text, valid as long as the caller's buffer. Until the first header it is empty
    // and matches no setting, so keys before that are ignored.
    std::string_view section;
    std::size_t pos = 0;
    constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
    // Left in place, the mark would hide the '[' or the key that starts the first line.
    if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom)
        pos = kUtf8Bom.size();
    while (pos < text.size()) {
        const std::string_view rest = text.substr(pos);
        // Without a further line break the search gives npos, and the minimum makes the rest of
        // the text the last line; pos then passes the end and the loop stops.
        const std::size_t end = std::min(rest.find_first_of("\r\n"), rest.size());
        pos += end + 1;
        if (end < rest.size() && rest[end] == '\r' && end + 1 < rest.size() &&
            rest[end + 1] == '\n')
            ++pos;
        const std::string_view line = CleanLine(rest.substr(0, end));
        // These marks start a comment only at the front of a line; further along they belong to
        // the value.
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;  // blank line or comment
        if (line.front() == '[') {
            // "[name]", blanks inside the brackets ignored; a header without ']' is skipped.
            const std::size_t close = line.find(']');
            // After a header without ']' the previous section stays in force for the keys that
            // follow.
            if (close != std::string_view::npos)
                section = TrimBlanks(line.substr(1, close - 1));
            continue;
        }
        // "key=value" or "key: value"; a line with neither is skipped.
        const std::size_t sep = line.find_first_of("=:");
        if (sep == std::string_view::npos)
            continue;
        const std::string_view key = TrimBlanks(line.substr(0, sep));
        const std::string_view value = TrimBlanks(line.substr(sep + 1));
        OnValue(collector, section, key, value);
    }
    return collector.config;
}

RFtpConfigType ReadFtpConfig(const std::string& path) {
    platform::File file;
    if (!file.Open(platform::NativePath(path), platform::OpenMode::Read,
                   platform::ShareMode::ReadWrite)) {
        return RFtpConfigType{};
    }
    const std::int64_t size = file.Size();
    // The size only sets how much to read: when it is unknown, the limit is used instead. Bytes
    // past kMaxFtpConfigBytes are not read.
    std::string text(size >= 0
                         ? std::min<std::size_t>(static_cast<std::size_t>(size), kMaxFtpConfigBytes)
                         : kMaxFtpConfigBytes,
                     '\0');
    std::size_t filled = 0;
    while (filled < text.size()) {
        // A read may deliver less than asked, hence the loop. An error discards what was read and
        // gives the defaults, whereas an early end keeps it.
        const std::int64_t n = file.Read(text.data() + filled, text.size() - filled);
        if (n < 0)
            return RFtpConfigType{};
        if (n == 0)
            break;
        filled += static_cast<std::size_t>(n);
    }
    // Drops the NUL padding left by an early end; CleanLine would otherwise reject a last line
    // that has no line break.
    text.resize(filled);
    return ParseFtpConfig(text);
}

}  // namespace orvane::update
