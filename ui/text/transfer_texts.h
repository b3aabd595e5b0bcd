#pragma once

// The transfer clients' texts. They are English in every language: most go to the hidden
// status line, "Invalid Host" to a message box, the progress texts to the label over the
// progress bar.

#include <cstdint>
#include <string>
#include <string_view>

namespace orvane::text {

// Status line texts of the FTP and HTTP clients' events.
inline constexpr std::string_view kStatusConnected = "Connected";
inline constexpr std::string_view kStatusDisconnected = "Disconnected";
inline constexpr std::string_view kStatusHostResolved = "Host resolved";
inline constexpr std::string_view kStatusBeginningDataTransfer = "Beginning Data Transfer";
inline constexpr std::string_view kStatusDataTransferComplete = "Data Transfer Complete";
// Message box of the FTP client when the host name cannot be resolved.
inline constexpr std::string_view kInvalidHost = "Invalid Host";

// The FTP client's failure text for an operation code ("Download failure" for 8); empty for
// code 2 and any code outside 0..14, which produce nothing.
std::string_view FtpFailureText(int operationCode);

// The HTTP client's success and failure texts for a request kind ("Get Succeeded" and
// "Get Failed" for 0); empty for any kind outside 0..12.
std::string_view HttpSuccessText(int requestKind);
std::string_view HttpFailureText(int requestKind);

// The progress label while an FTP download runs: name, a blank, the bytes received,
// " of ", the byte total ("N 512 of 900").
std::string FtpProgressText(std::string_view name, std::int64_t received, std::int64_t total);

// The same for HTTP, which ends with one more blank ("N 512 of 900 ").
std::string HttpProgressText(std::string_view name, std::int64_t received, std::int64_t total);

}  // namespace orvane::text
