#include "ui/qt/dialogs_qt.h"

#include "ui/qt/agreement_dialog.h"
#include "ui/qt/server_dialog.h"

namespace orvane::ui {

// The dialogs have no Qt parent: their owner is the caller's pointer, so nothing else may
// delete them. TForm2 still stays above the main window (see TForm2::showEvent).
std::unique_ptr<IServerDialog> QtDialogs::CreateServerDialog(const std::string& appDir,
                                                             char langCode) {
    return std::make_unique<TForm2>(appDir, langCode, m_mainWindow.data());
}

std::unique_ptr<IAgreementDialog> QtDialogs::CreateAgreementDialog(
    const AgreementDialogSetup& setup) {
    return std::make_unique<TForm3>(setup);
}

}  // namespace orvane::ui
