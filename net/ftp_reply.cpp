/*
 * Reads FTP replies from the control connection and picks out what they say: the code, the
 * continuation mark and a byte total. ReadFtpReply pulls lines from a LineReader until one is not
 * continued, then keeps that final line and its code. The other functions hold no state and work
 * on the line they are given.
 */
#include "net/ftp_reply.h"

#include <limits>

#include "platform/ascii.h"

namespace orvane::net {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

int ReplyCode(std::string_view line) {
    if (line.size() < kReplyCodeLength) {
        return -1;
    }
    int code = 0;
    for (std::size_t i = 0; i < kReplyCodeLength; ++i) {
        if (!IsDigit(line[i])) {
            return -1;
        }
        code = code * 10 + (line[i] - '0');
    }
    // A fourth digit makes it another number: "2200" gives -1, while "220" and "220-" give 220.
    if (line.size() > kReplyCodeLength && IsDigit(line[kReplyCodeLength])) {
        return -1;
    }
    return code;
}

bool IsContinuedLine(std::string_view line) {
    if (!line.empty() && line[0] == ' ') {
        return true;
    }
    // A line of three characters or fewer that does not open with a blank ends the reply, an empty
    // one included.
    return line.size() > kContinuationMark && line[kContinuationMark] == '-';
}

std::int64_t ByteTotalFromLine(std::string_view line) {
    static constexpr std::string_view kWord = "BYTE";
    std::size_t at = std::string_view::npos;
    for (std::size_t i = 0; i + kWord.size() <= line.size(); ++i) {
        bool same = true;
        for (std::size_t k = 0; k < kWord.size() && same; ++k) {
            same = platform::FoldAscii(line[i + k]) == kWord[k];
        }
        if (same) {
            at = i;
            break;
        }
    }
    if (at == std::string_view::npos) {
        return 0;
    }
    // Walks back from "BYTE" over non-digits, then over the digits: "(2048 bytes)" leaves begin at
    // '2' and end just past '8'.
    std::size_t end = at;
    while (end > 0 && !IsDigit(line[end - 1])) {
        --end;
    }
    std::size_t begin = end;
    while (begin > 0 && IsDigit(line[begin - 1])) {
        --begin;
    }
    if (begin == end) {
        return 0;
    }
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const int digit = line[i] - '0';
        // Tested before the multiplication, since signed overflow is undefined.
        if (value > (kMax - digit) / 10) {
            return 0;
        }
        value = value * 10 + digit;
    }
    return value;
}

std::string TrimListingLine(std::string_view line, bool ended) {
    if (!ended || line.size() <= 2) {
        return std::string(line);
    }
    const std::size_t cut = line[line.size() - 2] == '\r' ? 2 : 1;
    return std::string(line.substr(0, line.size() - cut));
}

asio::error_code ReadFtpReply(LineReader& reader, FtpReply& reply,
                              const std::function<void(std::string_view)>& onLine,
                              SocketIo::Deadline cap) {
    // Cleared first, so a failed read leaves code -1 and an empty line, not the previous reply.
    reply = FtpReply{};
    std::string raw;
    for (int count = 1;; ++count) {
        if (count > kMaxReplyLines) {
            return make_error_code(NetError::ReplyTooLong);
        }
        const asio::error_code error = reader.ReadLine(raw, cap);
        if (error) {
            return error;
        }
        // A view into `raw`, which the next read reuses, so `onLine` must copy what it keeps.
        const std::string_view line = StripLineEnd(raw);
        if (onLine) {
            onLine(line);
        }
        // A final line without a valid code still returns no error; the caller sees code -1.
        if (!IsContinuedLine(line)) {
            reply.line.assign(line);
            reply.code = ReplyCode(line);
            return {};
        }
    }
}

}  // namespace orvane::net
