/*
 * Reduces the calling thread's locale to its 16-bit language identifier.
 */
#include <windows.h>

#include "platform/locale.h"

namespace orvane::platform {

std::uint16_t ThreadLanguageId() {
    return LANGIDFROMLCID(::GetThreadLocale());
}

}  // namespace orvane::platform
