#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "net/socket_io.h"

namespace orvane::net {

// The reply codes a client judges replies by.
namespace ftp_codes {
// Reply codes that fail a step. Login rejections start one higher than the rest: a 3xx
// reply to USER or PASS still lets the connect succeed.
inline constexpr int kFirstLoginFailure = 401;
inline constexpr int kFirstStepFailure = 301;
// A final reply from here on reports a failed transfer (425 no data connection, 426 cut,
// 451 aborted, 550 refused).
inline constexpr int kFirstFinalFailure = 400;
inline constexpr int kLastFailure = 599;
inline constexpr int kNeedPassword = 331;
// REST taken: the server will skip the bytes named.
inline constexpr int kRestAccepted = 350;
inline constexpr int kFirstPreliminary = 100;
inline constexpr int kLastPreliminary = 199;

inline bool Within(int code, int first, int last) {
    return code >= first && code <= last;
}
}  // namespace ftp_codes

// A reply may have at most this many lines; a server that keeps sending continuation lines
// fails the operation instead of holding it forever.
inline constexpr int kMaxReplyLines = 1000;

// A reply code is the three digits that open the final line of a reply.
inline constexpr std::size_t kReplyCodeLength = 3;
// Position of the character that marks a continued line ("123-").
inline constexpr std::size_t kContinuationMark = 3;

// The code that opens a reply line (three digits, then the end of the line or a non-digit),
// or -1 when the line opens otherwise.
int ReplyCode(std::string_view line);

// A line after which the same reply goes on: its first character is a blank or its fourth
// is '-'.
bool IsContinuedLine(std::string_view line);

// The byte total that a reply line names: the last run of decimal digits before the first
// "BYTE" (any case); 0 when there is no "BYTE", no digits before it, or they do not fit.
std::int64_t ByteTotalFromLine(std::string_view line);

// A name-list line as the listing receives it: a line longer than 2 characters loses its
// last two when the second-to-last is CR, otherwise its last one; a line of 1 or 2
// characters stays as it is. `ended` is false for a last line that the server cut off
// without a line end, which is passed whole.
std::string TrimListingLine(std::string_view line, bool ended = true);

// One whole reply as read from the control connection.
struct FtpReply {
    int code = -1;     // of the final line; -1 when it has none
    std::string line;  // the final line without its line end: the text of a failure
};

// Reads one reply, all its lines, calling `onLine` with each line without its line end.
// Every line must arrive within the time-out (and before `cap`) and fit the line limit, and
// a reply may not pass kMaxReplyLines.
asio::error_code ReadFtpReply(LineReader& reader, FtpReply& reply,
                              const std::function<void(std::string_view)>& onLine = {},
                              SocketIo::Deadline cap = SocketIo::Deadline::max());

}  // namespace orvane::net
