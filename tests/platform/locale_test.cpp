/*
 * Checks how locale names become Windows language identifiers and, outside Windows, which
 * environment variable supplies the name. Both tests run a table through one function, with 0
 * standing for no language.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/locale.h"

namespace orvane::platform {
namespace {

TEST(LanguageIdFromLocaleName, MapsLocaleNames) {
    struct Case {
        const char* name;
        // The low ten bits hold the language and the bits above them the variant: 0x0C04 is
        // language 4, Chinese, with variant 3, and 0x0404 the same language with variant 1.
        std::uint16_t languageId;
    };
    // What follows '.' or '@' does not matter, nor do case and the choice of '-' or '_'. A
    // well-formed language without an identifier gives 0x1000, which keeps it apart from the 0 of
    // names that are malformed or name no language.
    const Case cases[] = {
        {"zh_TW", 0x0404},
        {"zh_TW.UTF-8", 0x0404},
        {"zh_TW.Big5", 0x0404},
        {"zh_HK.UTF-8", 0x0C04},
        {"zh_MO", 0x1404},
        {"zh_CN.GB2312", 0x0804},
        {"zh_SG.UTF-8", 0x1004},
        {"zh", 0x0804},
        {"zh_US", 0x0804},  // Chinese of another territory: simplified
        {"zh-TW", 0x0404},  // BCP 47 spelling
        {"ZH_tw", 0x0404},
        {"zh_TW@radical", 0x0404},
        {"en_US.UTF-8", 0x0409},
        {"en_GB.ISO-8859-1@euro", 0x0809},
        {"en", 0x0409},
        {"de_DE", 0x0407},
        {"ja_JP.eucJP", 0x0411},
        {"ko_KR.UTF-8", 0x0412},
        {"pt_BR", 0x0416},
        {"eo", 0x1000},  // a language without an identifier
        {"C", 0},
        {"C.UTF-8", 0},
        {"POSIX", 0},
        {"", 0},
        {".UTF-8", 0},
        {"_TW", 0},
        {"z h_TW", 0},
        {"zh_T1", 0},
        {"\xB9\x43\xC0\xB8", 0},
        {"toolonglanguage_XX", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LanguageIdFromLocaleName(c.name), c.languageId);
    }
}

#ifndef _WIN32
// On POSIX the locale comes from the environment, the first variable set deciding; Windows
// reports its thread locale instead.
TEST(ThreadLanguageId, TakesTheFirstOfLcAllLcMessagesAndLang) {
    struct Case {
        // A null pointer leaves the variable unset, while "" sets it to an empty value, which is
        // passed over in the same way. "C" does decide: it gives 0 although the later variables
        // name zh_TW.
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        std::uint16_t languageId;
    };
    const Case cases[] = {
        {"zh_TW.UTF-8", "zh_CN.UTF-8", "en_US.UTF-8", 0x0404},
        {"", "zh_CN.UTF-8", "zh_TW.UTF-8", 0x0804},
        {nullptr, nullptr, "zh_HK.UTF-8", 0x0C04},
        {"", "", "ja_JP.UTF-8", 0x0411},
        {"C", "zh_TW", "zh_TW", 0},
        {nullptr, nullptr, nullptr, 0},
    };
    // setenv must not be given a null value, hence the separate branch. Every row sets or unsets
    // all three variables, so nothing carries over from the row before.
    const auto set = [](const char* variable, const char* value) {
        if (value == nullptr) {
            unsetenv(variable);
        } else {
            setenv(variable, value, 1);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "-") + " " +
                     (c.lcMessages ? c.lcMessages : "-") + " " + (c.lang ? c.lang : "-"));
        set("LC_ALL", c.lcAll);
        set("LC_MESSAGES", c.lcMessages);
        set("LANG", c.lang);
        EXPECT_EQ(ThreadLanguageId(), c.languageId);
    }
}
#endif

}  // namespace
}  // namespace orvane::platform
