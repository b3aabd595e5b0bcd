/*
 * Builds the server dialog's controls from the stored form description and later replaces their
 * designed pictures with skin files. What the controls do is left to the derived class. An Error
 * during construction reaches the caller, while LoadSkin turns one into a message and false.
 */
#include "ui/qt/server_dialog_view.h"

#include <QListWidget>

#include "platform/error.h"
#include "platform/user_prompt.h"
#include "ui/qt/cool_form.h"
#include "ui/qt/image_button.h"
#include "ui/qt/skin.h"
#include "ui/qt/skin_controls.h"
#include "ui/qt/skin_description_qt.h"
#include "ui/qt/skin_style.h"
#include "ui/skin_layout.h"

namespace orvane::ui {

namespace {

const FormDescription& Form() {
    return StoredForm(layout::kFormServer);
}

}  // namespace

TForm2View::TForm2View(QWidget* parent) : QDialog(parent) {
    const FormDescription& form = Form();
    setObjectName(QString::fromStdString(form.name));
    setWindowTitle(QString::fromStdString(form.caption));
    setFixedSize(form.width, form.height);
    setModal(true);
    if (form.color.valid) {
        // The background is narrower than the window: the strip it leaves shows this colour.
        QPalette palette = this->palette();
        // The palette is a copy of the current one, so only the window colour changes and the
        // other roles stay.
        palette.setColor(QPalette::Window, ToQColor(form.color));
        setPalette(palette);
        setAutoFillBackground(true);
    }

    // Comes first so that the pictures, the button and the list are stacked above the background.
    CoolForm1 = new TCoolForm(this);
    SetUpCoolForm(CoolForm1, form.Control("CoolForm1"));
    Image1 = new TPictureBox(this);
    SetUpPicture(Image1, form.Control("Image1"));
    Image2 = new TPictureBox(this);
    SetUpPicture(Image2, form.Control("Image2"));
    Image1c = new TImageButton(this);
    SetUpButton(Image1c, form.Control("Image1c"));

    const ControlDescription& list = form.Control("ListBox1");
    ListBox1 = new QListWidget(this);
    ApplyPlacement(ListBox1, list);
    if (list.font)
        ListBox1->setFont(ToQFont(*list.font));
    ListBox1->setUniformItemSizes(true);
    ListBox1->setStyleSheet(ListStyleSheet(list.itemHeight));
    // At most one row can be selected, which lets the derived class take the first selected item
    // as the choice.
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
}

TForm2View::~TForm2View() = default;

bool TForm2View::LoadSkin(const std::string& appDir) {
    const FormDescription& form = Form();
    const ControlDescription& background = form.Control("CoolForm1");
    try {
        CoolForm1->LoadPictureFromFile(appDir, background.skin);
        // It covers the window from its left edge, as wide as designed and full height.
        CoolForm1->SetLeft(0);
        // Loading a picture does not resize the control, so the size is set explicitly, and it no
        // longer follows the window. In a window 400 wide, a designed width of 380 leaves a strip
        // of 20; without a designed width there is no strip.
        CoolForm1->SetWidth(background.width.value_or(form.width));
        CoolForm1->SetHeight(form.height);
        // If this fails, the new background stays and the banner is not attempted.
        LoadButtonSkin(Image1c, form.Control("Image1c"), appDir);
        LoadBannerIfPresent(Image2, appDir);
    } catch (const Error& e) {
        platform::UserPrompt().ShowMessage(e.what(), platform::Charset::Ascii);
        return false;
    }
    return true;
}

}  // namespace orvane::ui
