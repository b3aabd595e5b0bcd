#pragma once

// The dialogs as windows: TForm2 and TForm3 on Qt.

#include <QPointer>
#include <QWidget>

#include "ui/dialogs.h"

namespace orvane::ui {

class QtDialogs final : public IDialogs {
public:
    // `mainWindow` (may be null, or set later) is the window the server dialog covers.
    explicit QtDialogs(QWidget* mainWindow = nullptr) : m_mainWindow(mainWindow) {}
    void SetMainWindow(QWidget* mainWindow) { m_mainWindow = mainWindow; }

    std::unique_ptr<IServerDialog> CreateServerDialog(const std::string& appDir,
                                                      char langCode) override;
    std::unique_ptr<IAgreementDialog> CreateAgreementDialog(
        const AgreementDialogSetup& setup) override;

private:
    QPointer<QWidget> m_mainWindow;
};

}  // namespace orvane::ui
