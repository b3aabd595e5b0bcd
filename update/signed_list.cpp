/*
 * Decides whether a signed update list may be used, and keeps the last accepted serial in a small
 * file. CheckSignedList verifies the signature over the raw bytes first, and just then reads the
 * header and the lines, so unsigned content is not parsed; the first test that fails sets the
 * verdict. It neither reads nor writes the serial file: the caller passes in the last serial and
 * the current time, and uses ReadAcceptedSerial and WriteAcceptedSerial as separate steps. Expiry
 * times pass between text and seconds through ParseUtcTime and FormatUtcTime, which rest on the
 * two day-count functions.
 */
#include "update/signed_list.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>
#include <vector>

#include "platform/file.h"
#include "platform/paths.h"
#include "update/file_routines.h"
#include "update/list_line.h"
#include "update/update_list.h"

namespace orvane::update {
namespace {

// The serial file holds one short line; anything longer is not ours.
constexpr std::size_t kMaxSerialFileBytes = 64;

// Days since 1970-01-01 of a proleptic Gregorian date, and back (Howard Hinnant's algorithms).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so that a leap day falls at the end; January and February
    // belong to the year before.
    y -= m <= 2;
    // Division truncates towards zero, so negative years are shifted to round down: -1 gives era
    // -1 and year 399 within it.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // March becomes month 0 and February 11; adding -3 to the unsigned month wraps round to the
    // right value. 1970-01-01 gives year 1969, era 4, yoe 369, doy 306 and doe 135080, and 4 *
    // 146097 + 135080 - 719468 is 0.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The leap days are taken out before dividing by 365, otherwise the last days of a long cycle
    // would fall into the next year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // Turns the March-based month back: 0 is March, 9 December, 10 January. The year then goes up
    // by one for January and February. Day 0 gives mp 10, so month 1 of 1969 + 1.
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

bool IsLeapYear(std::int64_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// Exactly `width` decimal digits.
bool Digits(std::string_view text, std::size_t at, std::size_t width, unsigned& value) {
    // Takes no sign or blank. On failure `value` may hold part of the number, so callers must not
    // use it then.
    if (at + width > text.size())
        return false;
    value = 0;
    for (std::size_t i = at; i < at + width; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
    }
    return true;
}

std::optional<std::uint64_t> ParseSerial(std::string_view text) {
    // 19 digits always fit in 64 bits, so the conversion cannot overflow before the kMaxSerial
    // test.
    if (text.empty() || text.size() > 19)
        return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that is no digit, so "12x" is caught by the end
    // test.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    if (value > kMaxSerial) {
        return std::nullopt;
    }
    return value;
}

// An empty field or one with another prefix leaves the result in its default state; the right
// prefix with unreadable hex is Malformed, so a damaged digest is told apart from an absent one.
DigestField ReadDigestField(std::string_view field, std::string_view prefix) {
    DigestField result;
    if (field.empty())
        return result;
    if (field.substr(0, prefix.size()) != prefix) {
        // A comment or build tag after the fifth field is no digest: ignored, as fields past
        // the fifth always were. A key still demands a Valid field 6 of every line.
        return result;
    }
    const std::optional<Sha256Digest> digest = ParseSha256Hex(field.substr(prefix.size()));
    if (!digest) {
        result.state = DigestField::State::Malformed;
        return result;
    }
    result.state = DigestField::State::Valid;
    result.digest = *digest;
    return result;
}

// The served digest stands at `firstField` and the installed one directly after it.
LineDigests DigestsFrom(std::string_view line, int firstField) {
    LineDigests digests;
    digests.served = ReadDigestField(FieldView(firstField, line), kServedDigestPrefix);
    digests.installed = ReadDigestField(FieldView(firstField + 1, line), kInstalledDigestPrefix);
    return digests;
}

// The lines of a text as SplitLines reads them (CR, LF or CR LF end a line; nothing from a
// NUL on), as views into it.
class LineCursor {
public:
    // Without a NUL, find gives npos and the whole text is kept. The cursor and the lines it hands
    // out are views, so the text must outlive them.
    explicit LineCursor(std::string_view text) : m_text(text.substr(0, text.find('\0'))) {}
    bool Next(std::string_view& line) {
        if (m_at >= m_text.size())
            return false;
        // The last line may lack a line end; the search then gives npos and the minimum cuts it to
        // the text's size.
        const std::size_t end = std::min(m_text.find_first_of("\r\n", m_at), m_text.size());
        line = m_text.substr(m_at, end - m_at);
        // May step one past the end, which the test at the top allows for. "a\n" gives one line,
        // with no empty one after it.
        m_at = end + 1;
        // Takes CR LF as a single end, so it does not add an empty line and upset the line numbers
        // in CheckSignedList.
        if (end < m_text.size() && m_text[end] == '\r' && m_at < m_text.size() &&
            m_text[m_at] == '\n') {
            ++m_at;
        }
        return true;
    }

private:
    std::string_view m_text;
    std::size_t m_at = 0;
};

ListCheck Refuse(ListVerdict verdict, std::string reason) {
    ListCheck check;
    check.verdict = verdict;
    check.reason = std::move(reason);
    return check;
}

}  // namespace

std::string FormatUtcTime(std::int64_t seconds) {
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    // The remainder of a negative time is negative, so a day is borrowed: -1 becomes day -1 and
    // 86399 seconds, which is 1969-12-31T23:59:59Z.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    std::int64_t y = 0;
    unsigned m = 0, d = 0;
    CivilFromDays(days, y, m, d);
    char text[32];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02lld:%02lld:%02lldZ",
                  static_cast<long long>(y), m, d, static_cast<long long>(rest / 3600),
                  static_cast<long long>(rest / 60 % 60), static_cast<long long>(rest % 60));
    return text;
}

std::optional<std::int64_t> ParseUtcTime(std::string_view text) {
    // YYYY-MM-DDTHH:MM:SSZ
    unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The length comes first, so the fixed positions that follow are all inside the text.
    if (text.size() != 20 || !Digits(text, 0, 4, year) || text[4] != '-' ||
        !Digits(text, 5, 2, month) || text[7] != '-' || !Digits(text, 8, 2, day) ||
        text[10] != 'T' || !Digits(text, 11, 2, hour) || text[13] != ':' ||
        !Digits(text, 14, 2, minute) || text[16] != ':' || !Digits(text, 17, 2, second) ||
        text[19] != 'Z') {
        return std::nullopt;
    }
    static constexpr unsigned kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be in range before it indexes kMonthDays. Second 60 is refused, so a leap
    // second cannot be written.
    if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    const unsigned monthDays = kMonthDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
    if (day > monthDays)
        return std::nullopt;
    return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

std::string FormatSignedListHeader(const SignedListHeader& header) {
    return std::string(kSignedHeaderTag) + " serial=" + std::to_string(header.serial) +
           " expires=" + FormatUtcTime(header.expires);
}

std::optional<SignedListHeader> ParseSignedListHeader(std::string_view line) {
    static constexpr std::string_view kSerial = "serial=";
    static constexpr std::string_view kExpires = "expires=";
    const std::string_view tag = FieldView(1, line);
    const std::string_view serial = FieldView(2, line);
    const std::string_view expires = FieldView(3, line);
    // On a field shorter than the prefix, substr gives what there is and the comparison fails
    // without an exception. Fields after the third are not looked at.
    if (tag != kSignedHeaderTag || serial.substr(0, kSerial.size()) != kSerial ||
        expires.substr(0, kExpires.size()) != kExpires) {
        return std::nullopt;
    }
    const std::optional<std::uint64_t> number = ParseSerial(serial.substr(kSerial.size()));
    const std::optional<std::int64_t> time = ParseUtcTime(expires.substr(kExpires.size()));
    if (!number || !time)
        return std::nullopt;
    return SignedListHeader{*number, *time};
}

LineDigests ServerLineDigests(std::string_view serverLine) {
    return DigestsFrom(serverLine, 6);
}

LineDigests TodoEntryDigests(std::string_view entry) {
    // A changed-file entry is "U", the index, then the server line.
    return DigestsFrom(entry, IsChangedFileEntry(entry) ? 8 : 6);
}

ListCheck CheckSignedList(std::string_view listBytes, std::optional<std::string_view> signatureFile,
                          const Ed25519PublicKey& key, std::optional<std::uint64_t> lastAccepted,
                          std::int64_t now) {
    return CheckSignedList(listBytes, signatureFile, TrustKeys{key}, lastAccepted, now);
}

ListCheck CheckSignedList(std::string_view listBytes, std::optional<std::string_view> signatureFile,
                          const TrustKeys& keys, std::optional<std::uint64_t> lastAccepted,
                          std::int64_t now) {
    if (!signatureFile) {
        return Refuse(ListVerdict::NoSignature, "the list's signature update3.sig is missing");
    }
    const std::optional<Ed25519Signature> signature = ParseSignatureFile(*signatureFile);
    if (!signature) {
        return Refuse(ListVerdict::BadSignatureFile, "update3.sig does not hold a signature");
    }
    std::optional<std::size_t> signer;
    // Stops at the first key that verifies, and its position becomes keyIndex. With no keys at all
    // the loop finds no signer and the list is refused.
    for (std::size_t i = 0; i < keys.size() && i < kMaxTrustKeys && !signer; ++i) {
        if (VerifyList(keys[i], listBytes, *signature))
            signer = i;
    }
    if (!signer) {
        return Refuse(ListVerdict::BadSignature,
                      keys.size() > 1
                          ? "update3.dat is not signed by either key in FtpConfig.ini [TRUST] KEY"
                          : "update3.dat is not signed by the key in FtpConfig.ini [TRUST] KEY");
    }
    // Read in place: a copy of each line would double the memory of a list of a million files.
    LineCursor lines(listBytes);
    std::string_view line;
    // An empty list, or one that begins with a NUL, has no first line and ends as BadHeader.
    const std::optional<SignedListHeader> header =
        lines.Next(line) ? ParseSignedListHeader(line) : std::nullopt;
    if (!header) {
        return Refuse(ListVerdict::BadHeader,
                      "the first line of update3.dat carries no serial number and expiry");
    }
    for (std::size_t number = 2; lines.Next(line); ++number) {
        if (line.empty())
            continue;
        // The served digest is demanded of every line that is not empty; the installed one is not
        // tested here.
        if (ReadDigestField(FieldView(6, line), kServedDigestPrefix).state !=
            DigestField::State::Valid) {
            ListCheck check = Refuse(
                ListVerdict::MissingDigest,
                "line " + std::to_string(number) + " of update3.dat has no valid sha256= field");
            check.line = number;
            return check;
        }
    }
    // An equal serial passes, so the same list can be used again: after 7, a 7 is taken and a 6
    // refused. With no serial recorded the test is skipped. A list both older and expired is
    // reported as Rollback.
    if (lastAccepted && header->serial < *lastAccepted) {
        ListCheck check = Refuse(ListVerdict::Rollback,
                                 "update3.dat has serial " + std::to_string(header->serial) +
                                     ", older than the serial " + std::to_string(*lastAccepted) +
                                     " already installed here");
        check.header = *header;
        return check;
    }
    // The expiry moment itself already counts as expired. The header goes along with this refusal,
    // as with Rollback, because it has been read by now.
    if (header->expires <= now) {
        ListCheck check = Refuse(ListVerdict::Expired,
                                 "update3.dat expired at " + FormatUtcTime(header->expires));
        check.header = *header;
        return check;
    }
    ListCheck check;
    check.header = *header;
    check.keyIndex = *signer;
    return check;
}

AcceptedSerial ReadAcceptedSerial(const std::string& appDir) {
    const std::string path = appDir + std::string(kAcceptedSerialFileName);
    AcceptedSerial result;
    // A directory of that name is not treated as an absent record; it goes on to the load below.
    // `appDir` is joined as it stands, with no separator added.
    if (!platform::FileExists(platform::NativePath(path)) &&
        !platform::DirectoryExists(platform::NativePath(path))) {
        return result;
    }
    std::string bytes;
    if (!LoadFile(path, bytes)) {
        result.state = AcceptedSerial::State::Unreadable;
        result.cause = "it cannot be read";
        return result;
    }
    // Set ahead of the checks, so the early returns below need to give just the cause.
    result.state = AcceptedSerial::State::Damaged;
    if (bytes.size() > kMaxSerialFileBytes) {
        result.cause = "it holds " + std::to_string(bytes.size()) + " bytes, not one serial";
        return result;
    }
    // The digits and at most one line end: anything more is not what WriteAcceptedSerial
    // wrote.
    std::string_view text = bytes;
    // One line end at most is removed: "12\n\n" keeps a newline, which ParseSerial refuses.
    if (text.size() >= 2 && text.substr(text.size() - 2) == "\r\n") {
        text.remove_suffix(2);
    } else if (!text.empty() && text.back() == '\n') {
        text.remove_suffix(1);
    }
    const std::optional<std::uint64_t> serial = ParseSerial(text);
    if (!serial) {
        result.cause = "it does not hold a serial number";
        return result;
    }
    result.state = AcceptedSerial::State::Recorded;
    result.serial = *serial;
    return result;
}

bool WriteAcceptedSerial(const std::string& appDir, std::uint64_t serial) {
    // The serial must not exceed kMaxSerial, or ReadAcceptedSerial will report the file as
    // Damaged.
    return SaveList({std::to_string(serial)}, appDir + std::string(kAcceptedSerialFileName));
}

}  // namespace orvane::update
