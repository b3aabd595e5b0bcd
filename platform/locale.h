#pragma once

#include <cstdint>

namespace orvane::platform {

// The language identifier of the thread locale (Windows LANGID: low 10 bits the primary
// language, the bits above the sub-language), or 0 when the system reports none. On POSIX
// it is derived from LC_ALL, LC_MESSAGES and LANG, the first one set.
std::uint16_t ThreadLanguageId();

}  // namespace orvane::platform
