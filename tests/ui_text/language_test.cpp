/*
 * Runs Windows language identifiers through GetLangCode and compares the letter it returns: 't',
 * 's' or 'n'.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "ui/text/language.h"

namespace orvane::text {
namespace {

TEST(GetLangCode, FollowsPrimaryAndSubLanguage) {
    struct Case {
        std::uint16_t languageId;
        char expected;
        const char* what;
    };
    // The low 10 bits are the primary language, the high 6 the sub-language: 0x0C04 is primary 4,
    // sub-language 3. Primary 4 gives 't' for sub-languages 1, 3 and 5 and 's' for the other ones
    // listed.
    const Case cases[] = {
        {0x0404, 't', "Chinese/Taiwan"},
        {0x0C04, 't', "Chinese/Hong Kong"},
        {0x1404, 't', "Chinese/Macau"},
        {0x0804, 's', "Chinese/People's Republic"},
        {0x1004, 's', "Chinese/Singapore"},
        {0x0004, 's', "Chinese, neutral sub-language"},
        {0x7C04, 's', "Chinese, traditional neutral (sub-language 31)"},
        {0x1804, 's', "Chinese, sub-language 6"},
        {0x0409, 'n', "English/United States"},
        {0x0809, 'n', "English/United Kingdom"},
        {0x0411, 'n', "Japanese"},
        {0x0412, 'n', "Korean"},
        {0x0000, 'n', "none reported: English/United States"},
        {0x0604, 'n', "primary 0x204 is not Chinese, whatever the sub-language"},
        {0xFFFF, 'n', "all bits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(GetLangCode(c.languageId), c.expected);
    }
}

}  // namespace
}  // namespace orvane::text
