/*
 * Turns the reason an entry was not applied into text for the player. ReasonText picks a message
 * by the reason's code and fills it with up to three arguments, in the language of the given code.
 * NotAppliedLine sets that text into a line with the entry's name, and ReasonFailure pairs it with
 * the error's own what() text. Nothing is kept between calls.
 */
#include "app/entry_reasons.h"

#include <array>
#include <string_view>

#include "app/connection_causes.h"

namespace orvane::app {

namespace {

using text::MessageId;
using update::Reason;

// None shares UnknownType's message here, but ReasonText returns before asking for it.
MessageId MessageOf(Reason code) {
    switch (code) {
        case Reason::None:
        case Reason::UnknownType:
            return MessageId::ReasonUnknownType;
        case Reason::NameRefused:
            return MessageId::ReasonNameRefused;
        case Reason::SentPastSize:
            return MessageId::ReasonSentPastSize;
        case Reason::NotDelivered:
            return MessageId::ReasonNotDelivered;
        case Reason::NotDeliveredBecause:
            return MessageId::ReasonNotDeliveredBecause;
        case Reason::AnnouncedOther:
            return MessageId::ReasonAnnouncedOther;
        case Reason::SizeMismatch:
            return MessageId::ReasonSizeMismatch;
        case Reason::DigestDiffers:
            return MessageId::ReasonDigestDiffers;
        case Reason::NotWritten:
            return MessageId::ReasonNotWritten;
        case Reason::InUse:
            return MessageId::ReasonInUse;
        case Reason::MemberNotWritten:
            return MessageId::ReasonMemberNotWritten;
        case Reason::MemberInUse:
            return MessageId::ReasonMemberInUse;
        case Reason::DownloadDamaged:
            return MessageId::ReasonDownloadDamaged;
        case Reason::PastInstalledSize:
            return MessageId::ReasonPastInstalledSize;
        case Reason::PastMaxFile:
            return MessageId::ReasonPastMaxFile;
        case Reason::PackageCantOpen:
            return MessageId::ReasonPackageCantOpen;
        case Reason::PackageCantRead:
            return MessageId::ReasonPackageCantRead;
        case Reason::PackageShort:
            return MessageId::ReasonPackageShort;
        case Reason::PackageShortFile:
            return MessageId::ReasonPackageShortFile;
        case Reason::PackageDirectoryUnread:
            return MessageId::ReasonPackageDirectoryUnread;
        case Reason::PackageTooManyMembers:
            return MessageId::ReasonPackageTooManyMembers;
        case Reason::PackageMembersPastLimit:
            return MessageId::ReasonPackageMembersPastLimit;
    }
    // Reached only by a value that matches no case above, such as an enumerator added without one.
    return MessageId::ReasonUnknownType;
}

// No reason takes more than three arguments.
constexpr std::size_t kMostArguments = 3;

}  // namespace

text::LocalText ReasonText(const update::EntryReason& reason, char langCode) {
    // No reason gives empty bytes, yet still with the encoding a message in this language has.
    if (reason.code == Reason::None) {
        return {std::string(), text::FormatText(MessageId::ReasonUnknownType, langCode).encoding};
    }
    std::array<std::string_view, kMostArguments> args{};
    // Arguments past the third are dropped and absent ones stay empty: with one given, args[1] and
    // args[2] are "".
    for (std::size_t i = 0; i < reason.args.size() && i < args.size(); ++i) {
        args[i] = reason.args[i];
    }
    // The transfer's reason by its code, except in English, where the client's own words are
    // the ones the run's lines print.
    text::LocalText transferReason;
    // Without a cause, or with an unknown language code, the second argument stays as it came.
    if (reason.code == Reason::NotDeliveredBecause && reason.cause && text::IsLangCode(langCode) &&
        langCode != text::kEnglish) {
        transferReason = CauseAndAdviceText(reason.cause, langCode);
        // The view points into transferReason, which is declared outside this block so that its
        // bytes still live when FormatText reads them below.
        args[1] = transferReason.bytes;
    }
    return text::FormatText(MessageOf(reason.code), langCode, {args[0], args[1], args[2]});
}

text::LocalText NotAppliedLine(const std::string& localName, const update::EntryReason& reason,
                               char langCode) {
    // For Reason::None this is empty, and the line is still made, with nothing as its reason.
    const text::LocalText why = ReasonText(reason, langCode);
    return text::FormatText(MessageId::EntryNotAppliedLine, langCode, {localName, why.bytes});
}

PlayerError ReasonFailure(const update::ReasonError& error, char langCode) {
    return PlayerError(error.what(), ReasonText(error.Why(), langCode));
}

}  // namespace orvane::app
