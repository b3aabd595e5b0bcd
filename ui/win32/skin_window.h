#pragma once

// A skinned window on the Windows API, built from its stored description: the background
// (TCoolForm) with the outline from its "Mask2" property applied by SetWindowRgn, pictures,
// image buttons, labels and the gauge drawn by the window itself, and the standard controls
// (list, memo, news view) as child windows. A press on the background moves the window (the
// system does it: the background answers hit tests as a caption). The windows of the program
// (TForm1, TForm2, TForm3) compose their set-up steps from the operations here.
// Its operations are written one file per concern, as the Qt face's: the window
// (skin_window.cpp), its procedure (skin_window_proc.cpp), painting (skin_paint.cpp), the
// controls built from the description (skin_controls.cpp), the background (cool_form.cpp),
// pictures and image buttons (image_button.cpp), the gauge (gauge.cpp), the standard
// controls' look (skin_style.cpp), tool tips (tool_tip.cpp), the news view (news_view.cpp)
// and the system's HTML view it hosts (html_view.cpp).

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/news_text.h"
#include "ui/skin_description.h"
#include "ui/win32/font_chain.h"
#include "ui/win32/picture.h"

namespace orvane::ui::win32 {

namespace detail {
struct SkinControl;
}

class SkinWindow {
public:
    // What the window tells its owner. Every function may be empty.
    struct Events {
        // The left button was released over an image button (its click).
        std::function<void(const std::string& button)> click;
        // A mouse button was released over or away from a pressed image button, after the up
        // picture was loaded again (its release; not after a failed reload).
        std::function<void(const std::string& button)> release;
        // The system asks the window to close (Alt+F4, the task bar); the window stays until
        // Destroy().
        std::function<void()> close;
        std::function<void()> show;
        std::function<void()> resize;
        std::function<void()> timer;
        // The list's selection changed (kNoSelection-like -1 for none).
        std::function<void(int index)> listSelection;
        // A link of the news view was clicked.
        std::function<void(const std::string& href)> link;
    };

    // Builds the window hidden, from `form`, titled `title`, owned by `owner` (or top-level).
    // The outline is applied now, before the window is ever shown. Throws orvane::Error when
    // the description or its outline is broken (the program's own data).
    SkinWindow(const FormDescription& form, std::wstring title, HWND owner = nullptr);
    ~SkinWindow();
    SkinWindow(const SkinWindow&) = delete;
    SkinWindow& operator=(const SkinWindow&) = delete;

    HWND Handle() const { return m_hwnd; }
    Events& On() { return m_events; }
    const FormDescription& Form() const { return m_form; }

    // --- Skin ---------------------------------------------------------------------------
    // Loads the background's skin file; throws orvane::Error (the loader's text) and keeps
    // the previous picture when it cannot.
    void LoadBackground(const std::string& appDir);
    // Gives an image button its skin names and loads its up bitmap; throws like
    // LoadBackground. Moves it to its skin place when the description has one.
    void LoadButtonSkin(const std::string& button, const std::string& appDir);
    // Only the skin names (the button then presses to its skin pictures).
    void SetButtonSkinNames(const std::string& button, const std::string& appDir);
    // Loads the button's up bitmap again; throws like LoadBackground.
    void LoadButtonUp(const std::string& button);
    // Loads FTP\FTP_Bar<r>.bmp (r drawn from 0 to 3) into a picture when that file exists;
    // throws for one that exists but cannot be loaded.
    void LoadBannerIfPresent(const std::string& picture, const std::string& appDir);
    // Loads a picture control's skin file; throws like LoadBackground.
    void LoadPictureSkin(const std::string& picture, const std::string& appDir);

    // --- Controls -----------------------------------------------------------------------
    void SetVisible(const std::string& control, bool visible);
    bool IsVisible(const std::string& control) const;
    void Move(const std::string& control, int left, int top);
    // The control's box in window coordinates.
    RECT Box(const std::string& control) const;
    // The player's Chinese form: whose faces are tried first for a text of no known form
    // (the lists, the memo, ASCII labels, a news page in neither Big5 nor GB).
    void SetChineseForm(ChineseForm form);
    // A label's text; the label takes the size of the text, drawn in the first face of its
    // font that has all of its characters (`form`: whose Chinese faces come first).
    void SetLabelText(const std::string& label, std::wstring text,
                      std::optional<ChineseForm> form = std::nullopt);
    // The face a label's text is drawn in now ("" for a label without a font).
    std::wstring LabelFace(const std::string& label) const;
    const std::wstring& LabelText(const std::string& label) const;
    // The gauge's maximum and progress (progress is shown clamped to 0..maximum).
    void SetGauge(const std::string& gauge, std::int64_t maximum, std::int64_t progress);
    std::int64_t GaugeMaximum(const std::string& gauge) const;
    std::int64_t GaugeProgress(const std::string& gauge) const;
    // A tool tip over a control drawn by the window (a standard tool tip window): the system
    // shows it while the mouse rests on the control, and a new text replaces the one shown.
    // Nothing shows while the text is empty or the control hidden. Texts longer than
    // kMaxToolTipChars are cut there.
    void SetToolTip(const std::string& control, std::wstring text);
    // The text the tool tip window holds for the control ("" when it has none).
    std::wstring ToolTipText(const std::string& control) const;
    // The tool tip window, null until the first tool tip is set.
    HWND ToolTipWindow() const { return m_toolTip; }
    // The picture a control shows now (a button: as loaded, without key colour).
    const Picture& PictureOf(const std::string& control) const;
    // The skin file a button showed last ("" for a built-in picture).
    const std::string& ButtonCurrentName(const std::string& button) const;

    // The list child (TListBox): its entries and selection.
    void SetListItems(const std::string& list, const std::vector<std::wstring>& items);
    void SetListSelection(const std::string& list, int index);
    int ListSelection(const std::string& list) const;
    int ListCount(const std::string& list) const;
    HWND ChildHandle(const std::string& control) const;
    // The memo child (TMemo): its whole text (LF or CR LF line breaks).
    void SetMemoText(const std::string& memo, const std::wstring& text);
    std::wstring MemoText(const std::string& memo) const;
    // The news view (TWebBrowser): shows a local page. The system's HTML view is used when it
    // can be created; otherwise the page's text with its links. False when the file cannot be
    // read or is larger than kMaxNewsPageBytes; the view is then left as it was.
    bool ShowNewsPage(const std::string& control, const std::string& nativePath,
                      unsigned fallbackCodePage);
    // Shows an empty page.
    void ClearNewsPage(const std::string& control);
    // True when the news view shows the page through the system's HTML view.
    bool NewsUsesHtmlView(const std::string& control) const;
    // The code page the text view reads its page in.
    unsigned NewsCodePage(const std::string& control) const;
    // How far the text view is scrolled down, in pixels (0 at the top).
    int NewsScrollPosition(const std::string& control) const;
    // The lines the text view shows (empty with the HTML view).
    const std::vector<NewsLine>& NewsLines(const std::string& control) const;

    // --- Window -------------------------------------------------------------------------
    void MoveWindowTo(int left, int top);
    void Show();
    void Hide();
    // Destroys the window (idempotent).
    void Destroy();
    bool Destroyed() const { return m_hwnd == nullptr; }
    // Runs a modal loop over the owner (disabled meanwhile) until `done` is true or the
    // window is destroyed. A WM_QUIT met on the way is posted again for the outer loop.
    void RunModal(const bool& done);
    // Draws the window as it looks into 32-bit pixels (tests, screenshots).
    Picture Render() const;

private:
    using Control = detail::SkinControl;
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    Control& Find(const std::string& name);
    const Control& Find(const std::string& name) const;
    Control* ButtonAt(int x, int y);
    void Invalidate(const Control& control);
    void Paint(HDC dc);
    void Compose(std::uint32_t* pixels, HDC dc) const;
    void PressButton(Control& button);
    void ReleaseButton(Control& button, bool left, bool over);
    void SetButtonPicture(Control& button, Picture picture, std::string name);
    void UpdateToolRect(const Control& control);
    void RelayToToolTip(UINT message, WPARAM wParam, LPARAM lParam);

    FormDescription m_form;
    HWND m_hwnd = nullptr;
    HWND m_owner = nullptr;
    Events m_events;
    std::vector<std::unique_ptr<Control>> m_controls;
    Control* m_pressed = nullptr;
    HBRUSH m_panelBrush = nullptr;
    HWND m_toolTip = nullptr;
    ChineseForm m_chineseForm = ChineseForm::Traditional;
};

// The longest tool tip text kept; the tool tip window is read back with a buffer one larger.
inline constexpr std::size_t kMaxToolTipChars = 1023;

// The panel colours of the standard controls, matched to the default skin.
inline constexpr COLORREF kPanelColour = RGB(0x0b, 0x1a, 0x2e);
inline constexpr COLORREF kPanelTextColour = RGB(0xe6, 0xee, 0xf8);
inline constexpr COLORREF kLinkColour = RGB(0x7f, 0xc4, 0xff);
inline constexpr COLORREF kScrollThumbColour = RGB(0x3d, 0x65, 0x91);

}  // namespace orvane::ui::win32
