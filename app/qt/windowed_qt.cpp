// The windowed run on Qt: opens the skinned main window. The connection and update check and
// the buttons' actions are the launcher shell's (TForm1) and are bound to this window's
// controls and signals.

#include <QApplication>
#include <QIcon>
#include <QScreen>
#include <cstdlib>
#include <ctime>

#include "app/windowed.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/user_prompt.h"
#include "ui/qt/main_window_view.h"
#include "ui/qt/qt_prompt.h"
#include "ui/qt/qt_pump.h"
#include "ui/qt/skin.h"

namespace orvane::app {

int RunWindowed(const Options& options) {
    // Qt reads its own options from the command line; the program's are parsed already.
    int argc = 1;
    char programName[] = "orvane";
    char* argv[] = {programName, nullptr};
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvane Ftp"));
    QApplication::setApplicationDisplayName(QStringLiteral("Orvane Ftp"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/builtin/icon.png")));

    orvane::ui::QtUserPrompt prompt;
    orvane::platform::SetUserPrompt(&prompt);
    orvane::ui::InstallQtPump();
    std::srand(static_cast<unsigned>(std::time(nullptr)));

    const std::string& appDir = options.appDir;
    int code = 1;
    try {
        orvane::ui::TForm1View window;
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            window.move(orvane::ui::CentredWindowPosition(screen->size()));
        }
        window.LoadSkin(appDir);
        window.show();
        code = QApplication::exec();
    } catch (const orvane::Error& e) {
        // Only the program's own window descriptions can fail here: nothing to show without them.
        prompt.ShowError(e.what(), orvane::platform::Charset::Ascii);
    }

    orvane::ui::RemoveQtPump();
    orvane::platform::SetUserPrompt(nullptr);
    return code;
}

}  // namespace orvane::app
