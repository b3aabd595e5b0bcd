#pragma once

// The server selection dialog TForm2: the skinned list of servers from isp0.dat with the
// any-server entry, the choice remembered in isp1.dat, and the confirm button Image1c.

#include <QPointer>
#include <string>

#include "ui/dialogs.h"
#include "ui/qt/server_dialog_view.h"
#include "ui/server_dialog_model.h"

namespace orvane::ui {

class TForm2 final : public TForm2View, public IServerDialog {
    Q_OBJECT

public:
    // Runs the set-up (FormCreate): the skin, then the lists and the preselection. A skin
    // bitmap that cannot be loaded is reported and ends the set-up: ServersLoaded() stays
    // false. `mainWindow` (may be null) is the window the dialog is laid over when shown.
    TForm2(const std::string& appDir, char langCode, QWidget* mainWindow);

    const ServerDialogModel& Model() const override { return m_model; }
    // Modal until the confirm button closes it (true), or Escape or the window's close
    // button (false: a Cancel).
    bool ShowModal() override;

protected:
    // FormShow: the dialog covers the main window exactly.
    void showEvent(QShowEvent* event) override;

private:
    void FillList();
    void ShowSelection();
    void OnListSelectionChanged();
    void Image1cMouseUp();

    ServerDialogModel m_model;
    QPointer<QWidget> m_mainWindow;
};

}  // namespace orvane::ui
