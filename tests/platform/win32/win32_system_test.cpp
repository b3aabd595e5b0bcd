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

// Sets the default value of the HTML command key for one scope and puts Wine's back after.
class ScopedHtmlCommand {
public:
    ScopedHtmlCommand() : m_saved(RegisteredHtmlCommand()) {
        m_opened = ::RegOpenKeyExA(HKEY_CLASSES_ROOT, "htmlfile\\shell\\open\\command", 0,
                                   KEY_READ | KEY_WRITE, &m_key) == ERROR_SUCCESS;
    }
    ~ScopedHtmlCommand() {
        if (m_opened) {
            Set(REG_SZ, m_saved.c_str(), m_saved.size() + 1);
            ::RegCloseKey(m_key);
        }
    }
    ScopedHtmlCommand(const ScopedHtmlCommand&) = delete;
    ScopedHtmlCommand& operator=(const ScopedHtmlCommand&) = delete;

    bool Opened() const { return m_opened; }
    bool Set(DWORD type, const void* data, std::size_t size) {
        return ::RegSetValueExA(m_key, nullptr, 0, type, static_cast<const BYTE*>(data),
                                static_cast<DWORD>(size)) == ERROR_SUCCESS;
    }
    bool Remove() { return ::RegDeleteValueA(m_key, nullptr) == ERROR_SUCCESS; }

private:
    std::string m_saved;
    HKEY m_key = nullptr;
    bool m_opened = false;
};

// One test, as the cases share the registry value: what a fresh Wine prefix registers, then
// the forms an installer may have left.
TEST(Win32Registry, TheHtmlCommandIsTheDefaultValueAsAString) {
    if (!RunningUnderWine()) {
        GTEST_SKIP() << "the program registered for HTML files differs from one Windows to the "
                        "next, and the test changes it; the value is known for Wine's fresh prefix";
    }
    // Wine's browser bridge, the program path in quotes.
    EXPECT_EQ(RegisteredHtmlCommand(), "\"C:\\windows\\system32\\winebrowser.exe\" \"%1\"");

    ScopedHtmlCommand command;
    ASSERT_TRUE(command.Opened());
    char root[MAX_PATH] = {};
    ASSERT_GT(::GetEnvironmentVariableA("SystemRoot", root, sizeof root), 0u);

    const std::string expandable = "\"%SystemRoot%\\browser.exe\" \"%1\"";
    ASSERT_TRUE(command.Set(REG_EXPAND_SZ, expandable.c_str(), expandable.size() + 1));
    EXPECT_EQ(RegisteredHtmlCommand(), '"' + std::string(root) + "\\browser.exe\" \"%1\"");

    // Stored without its terminating NUL, as some installers write it.
    const std::string bare = "\"C:\\Browser\\b.exe\"";
    ASSERT_TRUE(command.Set(REG_SZ, bare.data(), bare.size()));
    EXPECT_EQ(RegisteredHtmlCommand(), bare);

    const DWORD number = 1;
    ASSERT_TRUE(command.Set(REG_DWORD, &number, sizeof number));
    EXPECT_EQ(RegisteredHtmlCommand(), "");

    ASSERT_TRUE(command.Remove());
    EXPECT_EQ(RegisteredHtmlCommand(), "");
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
