#include "ui/win32/dialogs_win32.h"

// After windows.h, which it needs.
#include <commctrl.h>

#include "platform/error.h"
#include "platform/user_prompt.h"
#include "ui/dialogs_charset.h"
#include "ui/skin_layout.h"
#include "ui/text/language.h"
#include "ui/text/messages.h"
#include "ui/win32/text.h"

namespace orvane::ui::win32 {
namespace {

// The charset is taken from the returned text, not from the language asked for, because a text in
// one form keeps its own encoding.
void ShowCatalogueMessage(text::MessageId id) {
    const text::LocalText message = text::GetText(id, text::kEnglish);
    platform::UserPrompt().ShowMessage(message.bytes, CharsetOf(message));
}

void ShowErrorText(const Error& e) {
    platform::UserPrompt().ShowMessage(e.what(), platform::Charset::Ascii);
}

constexpr UINT_PTR kEscapeSubclassId = 0x4553;  // 'ES'

// Escape, wherever the dialog's key focus is (the list has it once clicked), asks the dialog
// to close as its close button does: `data` is the dialog's window.
LRESULT CALLBACK EscapeClosesProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                  UINT_PTR id, DWORD_PTR data) {
    switch (message) {
        case WM_KEYDOWN:
            if (wParam == VK_ESCAPE) {
                PostMessageW(reinterpret_cast<HWND>(data), WM_CLOSE, 0, 0);
                return 0;
            }
            break;
        case WM_NCDESTROY:
            RemoveWindowSubclass(hwnd, EscapeClosesProc, id);
            break;
        default:
            break;
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

void CloseOnEscape(HWND target, HWND dialog) {
    if (target)
        SetWindowSubclass(target, EscapeClosesProc, kEscapeSubclassId,
                          reinterpret_cast<DWORD_PTR>(dialog));
}

}  // namespace

Win32ServerDialog::Win32ServerDialog(const std::string& appDir, char langCode, HWND mainWindow)
    : m_window(StoredForm(layout::kFormServer), L"", mainWindow), m_mainWindow(mainWindow) {
    // Escape, the close button and Alt+F4 end it as a cancel: nothing stored.
    m_window.On().close = [this] { m_done = true; };
    CloseOnEscape(m_window.Handle(), m_window.Handle());
    if (!LoadSkin(appDir))
        return;
    m_window.SetChineseForm(ChineseFormOfLanguage(langCode));
    m_model.Load(appDir, langCode);
    if (!m_model.ServersLoaded())
        return;
    std::vector<std::wstring> items;
    for (const text::LocalText& entry : m_model.Entries())
        items.push_back(ToWide(entry.bytes, CharsetOf(entry)));
    m_window.SetListItems("ListBox1", items);
    CloseOnEscape(m_window.ChildHandle("ListBox1"), m_window.Handle());
    m_window.SetListSelection("ListBox1", m_model.SelectedIndex());
    SetWindowTextW(m_window.Handle(),
                   ToWide(m_model.Title().bytes, CharsetOf(m_model.Title())).c_str());
    m_window.On().listSelection = [this](int index) { m_model.Select(index); };
    m_window.On().release = [this](const std::string& button) {
        if (button != "Image1c")
            return;
        // The button has shown its up picture again; the choice is stored and the dialog ends.
        m_window.SetVisible("Image1c", false);
        m_model.Confirm();
        m_confirmed = true;
        m_done = true;
    };
}

// The first failure ends the loading: without a background, neither the button nor the banner is
// tried.
bool Win32ServerDialog::LoadSkin(const std::string& appDir) {
    try {
        m_window.LoadBackground(appDir);
        m_window.LoadButtonSkin("Image1c", appDir);
        m_window.LoadBannerIfPresent("Image2", appDir);
    } catch (const Error& e) {
        ShowErrorText(e);
        return false;
    }
    return true;
}

bool Win32ServerDialog::ShowModal() {
    if (m_mainWindow) {
        RECT r{};
        GetWindowRect(m_mainWindow, &r);
        m_window.MoveWindowTo(r.left, r.top);
    }
    m_done = false;
    m_confirmed = false;
    m_window.RunModal(m_done);
    m_window.Destroy();
    return m_confirmed;
}

Win32AgreementDialog::Win32AgreementDialog(const AgreementDialogSetup& setup)
    : m_window(StoredForm(layout::kFormAgreement), L"") {
    // Centred across and a third down the display.
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    // On a 1920 by 1080 display, a 600 by 480 window would go to left 660, top 200.
    m_window.MoveWindowTo((width - layout::kWindowWidth) / 2, (height - layout::kWindowHeight) / 3);
    // Both buttons work whatever the set-up achieves.
    m_window.On().release = [this](const std::string& button) {
        if (button == "Image2" || button == "Image3") {
            m_agreed = button == "Image2";
            m_done = true;
        }
    };
    // Closing the window counts as disagreeing.
    m_window.On().close = [this] {
        m_agreed = false;
        m_done = true;
    };
    LoadSkin(setup.appDir);
    // The path is plain concatenation, so appDir must end with a separator. The news is requested
    // here, before ShowModal runs the window.
    if (setup.showNews)
        setup.showNews(setup.appDir + "bulletin.htm");
}

void Win32AgreementDialog::LoadSkin(const std::string& appDir) {
    // The buttons press to their skin pictures even when their up pictures cannot be loaded.
    m_window.SetButtonSkinNames("Image2", appDir);
    m_window.SetButtonSkinNames("Image3", appDir);
    // A missing background is reported and loading goes on, whereas a failure in the next block
    // returns and leaves Image3 without its up picture and its skin position.
    try {
        m_window.LoadBackground(appDir);
    } catch (const Error&) {
        ShowCatalogueMessage(text::MessageId::AgreementBackgroundError);
    }
    try {
        m_window.LoadButtonSkin("Image2", appDir);
        m_window.LoadBannerIfPresent("Image4", appDir);
    } catch (const Error& e) {
        ShowErrorText(e);
        return;
    }
    try {
        m_window.LoadButtonUp("Image3");
    } catch (const Error&) {
        ShowCatalogueMessage(text::MessageId::AgreementDisagreeError);
    }
    const ControlDescription& disagree = m_window.Form().Control("Image3");
    const RECT box = m_window.Box("Image3");
    // Left and top fall back separately: a skin that gives only a left keeps the current top.
    m_window.Move("Image3", disagree.skinLeft.value_or(box.left),
                  disagree.skinTop.value_or(box.top));
}

void Win32AgreementDialog::SetAgreementText(const std::string& text) {
    m_window.SetChineseForm(ChineseFormOf(AgreementCharset(), ChineseForm::Traditional));
    m_window.SetMemoText("Memo1", ToWide(text, AgreementCharset()));
}

bool Win32AgreementDialog::ShowModal() {
    m_done = false;
    // Starts as a refusal, so only a release of Image2 can make the result true.
    m_agreed = false;
    m_window.RunModal(m_done);
    m_window.Destroy();
    return m_agreed;
}

std::unique_ptr<IServerDialog> Win32Dialogs::CreateServerDialog(const std::string& appDir,
                                                                char langCode) {
    return std::make_unique<Win32ServerDialog>(appDir, langCode, m_mainWindow);
}

std::unique_ptr<IAgreementDialog> Win32Dialogs::CreateAgreementDialog(
    const AgreementDialogSetup& setup) {
    return std::make_unique<Win32AgreementDialog>(setup);
}

}  // namespace orvane::ui::win32
