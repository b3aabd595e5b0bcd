// Locale names to Windows language identifiers; shared by both systems so that the table
// is tested everywhere.

#include <array>
#include <string>

#include "platform/locale.h"

namespace orvane::platform {
namespace {

constexpr std::uint16_t kUnknownLanguage = 0x1000;  // LOCALE_CUSTOM_UNSPECIFIED
constexpr int kSubLanguageShift = 10;
constexpr std::uint16_t kSubDefault = 1;

// The primary language must fit in the low 10 bits, or it would run into the sub-language. Chinese
// with sub-language 1 gives 1 << 10 | 0x04 = 0x0404.
constexpr std::uint16_t MakeLangId(std::uint16_t primary, std::uint16_t sub) {
    return static_cast<std::uint16_t>(sub << kSubLanguageShift | primary);
}

struct Language {
    // Must be lower case: the lookup compares it with a language part folded to lower case.
    std::string_view code;  // ISO 639
    std::uint16_t primary;  // LANG_*
};

constexpr std::uint16_t kLangChinese = 0x04;
constexpr std::uint16_t kLangEnglish = 0x09;
constexpr std::uint16_t kLangPortuguese = 0x16;

// clang-format off
constexpr std::array<Language, 44> kLanguages = {{
    {"ar", 0x01}, {"bg", 0x02}, {"ca", 0x03}, {"zh", kLangChinese}, {"cs", 0x05}, {"da", 0x06},
    {"de", 0x07}, {"el", 0x08}, {"en", kLangEnglish}, {"es", 0x0A}, {"fi", 0x0B}, {"fr", 0x0C},
    {"he", 0x0D}, {"hu", 0x0E}, {"is", 0x0F}, {"it", 0x10}, {"ja", 0x11}, {"ko", 0x12},
    {"nl", 0x13}, {"nb", 0x14}, {"no", 0x14}, {"pl", 0x15}, {"pt", kLangPortuguese},
    {"ro", 0x18}, {"ru", 0x19}, {"hr", 0x1A}, {"sk", 0x1B}, {"sq", 0x1C}, {"sv", 0x1D},
    {"th", 0x1E}, {"tr", 0x1F}, {"ur", 0x20}, {"id", 0x21}, {"uk", 0x22}, {"be", 0x23},
    {"sl", 0x24}, {"et", 0x25}, {"lv", 0x26}, {"lt", 0x27}, {"fa", 0x29}, {"vi", 0x2A},
    {"hi", 0x39}, {"ms", 0x3E}, {"fil", 0x64},
}};
// clang-format on

struct Territory {
    // Ties the row to a language, so that a territory code counts only together with that
    // language: "CA" applies to English here and not to French.
    std::uint16_t primary;
    // Must be upper case, as the territory part is folded to upper case before the comparison.
    std::string_view code;  // ISO 3166
    std::uint16_t sub;      // SUBLANG_*
};

// Where the sub-language matters: Chinese decides the script, the rest is for fidelity.
constexpr std::array<Territory, 14> kTerritories = {{
    {kLangChinese, "TW", 0x01},
    {kLangChinese, "CN", 0x02},
    {kLangChinese, "HK", 0x03},
    {kLangChinese, "SG", 0x04},
    {kLangChinese, "MO", 0x05},
    {kLangEnglish, "US", 0x01},
    {kLangEnglish, "GB", 0x02},
    {kLangEnglish, "AU", 0x03},
    {kLangEnglish, "CA", 0x04},
    {kLangEnglish, "NZ", 0x05},
    {kLangEnglish, "IE", 0x06},
    {kLangEnglish, "ZA", 0x07},
    {kLangPortuguese, "BR", 0x01},
    {kLangPortuguese, "PT", 0x02},
}};

// Chinese of a territory not listed, or of none, is written in the simplified script.
constexpr std::uint16_t kChineseOtherSub = 0x02;

// Compares ranges instead of asking the C library, whose answer could depend on the current
// locale.
bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Works on a copy and changes ASCII letters only.
std::string Fold(std::string_view s, bool upper) {
    std::string out(s);
    for (char& c : out) {
        if (upper && c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (!upper && c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// True for an empty text, which lets a name without a territory, such as "de", pass the check.
bool AllLetters(std::string_view s) {
    for (char c : s) {
        if (!IsAsciiLetter(c))
            return false;
    }
    return true;
}

}  // namespace

// Cuts the name into language and territory, folds both to the case of the tables and looks them
// up. "zh_TW.UTF-8" becomes "zh" and "TW", then primary 0x04 and sub-language 0x01, which gives
// 0x0404.
std::uint16_t LanguageIdFromLocaleName(std::string_view name) {
    // language[_territory][.codeset][@modifier]; BCP 47's '-' is taken like '_'.
    name = name.substr(0, name.find_first_of(".@"));
    const std::size_t sep = name.find_first_of("_-");
    const std::string_view languagePart = name.substr(0, sep);
    // Without a separator, sep + 1 would wrap round to 0 and the language would be taken for the
    // territory as well.
    const std::string_view territoryPart =
        sep == std::string_view::npos ? std::string_view() : name.substr(sep + 1);
    // Must come before the table search: "C" is a well-formed single letter and would otherwise
    // end as kUnknownLanguage. The comparison is exact, before any folding.
    if (languagePart.empty() || languagePart == "C" || languagePart == "POSIX")
        return 0;
    // Only the first separator splits the name, so a second one stays in the territory part and
    // fails the letter test, as digits do: "es_419" gives 0.
    if (languagePart.size() > 3 || !AllLetters(languagePart) || !AllLetters(territoryPart))
        return 0;

    const std::string language = Fold(languagePart, false);
    const std::string territory = Fold(territoryPart, true);
    for (const Language& l : kLanguages) {
        if (l.code != language)
            continue;
        // An empty territory matches no row and falls through to the default below.
        for (const Territory& t : kTerritories) {
            if (t.primary == l.primary && t.code == territory)
                return MakeLangId(l.primary, t.sub);
        }
        // A known language keeps its primary identifier even when the territory is not listed:
        // "de_AT" gives 0x0407, and plain "zh" gives 0x0804.
        return MakeLangId(l.primary, l.primary == kLangChinese ? kChineseOtherSub : kSubDefault);
    }
    // Reached only by a well-formed name whose language is not in the table, so callers can tell
    // it from the 0 of a malformed one.
    return kUnknownLanguage;
}

}  // namespace orvane::platform
