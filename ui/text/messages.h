#pragma once

#include <cstdint>
#include <optional>
#include <string>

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
    // In one form for every language.
    PleaseWait,                // status label after the exit was confirmed
    CloseGameLauncher,         // message box; Big5 in every language, never converted
    ZeroPercent,               // progress label
    ConnectedServer,           // hidden status line; carries the position (from 0)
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
// attempt number, the count or the position for the texts that carry one, and is ignored
// by the others. The simplified form is converted after the number is inserted.
// A text in three forms has none while the language is not chosen yet (`langCode` none of
// the three letters): the result is then empty with `encoding` 0, and the caller leaves its
// label or box as it was (see ChooseText).
LocalText GetText(MessageId id, char langCode, std::int64_t number = 0);

// As GetText, but nothing when `langCode` is not a language letter and `id` is a text in
// three forms; the texts in one form are given whatever `langCode` holds.
std::optional<LocalText> ChooseText(MessageId id, char langCode, std::int64_t number = 0);

// True for the texts stored in one form for every language.
bool IsSingleFormText(MessageId id);

}  // namespace orvane::text
