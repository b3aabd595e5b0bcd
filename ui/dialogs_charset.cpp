/*
 * Maps language letters to legacy charsets, and picks the agreement text's charset from the
 * current thread's language.
 */
#include "ui/dialogs_charset.h"

#include "platform/locale.h"
#include "ui/text/language.h"

namespace orvane::ui {

platform::Charset CharsetOf(char encoding) {
    switch (encoding) {
        case text::kTraditional:
            return platform::Charset::Big5;
        case text::kSimplified:
            return platform::Charset::Gb2312;
        default:
            return platform::Charset::Ascii;
    }
}

// Looked up at each call, so no earlier choice is remembered.
platform::Charset AgreementCharset() {
    return text::GetLangCode(platform::ThreadLanguageId()) == text::kSimplified
               ? platform::Charset::Gb2312
               : platform::Charset::Big5;
}

}  // namespace orvane::ui
