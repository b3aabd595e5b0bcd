// The windowed run on Qt: the application, the message seams (boxes, dialogs, the pump), the
// skinned main window with TForm1 behind it, and the event loop until the window closes.

#include <QApplication>
#include <QIcon>
#include <cstdlib>
#include <ctime>
#include <memory>

#if ORVANE_DEMO_HOOKS
#include "app/qt/demo_autorun.h"
#endif
#include "app/qt/form1_view_qt.h"
#include "app/tform1.h"
#include "app/windowed.h"
#include "platform/error.h"
#include "platform/locale.h"
#include "platform/user_prompt.h"
#include "ui/dialogs.h"
#include "ui/qt/dialogs_qt.h"
#include "ui/qt/main_window_view.h"
#include "ui/qt/qt_prompt.h"
#include "ui/qt/qt_pump.h"
#include "ui/qt/qt_translations.h"
#include "ui/text/language.h"

namespace orvane::app {

int RunWindowed(const Options& options) {
    // Qt reads its own options from the command line; the program's are parsed already.
    int argc = 1;
    char programName[] = "orvane";
    char* argv[] = {programName, nullptr};
    QApplication app(argc, argv);
    // The application title. No display name is set: Qt would append it to every window
    // title, and the main window must be titled exactly kMainWindowTitle for a second copy
    // to find it.
    QApplication::setApplicationName(QString::fromUtf8(
        kApplicationTitle.data(), static_cast<qsizetype>(kApplicationTitle.size())));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/builtin/icon.png")));
    // Qt's own buttons (Yes/No of the boxes) in the language of the program's texts.
    ui::InstallQtTranslations(text::GetLangCode(platform::ThreadLanguageId()));

    ui::QtUserPrompt prompt;
    platform::IUserPrompt* previousPrompt = platform::SetUserPrompt(&prompt);
    ui::QtDialogs dialogs;
    ui::IDialogs* previousDialogs = ui::SetDialogs(&dialogs);
    ui::InstallQtPump();
    std::srand(static_cast<unsigned>(std::time(nullptr)));

    int code = 1;
    try {
        ui::TForm1View window;
        dialogs.SetMainWindow(&window);
        QtForm1View view(window);
        TForm1 form(view, options.appDir);
        view.Bind(form);
#if ORVANE_DEMO_HOOKS
        std::unique_ptr<DemoAutorun> autorun = DemoAutorun::FromEnvironment(view, form);
#endif
        form.FormCreate();
        window.show();
        code = QApplication::exec();
        form.FormDestroy();
#if ORVANE_DEMO_HOOKS
        if (autorun && autorun->Failed())
            code = 1;
#endif
    } catch (const Error& e) {
        // Only the program's own window descriptions can fail here: nothing to show without them.
        prompt.ShowError(e.what(), platform::Charset::Ascii);
    }

    ui::RemoveQtPump();
    ui::SetDialogs(previousDialogs);
    platform::SetUserPrompt(previousPrompt);
    return code;
}

}  // namespace orvane::app
