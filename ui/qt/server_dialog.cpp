/*
 * Connects the server list and the confirm button to the dialog model. The constructor loads skin
 * and model and fills the list; after that, list changes go to the model, and releasing the button
 * confirms the choice and ends ShowModal.
 */
#include "ui/qt/server_dialog.h"

#include <QListWidget>
#include <QWindow>

#include "ui/dialogs_charset.h"
#include "ui/qt/image_button.h"
#include "ui/qt/qt_prompt.h"

namespace orvane::ui {

TForm2::TForm2(const std::string& appDir, char langCode, QWidget* mainWindow)
    : m_mainWindow(mainWindow) {
    if (!LoadSkin(appDir)) {
        return;
    }
    m_model.Load(appDir, langCode);
    if (!m_model.ServersLoaded()) {
        return;
    }
    // Filled before the signals are connected, so showing the preselection does not write it back
    // to the model.
    FillList();
    setWindowTitle(DecodeText(m_model.Title().bytes, CharsetOf(m_model.Title())));

    // The list drives the selection; a double click does nothing.
    connect(ListBox1, &QListWidget::itemSelectionChanged, this, &TForm2::OnListSelectionChanged);
    connect(Image1c, &TImageButton::released, this, [this](Qt::MouseButton) { Image1cMouseUp(); });
}

void TForm2::FillList() {
    ListBox1->clear();
    for (const text::LocalText& entry : m_model.Entries()) {
        ListBox1->addItem(DecodeText(entry.bytes, CharsetOf(entry)));
    }
    ShowSelection();
}

void TForm2::ShowSelection() {
    const int selected = m_model.SelectedIndex();
    if (selected == kNoSelection) {
        ListBox1->clearSelection();
        ListBox1->setCurrentRow(-1);
    } else {
        ListBox1->setCurrentRow(selected);
    }
}

void TForm2::OnListSelectionChanged() {
    const QList<QListWidgetItem*> items = ListBox1->selectedItems();
    m_model.Select(items.isEmpty() ? kNoSelection : ListBox1->row(items.front()));
}

void TForm2::Image1cMouseUp() {
    // The button has shown its up picture again; the choice is stored and the dialog ends.
    Image1c->hide();
    // Confirmed before accept() ends the modal loop, so the model is up to date when ShowModal
    // returns. Escape does not pass through here.
    m_model.Confirm();
    accept();
}

bool TForm2::ShowModal() {
    return exec() == QDialog::Accepted;
}

void TForm2::showEvent(QShowEvent* event) {
    if (m_mainWindow) {
        move(m_mainWindow->pos());
        // Window handles exist only once the native windows are created, so the link is made on
        // showing, not in the constructor.
        if (QWindow* own = windowHandle(); own && m_mainWindow->windowHandle()) {
            own->setTransientParent(m_mainWindow->windowHandle());
        }
    }
    TForm2View::showEvent(event);
}

}  // namespace orvane::ui
