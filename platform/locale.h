#pragma once

#include <cstdint>
#include <string_view>

namespace orvane::platform {

// The language identifier of the thread locale (Windows LANGID: low 10 bits the primary
// language, the bits above the sub-language), or 0 when the system reports none. On POSIX
// it is derived from LC_ALL, LC_MESSAGES and LANG, the first one set.
std::uint16_t ThreadLanguageId();

// The Windows language identifier for a POSIX locale name such as "zh_TW.UTF-8",
// "en_GB@euro" or "de": the language and territory decide, codeset and modifier do not.
// 0 for "C", "POSIX" and an empty or malformed name; 0x1000 (the identifier Windows gives a
// locale it has none for) for a language it does not know.
std::uint16_t LanguageIdFromLocaleName(std::string_view name);

}  // namespace orvane::platform
