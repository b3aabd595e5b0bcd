/*
 * Picks the message language letter by splitting a Windows language identifier into primary
 * language and sub-language, with zero first replaced by 0x0409.
 */
#include "ui/text/language.h"

namespace orvane::text {
namespace {

constexpr std::uint16_t kEnglishUnitedStates = 0x0409;
constexpr std::uint16_t kPrimaryMask = 0x03FF;
constexpr int kSubLanguageShift = 10;
constexpr std::uint16_t kLangChinese = 0x04;
constexpr std::uint16_t kSubTaiwan = 1;
constexpr std::uint16_t kSubHongKong = 3;
constexpr std::uint16_t kSubMacau = 5;

}  // namespace

char GetLangCode(std::uint16_t languageId) {
    if (languageId == 0)
        languageId = kEnglishUnitedStates;
    const std::uint16_t primary = languageId & kPrimaryMask;
    // 0x0404 gives primary 4 and sub 1, so 't'; 0x0804 gives sub 2, so 's'.
    const std::uint16_t sub = languageId >> kSubLanguageShift;
    if (primary != kLangChinese)
        return kEnglish;
    if (sub == kSubTaiwan || sub == kSubHongKong || sub == kSubMacau)
        return kTraditional;
    return kSimplified;
}

}  // namespace orvane::text
