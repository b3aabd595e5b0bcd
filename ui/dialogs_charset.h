#pragma once

// Which legacy encoding the dialogs' texts are decoded from at the Qt boundary.

#include "platform/user_prompt.h"
#include "ui/text/messages.h"

namespace orvane::ui {

// The encoding of a catalogue or list text by its language letter: 't' Big5, 's' GB2312,
// anything else ASCII.
platform::Charset CharsetOf(char encoding);
inline platform::Charset CharsetOf(const text::LocalText& text) {
    return CharsetOf(text.encoding);
}

// The agreement text is shown as the file holds it, in no encoding of its own: it is read
// the way the system's language reads legacy text, GB2312 on a simplified Chinese system and
// Big5 everywhere else (ASCII reads the same in both).
platform::Charset AgreementCharset();

}  // namespace orvane::ui
