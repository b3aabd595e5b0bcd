#pragma once

// Why an entry was not applied, or why its downloaded data could not be read: a code with its
// arguments (names and numbers as bytes), so that the shell can say it in the player's
// language, and the English form the console lines and plain catches show.

#include <string>
#include <system_error>
#include <vector>

#include "platform/error.h"

namespace orvane::update {

enum class Reason {
    None,
    UnknownType,              // %1 the type letter
    NameRefused,              // the name leaves the game folder or Windows cannot make it
    SentPastSize,             // %1 the list's size, %2 the remote name
    NotDelivered,             // %1 the remote name
    NotDeliveredBecause,      // %1 the remote name, %2 the transfer's own reason (English;
                              // `cause` its code, when known)
    AnnouncedOther,           // %1 bytes announced, %2 the remote name, %3 bytes sent
    SizeMismatch,             // %1 bytes sent, %2 the list's size
    DigestDiffers,            // %1 the remote name
    NotWritten,               // %1 the file
    InUse,                    // %1 the file
    MemberNotWritten,         // a member of the package (over HTTP)
    MemberInUse,              // a member of the package (over FTP)
    DownloadDamaged,          // %1 the remote name
    PastInstalledSize,        // %1 the local name, %2 the installed size
    PastMaxFile,              // %1 the local name, %2 the limit in MiB
    PackageCantOpen,          // %1 the package file
    PackageCantRead,          // %1 the package file
    PackageShort,             // %1 the directory's size
    PackageShortFile,         // %1 the directory's size, %2 the package file
    PackageDirectoryUnread,   // %1 the package file
    PackageTooManyMembers,    // %1 the members listed, %2 the most that fit
    PackageMembersPastLimit,  // %1 the bound in bytes
};

struct EntryReason {
    EntryReason() = default;
    EntryReason(Reason c, std::vector<std::string> a = {}, std::error_code e = {})
        : code(c), args(std::move(a)), cause(e) {}

    Reason code = Reason::None;
    std::vector<std::string> args;
    // With NotDeliveredBecause: the transfer's reason as its code, when the client gave one,
    // for the shell to say in place of the English argument.
    std::error_code cause;
};

// The English form of `reason`, without a full stop.
std::string EnglishReason(const EntryReason& reason);

// A fault of downloaded data that ends the run; what() is the English form.
class ReasonError : public Error {
public:
    explicit ReasonError(EntryReason reason)
        : Error(EnglishReason(reason)), m_reason(std::move(reason)) {}
    const EntryReason& Why() const { return m_reason; }

private:
    EntryReason m_reason;
};

}  // namespace orvane::update
