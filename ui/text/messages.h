#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "ui/text/message_id.h"

namespace orvane::text {

// The user's texts are byte strings in a legacy encoding, never Unicode. MessageId and
// kMessageCount come from the table ui/text/messages.toml, as do the texts themselves.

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

// The identifier of `id` as the table spells it; empty for a value that names no message.
std::string_view MessageName(MessageId id);

// How many arguments (%1 to %n) the text of `id` takes.
std::size_t ArgumentCount(MessageId id);

}  // namespace orvane::text
