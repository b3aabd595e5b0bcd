#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::text {

// The user's texts. Each is a byte string in a legacy encoding, never Unicode.
enum class MessageId {
    // In three forms (traditional and English stored; simplified = Big5ToGB of traditional).
    Connecting,           // status label; the traditional form carries the attempt number
    Disconnected,         // status label, then message box
    FailedToInitialize,   // message box
    FilesRemaining,       // status label; carries the count
    NothingToUpdate,      // status label
    FilesUpdated,         // status label
    FileInUse,            // message box
    WebBusy,              // message box
    ForceUpdateQuestion,  // confirmation box
    ExitQuestion,         // confirmation box
    OtherServer,          // last entry of the server list
    // Our own texts in three forms, stored the same way; they name a file, a server or a
    // line, given as arguments (see FormatText), and go to message boxes unless noted.
    NoServerSelected,   // isp1.dat names no entry of the server dialog
    ServerLineDamaged,  // %1 the server line
    ServerListEmpty,    // isp0.dat has no server before "end"
    MalformedTrustKey,  // %1 the settings file, %2 the setting's value
    ListRefused,        // %1 the server, %2 one of the Refused... reasons
    // The refusal reasons, without a full stop, to go into ListRefused.
    RefusedNoSignature,       // update3.sig could not be fetched
    RefusedBadSignatureFile,  // update3.sig holds no signature
    RefusedBadSignature,      // the signature does not verify with the key
    RefusedBadHeader,         // no serial and expiry in the first line
    RefusedMissingDigest,     // %1 the line number
    RefusedRollback,          // %1 the list's serial, %2 the serial recorded here
    RefusedExpired,           // %1 the expiry
    ListUnreadable,           // %1 the downloaded file, %2 the server
    ListNotPlaced,            // %1 update3.dat's path
    ListIncomplete,           // %1 the server, %2 bytes received, %3 bytes announced
    NoFtpConnection,          // %1 the remote name
    LocalListNotSaved,        // %1 update2.dat's path
    EntryLineMissing,         // %1 the local name, %2 the line, %3 the last file line
    EntryLineMissingNoLines,  // %1 the local name, %2 the line
    EntrySizeNotNumber,       // %1 the size field, %2 the local name
    EntryLineNotNumber,       // %1 the line field, %2 the local name
    SerialNotRecorded,        // %1 update3.serial's path
    SecretTrustKey,           // %1 the settings file (the value is never shown)
    SerialUnreadable,         // %1 update3.serial's path
    SerialDamaged,            // %1 update3.serial's path
    FilesNotUpdated,          // status label after a run; %1 the files not applied
    EntriesNotApplied,        // %1 not applied, %2 files of the run, %3 one line each
    EntriesNotAppliedMore,    // the last line of a long %3 above; %1 the lines left out
    LocalListUnknown,         // %1 update2.dat's path
    ServerLineSkipped,        // %1 the server line of isp0.dat
    ServerListMissing,        // %1 isp0.dat's path
    NoUsableList,             // %1 one line for each server tried: "server: cause"
    // The causes, without a full stop, to go into NoUsableList.
    CauseHttpStatus,       // %1 the status code
    CauseNoServerList,     // the server holds no update3.dat
    CauseNotHttp,          // the reply has no HTTP status line
    CauseHttps,            // the line names an https:// host
    CauseLineSkipped,      // the server line is damaged
    CauseListIncomplete,   // %1 bytes received, %2 bytes announced
    CauseNoConnection,     // %1 the system's reason
    CauseTimedOut,         // the causes of a failed connection, in the player's language
    CauseRefused,          //
    CauseClosed,           //
    CauseHostUnknown,      //
    CauseUnreachable,      //
    CauseNotUpdateServer,  // the server's replies are not those of an FTP or HTTP server
    CauseDataFromOther,    // %1 the address the data connection came from, %2 the server's
    LauncherRefused,       // %1 PlayGate.exe.tmp's path
    ServerFailed,          // message box; %1 the server, %2 one of the causes above
    FileRemoved,           // status label; %1 a file the game no longer has, just deleted
    FileNotRemoved,        // %1 such a file, which could not be deleted
    EntryNotAppliedLine,   // a line of EntriesNotApplied: %1 the local name, %2 a reason below
    // Why an entry was not applied or its download could not be read, without a full stop;
    // the arguments as update::Reason gives them.
    ReasonUnknownType,
    ReasonNameRefused,
    ReasonSentPastSize,
    ReasonNotDelivered,
    ReasonNotDeliveredBecause,
    ReasonAnnouncedOther,
    ReasonSizeMismatch,
    ReasonDigestDiffers,
    ReasonNotWritten,
    ReasonInUse,
    ReasonMemberNotWritten,
    ReasonMemberInUse,
    ReasonDownloadDamaged,
    ReasonPastInstalledSize,
    ReasonPastMaxFile,
    ReasonPackageCantOpen,
    ReasonPackageCantRead,
    ReasonPackageShort,
    ReasonPackageShortFile,
    ReasonPackageDirectoryUnread,
    ReasonPackageTooManyMembers,
    ReasonPackageMembersPastLimit,
    // In one form for every language.
    PleaseWait,                // status label after the exit was confirmed
    CloseGameLauncher,         // message box; Big5 in every language, never converted
    ZeroPercent,               // progress label
    ServerDialogTitle,         // title of the server selection dialog
    AgreementBackgroundError,  // message box of the agreement dialog
    AgreementDisagreeError,    // message box of the agreement dialog
};

// A text and the encoding of its bytes, given as the language letter whose encoding it is:
// 'n' ASCII, 't' Big5, 's' GB2312.
struct LocalText {
    std::string bytes;
    char encoding = 'n';
};

// The text of `id` for the language letter `langCode` ('t', 's' or 'n'). `number` is the
// attempt number or the count for the texts that carry one, and is ignored by the others. The
// simplified form is converted after the number is inserted. A text in three forms has none while
// the language is not chosen yet (`langCode` none of the three letters): the result is then empty
// with `encoding` 0, and the caller leaves its label or box as it was (see ChooseText).
LocalText GetText(MessageId id, char langCode, std::int64_t number = 0);

// As GetText, but nothing when `langCode` is not a language letter and `id` is a text in
// three forms; the texts in one form are given whatever `langCode` holds.
std::optional<LocalText> ChooseText(MessageId id, char langCode, std::int64_t number = 0);

// A text of ours that names a file, a server or a line: `args` take the places %1 to %9 in
// the form chosen by `langCode`, in one pass (an argument's own "%2" stays as it is). The
// simplified form is converted before the arguments go in, so names and other outside bytes
// keep their bytes. These texts go to boxes, which need a text: without a language letter the
// English form is given.
LocalText FormatText(MessageId id, char langCode,
                     std::initializer_list<std::string_view> args = {});

// True for the texts stored in one form for every language.
bool IsSingleFormText(MessageId id);

}  // namespace orvane::text
