/*
 * Builds the agreement dialog's controls from its stored form description and, in a second step,
 * lays the skin from appDir over them. The constructor alone gives a complete dialog with the
 * designed pictures, and LoadSkin works on the controls it made. A failed background or disagree
 * picture lets the skinning go on, while a failure at the agree button or the banner stops it and
 * leaves the later steps undone.
 */
#include "ui/qt/agreement_dialog_view.h"

#include <QPlainTextEdit>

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
    return StoredForm(layout::kFormAgreement);
}

}  // namespace

TForm3View::TForm3View(QWidget* parent) : QDialog(parent) {
    const FormDescription& form = Form();
    setObjectName(QString::fromStdString(form.name));
    setWindowTitle(QString::fromStdString(form.caption));
    // Set before TCoolForm is created, because that control follows its parent's size from its
    // constructor on.
    setFixedSize(form.width, form.height);
    setModal(true);

    // Created first and lowered beneath its siblings, so the controls made after it appear on top
    // of the picture.
    CoolForm1 = new TCoolForm(this);
    SetUpCoolForm(CoolForm1, form.Control("CoolForm1"));
    Image1 = new TPictureBox(this);
    SetUpPicture(Image1, form.Control("Image1"));
    Image4 = new TPictureBox(this);
    SetUpPicture(Image4, form.Control("Image4"));

    const ControlDescription& memo = form.Control("Memo1");
    Memo1 = new QPlainTextEdit(this);
    ApplyPlacement(Memo1, memo);
    Memo1->setReadOnly(memo.readOnly);
    Memo1->setVerticalScrollBarPolicy(memo.verticalScrollBar ? Qt::ScrollBarAlwaysOn
                                                             : Qt::ScrollBarAsNeeded);
    if (memo.font)
        Memo1->setFont(ToQFont(*memo.font));
    Memo1->setStyleSheet(MemoStyleSheet());

    // The designed buttons, at their designed places; they keep the pressed bitmap on release.
    Image2 = new TImageButton(this);
    SetUpButton(Image2, form.Control("Image2"));
    Image3 = new TImageButton(this);
    SetUpButton(Image3, form.Control("Image3"));
}

TForm3View::~TForm3View() = default;

bool TForm3View::LoadSkin(const std::string& appDir, const SkinFailureReports& reports) {
    const FormDescription& form = Form();
    const ControlDescription& agree = form.Control("Image2");
    const ControlDescription& disagree = form.Control("Image3");
    const auto report = [](const std::function<void()>& own, const Error& e) {
        // Calling an empty std::function would throw bad_function_call, hence the test.
        if (own) {
            own();
        } else {
            platform::UserPrompt().ShowMessage(e.what(), platform::Charset::Ascii);
        }
    };
    // The buttons press to their skin pictures even when their up pictures cannot be loaded.
    Image2->SetSkin(appDir, agree.up, agree.pressed);
    Image3->SetSkin(appDir, disagree.up, disagree.pressed);
    try {
        CoolForm1->LoadPictureFromFile(appDir, form.Control("CoolForm1").skin);
    } catch (const Error& e) {
        report(reports.background, e);
    }
    try {
        // One guard covers both calls, so an Error from the banner also returns false, by then
        // with the agree button's skin loaded. The disagree button keeps its designed place in
        // either case.
        LoadButtonSkin(Image2, agree, appDir);
        LoadBannerIfPresent(Image4, appDir);
    } catch (const Error& e) {
        platform::UserPrompt().ShowMessage(e.what(), platform::Charset::Ascii);
        return false;
    }
    try {
        Image3->LoadUp();
    } catch (const Error& e) {
        report(reports.disagree, e);
    }
    // Runs even when LoadUp failed. Each coordinate falls back separately to the current one when
    // the description gives none.
    Image3->move(disagree.skinLeft.value_or(Image3->x()), disagree.skinTop.value_or(Image3->y()));
    return true;
}

}  // namespace orvane::ui
