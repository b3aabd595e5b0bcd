/*
 * Turns a reason code and its arguments into one English sentence. EnglishReason looks up the
 * fixed form for the code, then copies it while replacing each %1 to %9 with the argument of that
 * number. Neither function keeps state, and both leave the cause code of a reason unread.
 */
#include "update/entry_reason.h"

#include <string_view>

namespace orvane::update {
namespace {

// The English forms; the catalogue of the player's texts holds the same ones.
std::string_view EnglishForm(Reason code) {
    // The numbers follow the argument order listed beside each code in the header, so reordering
    // either side swaps values in the text without any error. The views returned point at string
    // literals and stay valid after the call.
    switch (code) {
        case Reason::None:
            return {};
        case Reason::UnknownType:
            return "the type letter '%1' is not E, O or C";
        case Reason::NameRefused:
            return "the entry names a file outside the game folder or one Windows cannot make";
        case Reason::SentPastSize:
            return "the server sent more than the %1 bytes the update list gives for %2; the "
                   "transfer was stopped there. Tell the server's operator";
        case Reason::NotDelivered:
            return "the server did not deliver %1";
        case Reason::NotDeliveredBecause:
            return "the server did not deliver %1: %2";
        case Reason::AnnouncedOther:
            return "the server announced %1 bytes of %2 and sent %3";
        case Reason::SizeMismatch:
            return "the server sent %1 bytes where the update list gives %2";
        case Reason::DigestDiffers:
            return "the bytes the server sent for %1 are not the ones the update list names "
                   "(their SHA-256 differs)";
        case Reason::NotWritten:
            return "%1 could not be written";
        case Reason::InUse:
            return "%1 could not be written; another program may be using it";
        case Reason::MemberNotWritten:
            return "a file of the package could not be written";
        case Reason::MemberInUse:
            return "a file of the package could not be written; another program may be using it";
        case Reason::DownloadDamaged:
            return "the download %1 is damaged (not valid gzip data)";
        case Reason::PastInstalledSize:
            return "The file %1 decodes to more than the %2 bytes the update list gives for it "
                   "(installed-size=): the download is not the published file. Tell the "
                   "server's operator";
        case Reason::PastMaxFile:
            return "The file %1 is larger than %2 MiB when decoded, the limit that [LIMITS] "
                   "MAXFILEMB in FtpConfig.ini sets; raise it there to install the file";
        case Reason::PackageCantOpen:
            return "Can't open package: %1";
        case Reason::PackageCantRead:
            return "Can't read package: %1";
        case Reason::PackageShort:
            return "Broken package (shorter than its %1-byte directory)";
        case Reason::PackageShortFile:
            return "Broken package (shorter than its %1-byte directory): %2";
        case Reason::PackageDirectoryUnread:
            return "Can't read package directory: %1";
        case Reason::PackageTooManyMembers:
            return "Range check error: the package lists %1 members, at most %2 fit";
        case Reason::PackageMembersPastLimit:
            return "Broken package (its members come to more than %1 bytes together)";
    }
    // Reached only by a value outside the enumerators; like None, it gives an empty text.
    return {};
}

}  // namespace

// ReasonError calls this for its base class before it moves the reason into its member, so the
// arguments are still there to read.
std::string EnglishReason(const EntryReason& reason) {
    const std::string_view form = EnglishForm(reason.code);
    std::string text;
    text.reserve(form.size());
    for (std::size_t i = 0; i < form.size(); ++i) {
        // The length test keeps a "%" at the very end from reading past the form. One digit
        // counts: "%12" would be argument 1 followed by "2".
        if (form[i] == '%' && i + 1 < form.size() && form[i + 1] >= '1' && form[i + 1] <= '9') {
            const auto n = static_cast<std::size_t>(form[i + 1] - '1');
            // "%2" gives n = 1, the second argument. When too few were passed, the placeholder is
            // dropped and the rest of the sentence stays.
            if (n < reason.args.size()) {
                text += reason.args[n];
            }
            ++i;
            continue;
        }
        // Only the form is scanned, so a file name containing "%1" comes out unchanged.
        text += form[i];
    }
    return text;
}

}  // namespace orvane::update
