#pragma once

// The message language, chosen once per run from the system's language identifier.

#include <cstdint>

namespace orvane::text {

// The language letters: traditional Chinese (Big5), simplified Chinese (GB2312), English.
inline constexpr char kTraditional = 't';
inline constexpr char kSimplified = 's';
inline constexpr char kEnglish = 'n';

// True for one of the three language letters. Before the language is chosen `LangCode`
// holds none of them.
constexpr bool IsLangCode(char c) {
    return c == kTraditional || c == kSimplified || c == kEnglish;
}

// The language letter for a Windows language identifier (low 10 bits the primary language,
// the bits above the sub-language). Chinese of Taiwan, Hong Kong and Macau gives 't', any
// other Chinese 's', every other language 'n'. 0 (no language reported) counts as
// English/United States.
char GetLangCode(std::uint16_t languageId);

}  // namespace orvane::text
