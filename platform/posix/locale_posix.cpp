#include <cstdlib>

#include "platform/locale.h"

namespace orvane::platform {

std::uint16_t ThreadLanguageId() {
    // The order in which the C library itself decides the language of messages.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0')
            return LanguageIdFromLocaleName(value);
    }
    return 0;
}

}  // namespace orvane::platform
