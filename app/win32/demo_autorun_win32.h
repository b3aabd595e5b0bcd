#pragma once

// The demo's hands on the Windows window: with ORVANE_DEMO_AUTORUN=1 in the environment the
// window plays the player itself. It confirms the server dialog, presses the update button
// once the check shows files to update, and the start button once it is shown, each by a
// press and release posted to the window as the mouse would; message boxes are answered Yes
// (OK) and written to standard error instead of being shown. With ORVANE_DEMO_SCREENSHOTS=DIR
// it saves the window's picture before each press in DIR. A run that has not ended after two
// minutes is closed.

#include <memory>

#include "platform/user_prompt.h"

namespace orvane::ui::win32 {
class MainWindow;
}

namespace orvane::app {

class IForm1View;
class TForm1;

class Win32DemoAutorun {
public:
    // The autorun the environment asks for, or null. It installs its own message seam for
    // its lifetime.
    static std::unique_ptr<Win32DemoAutorun> FromEnvironment(ui::win32::MainWindow& window,
                                                             TForm1& form, IForm1View& view);
    ~Win32DemoAutorun();

    // True when an error box was shown or the run had to be closed.
    bool Failed() const;

    struct State;

private:
    explicit Win32DemoAutorun(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

}  // namespace orvane::app
