#pragma once

// The server dialog TForm2 and the agreement dialog TForm3 on the Windows API, behind the
// IDialogs seam: skinned windows from their stored descriptions, modal over the main window.

#include <windows.h>

#include <memory>
#include <string>

#include "ui/dialogs.h"
#include "ui/server_dialog_model.h"
#include "ui/win32/skin_window.h"

namespace orvane::ui::win32 {

class Win32ServerDialog final : public IServerDialog {
public:
    // Builds the dialog and runs its set-up: skin, then the model (isp0.dat, isp1.dat), the
    // list and the title. A skin file that cannot be loaded is reported and ends the set-up.
    Win32ServerDialog(const std::string& appDir, char langCode, HWND mainWindow);
    const ServerDialogModel& Model() const override { return m_model; }
    bool ShowModal() override;
    SkinWindow& Window() { return m_window; }

private:
    bool LoadSkin(const std::string& appDir);

    SkinWindow m_window;
    HWND m_mainWindow;
    ServerDialogModel m_model;
    bool m_done = false;
    bool m_confirmed = false;  // the confirm button ended it, not a close
};

class Win32AgreementDialog final : public IAgreementDialog {
public:
    explicit Win32AgreementDialog(const AgreementDialogSetup& setup);
    void SetAgreementText(const std::string& text) override;
    bool ShowModal() override;
    SkinWindow& Window() { return m_window; }

private:
    void LoadSkin(const std::string& appDir);

    SkinWindow m_window;
    bool m_done = false;
    bool m_agreed = false;
};

class Win32Dialogs final : public IDialogs {
public:
    // `mainWindow`: the owner of the dialogs (may be null).
    explicit Win32Dialogs(HWND mainWindow = nullptr) : m_mainWindow(mainWindow) {}
    void SetMainWindow(HWND mainWindow) { m_mainWindow = mainWindow; }
    std::unique_ptr<IServerDialog> CreateServerDialog(const std::string& appDir,
                                                      char langCode) override;
    std::unique_ptr<IAgreementDialog> CreateAgreementDialog(
        const AgreementDialogSetup& setup) override;

private:
    HWND m_mainWindow;
};

}  // namespace orvane::ui::win32
