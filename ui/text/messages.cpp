#include "ui/text/messages.h"

#include <string_view>

#include "ui/text/big5.h"
#include "ui/text/language.h"
#include "ui/text/message_rows.h"

namespace orvane::text {
namespace {

// A value outside the enumeration (a cast of a wrong number) has no text.
const MessageRow* RowOf(MessageId id) {
    const auto index = static_cast<std::size_t>(id);
    return index < kMessageRows.size() ? &kMessageRows[index] : nullptr;
}

std::string Filled(const StoredText& text, std::int64_t number) {
    std::string s(text.head);
    if (text.counted) {
        s.append(std::to_string(number));
        s.append(text.tail);
    }
    return s;
}

// `form` with every %1 to %9 replaced by its argument (nothing for one not given); other
// bytes, a lone % among them, are copied. Big5 and GB2312 bytes never include '%' or a digit,
// so a place is never the half of a character.
std::string PutArguments(std::string_view form, std::initializer_list<std::string_view> args) {
    std::string text;
    text.reserve(form.size());
    for (std::size_t i = 0; i < form.size(); ++i) {
        const char c = form[i];
        // The size test keeps a % at the end from reading past the text. Only one digit is taken,
        // so %12 is the first argument followed by a 2, and %0 is copied as it stands.
        if (c == '%' && i + 1 < form.size() && form[i + 1] >= '1' && form[i + 1] <= '9') {
            const auto n = static_cast<std::size_t>(form[i + 1] - '1');
            // With two arguments, %2 gives n = 1 and is filled, while %3 gives n = 2 and vanishes
            // from the text.
            if (n < args.size()) {
                text.append(*(args.begin() + n));
            }
            // Steps over the digit, and the loop's own step passes the %. Inserted text is not
            // scanned again, so an argument that holds %2 appears as written.
            ++i;
            continue;
        }
        text.push_back(c);
    }
    return text;
}

}  // namespace

bool IsSingleFormText(MessageId id) {
    const MessageRow* row = RowOf(id);
    return row != nullptr && row->form != MessageForm::Three;
}

std::string_view MessageName(MessageId id) {
    const MessageRow* row = RowOf(id);
    return row != nullptr ? row->name : std::string_view();
}

std::size_t ArgumentCount(MessageId id) {
    const MessageRow* row = RowOf(id);
    return row != nullptr ? row->arguments : 0;
}

std::optional<LocalText> ChooseText(MessageId id, char langCode, std::int64_t number) {
    const MessageRow* row = RowOf(id);
    if (row != nullptr && row->form == MessageForm::English) {
        return LocalText{std::string(row->english.head), kEnglish};
    }
    if (row != nullptr && row->form == MessageForm::Big5) {
        return LocalText{std::string(row->traditional.head), kTraditional};
    }
    if (!IsLangCode(langCode)) {
        return std::nullopt;
    }
    if (row == nullptr) {
        return LocalText{std::string(), langCode};
    }
    switch (langCode) {
        case kTraditional:
            return LocalText{Filled(row->traditional, number), kTraditional};
        case kSimplified:
            // Converted after the number is in, so the digits pass through as they are.
            return LocalText{Big5ToGB(Filled(row->simplifiedFrom, number)), kSimplified};
        default:
            return LocalText{Filled(number == 1 ? row->englishOne : row->english, number),
                             kEnglish};
    }
}

// The text is chosen and, for simplified Chinese, converted before the arguments go in. They are
// copied byte for byte, so they must be plain ASCII or already in the encoding of the result. The
// places survive the conversion because % and the digits lie below 0xA1.
LocalText FormatText(MessageId id, char langCode, std::initializer_list<std::string_view> args) {
    // Without the fallback to English, GetText would give an empty three-form text while no
    // language is chosen, and the arguments would be lost with it.
    LocalText text = GetText(id, IsLangCode(langCode) ? langCode : kEnglish);
    text.bytes = PutArguments(text.bytes, args);
    return text;
}

// Turns the nothing of ChooseText into an empty text whose letter is '\0', which is none of the
// language letters. An id without a text also gives empty bytes once a language is chosen, but
// then with that language's letter.
LocalText GetText(MessageId id, char langCode, std::int64_t number) {
    if (std::optional<LocalText> text = ChooseText(id, langCode, number))
        return std::move(*text);
    return LocalText{std::string(), '\0'};
}

}  // namespace orvane::text
