#pragma once

// What the main window's logic (TForm1) tells its window. The window itself (Qt natively,
// Win32 on Windows, the console in headless mode) implements this and calls TForm1's handlers
// for its events; TForm1 never sees a toolkit. Message boxes and confirmations go through
// platform::UserPrompt(), the modal dialogs through ui::Dialogs().

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/user_prompt.h"

namespace orvane::app {

// The two labels over the progress gauge.
enum class Form1Label {
    Label3,  // status: connecting, results, counts, "please wait..."
    Label4,  // percent or byte counts of the transfer in progress
};

// One entry of an update run has been taken.
struct EntryProgress {
    std::size_t index = 0;  // 0-based, in the run's order
    std::size_t count = 0;  // entries of the run
    std::string localName;
    bool applied = false;  // the file was written and its version recorded
    std::string reason;    // why not, naming the file; empty when applied
    bool kept = false;     // applied without a download: the installed file already matched
};

// Width and height of the primary display, in pixels.
struct ScreenSize {
    int width = 0;
    int height = 0;
};

class IForm1View {
public:
    virtual ~IForm1View() = default;

    // --- Set-up -------------------------------------------------------------------------
    // Width and height of the primary display (for the 696 x 600 placement).
    virtual ScreenSize PrimaryScreenSize() = 0;
    // Moves the window's top-left corner; negative coordinates are allowed.
    virtual void MoveTo(int left, int top) = 0;
    // Loads the skin from `appDir` (native, with trailing separator) and lays out the
    // controls. A bitmap that cannot be loaded is reported by the view itself; false then.
    virtual bool LoadSkin(const std::string& appDir) = 0;

    // --- Labels -------------------------------------------------------------------------
    // Sets a label's text (legacy bytes in `charset`), sizes the label to it and centres it
    // over Gauge1 (CentreOnGauge), its top untouched.
    virtual void SetLabelText(Form1Label label, std::string_view text,
                              platform::Charset charset) = 0;
    virtual void SetLabelVisible(Form1Label label, bool visible) = 0;
    virtual void SetLabelTop(Form1Label label, int top) = 0;
    // Centres the label over Gauge1 again (left = gauge left + (gauge width - width) div 2).
    virtual void CentreOnGauge(Form1Label label) = 0;

    // --- Gauge, status line, buttons ----------------------------------------------------
    // The gauge's maximum (a byte total; a maximum of 0 shows an empty gauge).
    virtual void SetGaugeMax(std::int64_t maximum) = 0;
    // The gauge's progress; the view never shows more than the maximum.
    virtual void SetGaugeProgress(std::int64_t progress) = 0;
    virtual void SetGaugeVisible(bool visible) = 0;
    // The hidden status line StatusBar1 (diagnostics, ASCII).
    virtual void SetStatusText(std::string_view text) = 0;
    // Button1's enabled state as TForm1 decided it; the view mirrors it (it gates nothing in
    // the view: TForm1 keeps the state and tests it).
    virtual void SetButton1Enabled(bool enabled) = 0;
    // The start button Image3.
    virtual void SetStartVisible(bool visible) = 0;

    // --- News view ----------------------------------------------------------------------
    // Puts the news view at its place (left 22, top 164, right 675, bottom 498).
    virtual void PlaceNewsView() = 0;
    // Makes the news view visible and shows the local page at `path` (AppDir +
    // "bulletin.htm"); a missing file shows an empty page. Nothing remote is fetched.
    virtual void ShowNews(const std::string& path) = 0;

    // --- Window -------------------------------------------------------------------------
    // Hides the window (before the game starts).
    virtual void HideWindow() = 0;
    // Closes the window. The view runs TForm1::FormClose before this returns (as the
    // window's close event) and ends its event loop once control is back with it; a second
    // request while closing does nothing.
    virtual void CloseWindow() = 0;

    // --- Later additions ----------------------------------------------------------------
    // A tool tip over the gauge telling the run's overall progress ("3 of 12 files").
    virtual void SetProgressToolTip(std::string_view text) { (void)text; }
    // The same in the bytes of `charset` (the run's overall progress in the player's
    // language); a face that does not take other charsets gets the bytes as they are.
    virtual void SetProgressToolTip(std::string_view text, platform::Charset charset) {
        (void)charset;
        SetProgressToolTip(text);
    }
    // An entry of the run is done (the console face prints a line per file).
    virtual void ShowEntryDone(const EntryProgress& progress) { (void)progress; }
};

}  // namespace orvane::app
