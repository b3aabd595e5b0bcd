/*
 * Builds the server dialog's widgets and later dresses them with the skin files. The constructor
 * works from built-in pictures and fixed layout values, so the dialog has a complete look before
 * LoadSkin is called. LoadSkin then replaces pictures in place on the same widgets, which Qt
 * deletes with the dialog as their parent.
 */
#include "ui/server_dialog_view.h"

#include <QListWidget>

#include "platform/error.h"
#include "platform/user_prompt.h"
#include "ui/cool_form.h"
#include "ui/image_button.h"
#include "ui/skin.h"
#include "ui/skin_layout.h"
#include "ui/skin_style.h"

namespace orvane::ui {

namespace ls = layout::server;

TForm2View::TForm2View(QWidget* parent) : QDialog(parent) {
    setFixedSize(layout::kWindowWidth, layout::kWindowHeight);
    setModal(true);
    // The background is two pixels narrower than the window: the strip it leaves shows the
    // colour of the skin's rim.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0xd8, 0xb0, 0x5a));
    setPalette(palette);
    setAutoFillBackground(true);

    // Sibling widgets stack in the order they are created, so the background has to come first or
    // it would cover the pictures, the button and the list.
    CoolForm1 = new TCoolForm(this);
    CoolForm1->SetPicture(BuiltinPicture(layout::kBuiltinBackgroundServer));
    std::string error;
    CoolForm1->ReadMask2Property(StoredMask2(layout::kMask2Server), error);

    Image1 = new TPictureBox(this);
    Image1->SetAutoSize(true);
    Image1->SetPicture(BuiltinPicture(layout::kBuiltinLogo));
    Image1->move(0, 0);
    // Presses pass through the picture to what lies beneath it.
    Image1->setAttribute(Qt::WA_TransparentForMouseEvents);

    Image2 = new TPictureBox(this);
    Image2->setGeometry(ls::kBanner);
    Image2->SetPicture(BuiltinPicture(layout::kBuiltinBanner));
    Image2->setAttribute(Qt::WA_TransparentForMouseEvents);

    Image1c = new TImageButton(this);
    Image1c->SetBitmap(BuiltinPicture(ls::kImage1c.designed));
    Image1c->move(ls::kImage1c.left, ls::kImage1c.top);

    ListBox1 = new QListWidget(this);
    ListBox1->setGeometry(ls::kList);
    ListBox1->setFont(FixedPitchFont());
    // Lets the list measure one item and reuse the result, which holds because the style sheet
    // gives the items one fixed height.
    ListBox1->setUniformItemSizes(true);
    ListBox1->setStyleSheet(ListStyleSheet(ls::kListItemHeight));
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
}

TForm2View::~TForm2View() = default;

bool TForm2View::LoadSkin(const std::string& appDir) {
    try {
        // A failure further down does not undo the steps already done: if the button's bitmap
        // fails, the new background stays and the banner is not tried.
        CoolForm1->LoadPictureFromFile(appDir, ls::kBackground);
        CoolForm1->SetLeft(0);
        CoolForm1->SetWidth(ls::kBackgroundWidth);
        CoolForm1->SetHeight(layout::kWindowHeight);
        // LoadUp depends on the directory and names handed over here.
        Image1c->SetSkin(appDir, std::string(ls::kImage1c.up), std::string(ls::kImage1c.pressed));
        Image1c->LoadUp();
        Image1c->move(ls::kImage1c.left, ls::kImage1c.top);
        const std::string banner = std::string(layout::kBannerPrefix) + std::to_string(DrawBannerNumber()) +
                                   std::string(layout::kBannerSuffix);
        // A missing banner is no error and keeps the built-in one, while a file that exists but
        // cannot be loaded throws and makes the result false.
        if (SkinFileExists(appDir, banner)) Image2->LoadPictureFromFile(appDir, banner);
    } catch (const Error& e) {
        platform::UserPrompt().ShowMessage(e.what(), platform::Charset::Ascii);
        return false;
    }
    return true;
}

}  // namespace orvane::ui
