#include "update/ftp_config.h"

#include <algorithm>

#include "platform/ascii.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "update/gzip_buffer.h"

namespace orvane::update {

static_assert(std::uint64_t{kDefaultMaxFileMB} << 20 == kDefaultGunzipLimitBytes,
              "the setting's default is the decoder's");

namespace {

std::string_view TrimBlanks(std::string_view s) {
    const std::size_t first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Windows' INI reader drops one pair of quotes around a value; files written for it may
// rely on that.
std::string Unquote(std::string_view value) {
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
    if (text.empty() || text.size() > 10)
        return fallback;
    std::uint64_t value = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9')
            return fallback;
        value = value * 10 + static_cast<std::uint64_t>(ch - '0');
    }
    return value >= low && value <= high ? static_cast<std::uint32_t>(value) : fallback;
}

struct Setting {
    std::string_view section;
    std::string_view key;
};

constexpr Setting kHome{"HOMEPAGE", "HOME"};
constexpr Setting kAccount{"HOMEPAGE", "ACCOUNT"};
constexpr Setting kExeFile{"EXECUTE", "EXEFILE"};
constexpr Setting kFtpPassword{"FTP", "PASSWORD"};
constexpr Setting kAgreementKey{"AGREEMENT", "KEY"};
constexpr Setting kDefaultHome{"HOMEPAGE", "DEFAULT"};
constexpr Setting kBrowser{"HOMEPAGE", "BROWSER"};
constexpr Setting kCodePage{"FILES", "CODEPAGE"};
constexpr Setting kMaxFileMB{"LIMITS", "MAXFILEMB"};
constexpr Setting kTrustKey{"TRUST", "KEY"};
constexpr Setting kHttpParallel{"HTTP", "PARALLEL"};
constexpr Setting kHttpMemory{"HTTP", "MEMORY"};
constexpr Setting kMaxListMB{"LIMITS", "LISTMB"};
constexpr Setting kMinRate{"LIMITS", "MINRATE"};
constexpr Setting kRateTime{"LIMITS", "RATETIME"};

struct Collector {
    RFtpConfigType config;
    // As on Windows, the first occurrence of a key wins; later ones are ignored.
    bool seen[15] = {};
};

void OnValue(Collector& c, std::string_view section, std::string_view name, std::string_view raw) {
    const auto take = [&](int slot, const Setting& s) {
        if (c.seen[slot] || !platform::EqualsIgnoringAsciiCase(section, s.section) ||
            !platform::EqualsIgnoringAsciiCase(name, s.key)) {
            return false;
        }
        c.seen[slot] = true;
        return true;
    };
    if (take(0, kHome)) {
        c.config.Home = Unquote(raw);
    } else if (take(1, kAccount)) {
        c.config.Account = Unquote(raw);
    } else if (take(2, kExeFile)) {
        c.config.ExeFile = Unquote(raw);
    } else if (take(3, kFtpPassword)) {
        c.config.FtpPassword = Unquote(raw);
    } else if (take(4, kAgreementKey)) {
        c.config.AgreementKey = ParseAgreementKey(Unquote(raw), kDefaultAgreementKey);
    } else if (take(5, kDefaultHome)) {
        // An empty DEFAULT would leave the home-page button with nowhere to go.
        const std::string home = Unquote(raw);
        if (!home.empty())
            c.config.DefaultHomePage = home;
    } else if (take(6, kBrowser)) {
        c.config.Browser = Unquote(raw);
    } else if (take(7, kCodePage)) {
        const std::uint32_t page = ParseDecimalSetting(Unquote(raw), 1, 65535, 0);
        if (platform::IsSupportedCodePage(static_cast<int>(page)))
            c.config.CodePage = static_cast<int>(page);
    } else if (take(8, kMaxFileMB)) {
        c.config.MaxFileMB = ParseDecimalSetting(Unquote(raw), 1, kMaxMaxFileMB, kDefaultMaxFileMB);
    } else if (take(9, kHttpParallel)) {
        c.config.HttpParallel =
            ParseDecimalSetting(Unquote(raw), 1, kMaxHttpParallel, kDefaultHttpParallel);
    } else if (take(10, kHttpMemory)) {
        c.config.HttpMemoryMB =
            ParseDecimalSetting(Unquote(raw), 1, kMaxMaxFileMB, kDefaultHttpMemoryMB);
    } else if (take(11, kTrustKey)) {
        c.config.TrustKey = Unquote(raw);
    } else if (take(12, kMaxListMB)) {
        c.config.MaxListMB = ParseDecimalSetting(Unquote(raw), 1, kMaxMaxFileMB, kDefaultMaxListMB);
    } else if (take(13, kMinRate)) {
        c.config.MinRate = ParseDecimalSetting(Unquote(raw), 0, kMaxMinRate, kDefaultMinRate);
    } else if (take(14, kRateTime)) {
        c.config.RateTimeSeconds =
            ParseDecimalSetting(Unquote(raw), 1, kMaxRateTimeSeconds, kDefaultRateTimeSeconds);
    }
    // Unknown sections and keys are no error.
}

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
    std::string_view section;
    std::size_t pos = 0;
    constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
    if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom)
        pos = kUtf8Bom.size();
    while (pos < text.size()) {
        const std::string_view rest = text.substr(pos);
        const std::size_t end = std::min(rest.find_first_of("\r\n"), rest.size());
        pos += end + 1;
        if (end < rest.size() && rest[end] == '\r' && end + 1 < rest.size() &&
            rest[end + 1] == '\n')
            ++pos;
        const std::string_view line = CleanLine(rest.substr(0, end));
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;  // blank line or comment
        if (line.front() == '[') {
            // "[name]", blanks inside the brackets ignored; a header without ']' is skipped.
            const std::size_t close = line.find(']');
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
    std::string text(size >= 0
                         ? std::min<std::size_t>(static_cast<std::size_t>(size), kMaxFtpConfigBytes)
                         : kMaxFtpConfigBytes,
                     '\0');
    std::size_t filled = 0;
    while (filled < text.size()) {
        const std::int64_t n = file.Read(text.data() + filled, text.size() - filled);
        if (n < 0)
            return RFtpConfigType{};
        if (n == 0)
            break;
        filled += static_cast<std::size_t>(n);
    }
    text.resize(filled);
    return ParseFtpConfig(text);
}

}  // namespace orvane::update
