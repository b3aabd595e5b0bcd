/*
 * Builds the modal agreement window from built-in pictures, then lets LoadSkin replace them with
 * pictures from the application's folder. The constructor yields a complete window before LoadSkin
 * touches any skin file, so a failed load still leaves something to show. LoadSkin gives up with
 * false when the agree button or the banner fails to load; a failed background or disagree button
 * is reported and loading goes on.
 */
#include "ui/agreement_dialog_view.h"

#include <QPlainTextEdit>

#include "platform/error.h"
#include "platform/user_prompt.h"
#include "ui/cool_form.h"
#include "ui/image_button.h"
#include "ui/skin.h"
#include "ui/skin_layout.h"
#include "ui/skin_style.h"

namespace orvane::ui {

namespace la = layout::agreement;

// The dialog owns its children through their Qt parent, and a later child lies over an earlier
// one, so the background has to be created first.
TForm3View::TForm3View(QWidget* parent) : QDialog(parent) {
    setFixedSize(layout::kWindowWidth, layout::kWindowHeight);
    setModal(true);

    CoolForm1 = new TCoolForm(this);
    CoolForm1->SetPicture(BuiltinPicture(layout::kBuiltinBackgroundMain));
    std::string error;
    CoolForm1->ReadMask2Property(StoredMask2(layout::kMask2Agreement), error);

    Image1 = new TPictureBox(this);
    Image1->SetAutoSize(true);
    Image1->SetPicture(BuiltinPicture(layout::kBuiltinLogo));
    Image1->move(0, 0);
    Image1->setAttribute(Qt::WA_TransparentForMouseEvents);

    Image4 = new TPictureBox(this);
    Image4->setGeometry(la::kBanner);
    Image4->SetPicture(BuiltinPicture(layout::kBuiltinBanner));
    Image4->setAttribute(Qt::WA_TransparentForMouseEvents);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setGeometry(la::kMemo);
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setFont(FixedPitchFont());
    Memo1->setStyleSheet(MemoStyleSheet());

    // The designed buttons: the pressed pictures are the skin's, the up pictures built in.
    Image2 = new TImageButton(this);
    Image2->SetReloadUpOnRelease(false);
    Image2->SetBitmap(BuiltinPicture(la::kImage2.designed));
    Image2->move(la::kDesignedAgree);
    Image3 = new TImageButton(this);
    Image3->SetReloadUpOnRelease(false);
    Image3->SetBitmap(BuiltinPicture(la::kImage3.designed));
    Image3->move(la::kDesignedDisagree);
}

TForm3View::~TForm3View() = default;

bool TForm3View::LoadSkin(const std::string& appDir, const SkinFailureReports& reports) {
    // Runs the caller's own report when one is set, otherwise shows the exception's text. The test
    // is needed because calling an empty std::function throws.
    const auto report = [](const std::function<void()>& own, const Error& e) {
        if (own) {
            own();
        } else {
            platform::UserPrompt().ShowMessage(e.what(), platform::Charset::Ascii);
        }
    };
    // The buttons press to their skin pictures even before their up pictures are loaded.
    Image2->SetSkin(appDir, std::string(la::kImage2.up), std::string(la::kImage2.pressed));
    Image3->SetSkin(appDir, std::string(la::kImage3.up), std::string(la::kImage3.pressed));
    try {
        CoolForm1->LoadPictureFromFile(appDir, la::kBackground);
    } catch (const Error& e) {
        report(reports.background, e);
    }
    try {
        Image2->LoadUp();
    } catch (const Error& e) {
        platform::UserPrompt().ShowMessage(e.what(), platform::Charset::Ascii);
        return false;
    }
    // Moved only after a good load, since the failure path above has already returned.
    Image2->move(la::kImage2.left, la::kImage2.top);
    try {
        const std::string banner = std::string(layout::kBannerPrefix) + std::to_string(DrawBannerNumber()) +
                                   std::string(layout::kBannerSuffix);
        // A missing banner file is no failure: the built-in picture stays. An Error while loading
        // an existing one ends the set-up.
        if (SkinFileExists(appDir, banner)) Image4->LoadPictureFromFile(appDir, banner);
    } catch (const Error& e) {
        platform::UserPrompt().ShowMessage(e.what(), platform::Charset::Ascii);
        return false;
    }
    try {
        Image3->LoadUp();
    } catch (const Error& e) {
        report(reports.disagree, e);
    }
    // Reached after a reported failure as well, so the button takes its skin position either way.
    Image3->move(la::kImage3.left, la::kImage3.top);
    return true;
}

}  // namespace orvane::ui
