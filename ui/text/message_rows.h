#pragma once

// The rows of the catalogue, one per MessageId, generated from ui/text/messages.toml.

#include <array>
#include <cstddef>
#include <string_view>

#include "ui/text/message_id.h"

namespace orvane::text {

enum class MessageForm {
    Three,    // traditional and English stored, simplified made from the traditional
    English,  // one ASCII text for every language
    Big5,     // one Big5 text for every language, never converted
};

// A stored text: `head` alone, or `head`, the count, then `tail`.
struct StoredText {
    std::string_view head;
    std::string_view tail;
    bool counted = false;
};

struct MessageRow {
    std::string_view name;  // the identifier, as the table spells it
    MessageForm form = MessageForm::Three;
    std::size_t arguments = 0;  // %1 to this one
    StoredText traditional;     // Big5
    StoredText simplifiedFrom;  // the Big5 text the simplified one is converted from
    StoredText english;
    StoredText englishOne;  // the English text for a count of 1
};

// Indexed by MessageId.
extern const std::array<MessageRow, kMessageCount> kMessageRows;

}  // namespace orvane::text
