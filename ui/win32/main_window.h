#pragma once

// The main window TForm1 on the Windows API as designed: every control of its stored
// description at its place, the outline applied, the skin loaded on request. It holds no
// update logic; the launcher shell drives it (app/win32).

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/user_prompt.h"
#include "ui/win32/skin_window.h"

namespace orvane::ui::win32 {

class MainWindow {
public:
    // Builds the window hidden, titled `title`. Throws orvane::Error when the program's own
    // description is broken.
    explicit MainWindow(const std::wstring& title);

    SkinWindow& Window() { return m_window; }
    HWND Handle() const { return m_window.Handle(); }

    // Loads the skin from `appDir` (native, with trailing separator): background, the six
    // buttons' up bitmaps, a banner FTP\FTP_Bar<r>.bmp when it exists, the progress frame. A
    // bitmap that cannot be loaded is reported through the message seam and ends the set-up
    // at that step (the designed pictures stay): false.
    bool LoadSkin(const std::string& appDir);

    // A label's text of legacy bytes in `charset`, sized to it and centred over Gauge1.
    void SetLabelText(const std::string& label, std::string_view text, platform::Charset charset);
    // The gauge's tool tip (the run's overall progress) of legacy bytes in `charset`; it
    // changes in place while it is shown.
    void SetProgressToolTip(std::string_view text, platform::Charset charset);
    // Sets the label's left edge so that it is centred over Gauge1 (its top is untouched).
    void CentreOnGauge(const std::string& label);
    // Puts the news view at its place (left 22, top 164, right 675, bottom 498).
    void PlaceNewsView();
    // Shows a local HTML file in the news view; a page without its own charset declaration
    // is read as `fallback` (ASCII: the system's code page). False, leaving the view as it
    // was, when it cannot be read.
    bool ShowLocalPage(const std::string& nativePath, platform::Charset fallback);

private:
    SkinWindow m_window;
};

}  // namespace orvane::ui::win32
