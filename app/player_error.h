#pragma once

// An error whose text the catalogue has in the player's language.

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/error.h"
#include "ui/text/language.h"
#include "ui/text/messages.h"

namespace orvane::app {

// Escapes like any Error; what() is the English form (for whatever catches a plain Error),
// Shown() the form the handler boundary shows, in the language of `langCode`.
class PlayerError : public Error {
public:
    PlayerError(text::MessageId id, char langCode, std::initializer_list<std::string_view> args)
        : Error(text::FormatText(id, text::kEnglish, args).bytes),
          m_shown(text::FormatText(id, langCode, args)) {}
    // A text formed elsewhere: `english` for what(), `shown` for the box.
    PlayerError(const std::string& english, text::LocalText shown)
        : Error(english), m_shown(std::move(shown)) {}
    const text::LocalText& Shown() const { return m_shown; }

private:
    text::LocalText m_shown;
};

}  // namespace orvane::app
