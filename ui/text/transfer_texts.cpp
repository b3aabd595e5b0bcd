/*
 * Turns the numeric codes of FTP and HTTP transfers into English texts by table lookup, and builds
 * the progress labels from a name and two byte counts. The lookups share one range-checked helper
 * and return views of string literals, so a result stays valid for the whole run. The progress
 * texts are new strings at each call, owned by the caller.
 */
#include "ui/text/transfer_texts.h"

#include <array>

namespace orvane::text {
namespace {

// By operation code; code 2 has no text.
constexpr std::array<std::string_view, 15> kFtpFailures = {
    "ChangeDir failure",
    "MakeDir failure",
    "",
    "RemoveDir failure",
    "List failure",
    "Rename failure",
    "UploadRestore failure",
    "DownloadRestore failure",
    "Download failure",
    "Upload failure",
    "UploadAppend failure",
    "ReInit failure",
    "Allocate failure",
    "NList failure",
    "DoCommand failure",
};

// By request kind; the success text is the name + " Succeeded", the failure + " Failed".
constexpr std::array<std::string_view, 13> kHttpSuccesses = {
    "Get Succeeded",     "Options Succeeded", "Head Succeeded",   "Post Succeeded",
    "Put Succeeded",     "Patch Succeeded",   "Copy Succeeded",   "Move Succeeded",
    "Delete Succeeded",  "Link Succeeded",    "UnLink Succeeded", "Trace Succeeded",
    "Wrapped Succeeded",
};
// Same order as kHttpSuccesses, because one request kind indexes both tables: 3 gives "Post
// Succeeded" there and "Post Failed" here.
constexpr std::array<std::string_view, 13> kHttpFailures = {
    "Get Failed",    "Options Failed", "Head Failed",    "Post Failed",   "Put Failed",
    "Patch Failed",  "Copy Failed",    "Move Failed",    "Delete Failed", "Link Failed",
    "UnLink Failed", "Trace Failed",   "Wrapped Failed",
};

template <std::size_t N>
std::string_view At(const std::array<std::string_view, N>& texts, int index) {
    // An index outside the table gives an empty view, as the FTP entry for 2 does, so one empty()
    // test covers both. With 15 entries, 14 still reads the table and 15 does not.
    if (index < 0 || static_cast<std::size_t>(index) >= N)
        return {};
    return texts[static_cast<std::size_t>(index)];
}

// The counts are written as given, without comparing them: ("a.dat", 5, 0) gives "a.dat 5 of 0".
std::string Progress(std::string_view name, std::int64_t received, std::int64_t total) {
    std::string text(name);
    text += ' ';
    text += std::to_string(received);
    text += " of ";
    text += std::to_string(total);
    return text;
}

}  // namespace

std::string_view FtpFailureText(int operationCode) {
    return At(kFtpFailures, operationCode);
}
std::string_view HttpSuccessText(int requestKind) {
    return At(kHttpSuccesses, requestKind);
}
std::string_view HttpFailureText(int requestKind) {
    return At(kHttpFailures, requestKind);
}

std::string FtpProgressText(std::string_view name, std::int64_t received, std::int64_t total) {
    return Progress(name, received, total);
}

std::string HttpProgressText(std::string_view name, std::int64_t received, std::int64_t total) {
    return Progress(name, received, total) + ' ';
}

}  // namespace orvane::text
