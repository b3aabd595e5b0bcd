#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "platform/browser.h"
#include "platform/locale.h"
#include "platform/window_lookup.h"
#include "tests/platform/win32/helper_process.h"

// The registry, the thread locale and the window list, as the platform layer reads them.
namespace orvane::platform {
namespace {

bool RunningUnderWine() {
    const HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

TEST(Win32Registry, TheHtmlCommandIsTheRegisteredDefaultValue) {
    if (!RunningUnderWine()) {
        GTEST_SKIP() << "the program registered for HTML files differs from one Windows to the "
                        "next; the value is known only for Wine's fresh prefix";
    }
    // What a fresh Wine prefix registers: its browser bridge, the program path in quotes.
    EXPECT_EQ(RegisteredHtmlCommand(), "\"C:\\windows\\system32\\winebrowser.exe\" \"%1\"");
}

TEST(Win32Registry, TheKeyOpensWithTheLeadingBackslashAsWithout) {
    // The key is known as "\htmlfile\shell\open\command"; below HKEY_CLASSES_ROOT Windows NT
    // (and Wine) read the leading backslash as the root, so both spellings name one key.
    for (const char* name :
         {"\\htmlfile\\shell\\open\\command", "htmlfile\\shell\\open\\command"}) {
        SCOPED_TRACE(name);
        HKEY key = nullptr;
        ASSERT_EQ(::RegOpenKeyExA(HKEY_CLASSES_ROOT, name, 0, KEY_READ, &key), ERROR_SUCCESS);
        ::RegCloseKey(key);
    }
}

// Sets the calling thread's locale for one scope.
class ScopedThreadLocale {
public:
    explicit ScopedThreadLocale(LANGID language) : m_previous(::GetThreadLocale()) {
        m_set = ::SetThreadLocale(MAKELCID(language, SORT_DEFAULT)) != 0;
    }
    ~ScopedThreadLocale() { ::SetThreadLocale(m_previous); }
    ScopedThreadLocale(const ScopedThreadLocale&) = delete;
    ScopedThreadLocale& operator=(const ScopedThreadLocale&) = delete;
    bool Set() const { return m_set; }

private:
    LCID m_previous;
    bool m_set = false;
};

TEST(Win32Locale, TheLanguageIdentifierFollowsTheThreadLocale) {
    const struct {
        const char* name;
        LANGID language;
    } rows[] = {
        {"Chinese (Taiwan)", MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL)},
        {"Chinese (Hong Kong)", MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_HONGKONG)},
        {"Chinese (Macau)", MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_MACAU)},
        {"Chinese (PRC)", MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED)},
        {"Chinese (Singapore)", MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SINGAPORE)},
        {"English (United States)", MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)},
        {"Japanese", MAKELANGID(LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ScopedThreadLocale locale(row.language);
        ASSERT_TRUE(locale.Set());
        EXPECT_EQ(ThreadLanguageId(), row.language);
    }
}

TEST(Win32WindowLookup, FindsAnotherProcesssWindowByTitleAndShowsIt) {
    const std::string title = "OVftpup test " + std::to_string(::GetCurrentProcessId());
    test::ChildProcess helper('"' + test::HelperPath() + "\" window \"" + title + '"');
    ASSERT_TRUE(helper.Started());
    HWND window = nullptr;
    ASSERT_TRUE(test::WaitUntil([&] {
        window = ::FindWindowA(nullptr, title.c_str());
        return window != nullptr;
    }));
    EXPECT_FALSE(::IsWindowVisible(window));

    EXPECT_TRUE(ActivateWindowByTitle(title));
    EXPECT_TRUE(::IsWindowVisible(window));
    // Only the exact title counts.
    EXPECT_FALSE(ActivateWindowByTitle(title + " "));
    EXPECT_FALSE(ActivateWindowByTitle(title.substr(0, title.size() - 1)));

    ::PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(helper.WaitForExit());
}

}  // namespace
}  // namespace orvane::platform
