/*
 * Applies control descriptions to the widgets of a skinned window in two phases. The SetUp
 * functions work from built-in pictures and do not touch the skin directory; LoadButtonSkin and
 * LoadBannerIfPresent later replace those pictures with files from appDir. Optional places and
 * sizes that are absent leave the widget's current value alone, and an Error from the loaders
 * passes through to the caller.
 */
#include "ui/qt/skin_controls.h"

#include <QLabel>

#include "ui/qt/cool_form.h"
#include "ui/qt/image_button.h"
#include "ui/qt/skin.h"
#include "ui/skin_layout.h"

namespace orvane::ui {

void SetUpCoolForm(TCoolForm* cool, const ControlDescription& control) {
    cool->setObjectName(QString::fromStdString(control.name));
    if (!control.picture.empty())
        cool->SetPicture(BuiltinPicture(control.picture.c_str()));
    if (!control.mask2.empty()) {
        std::string error;
        cool->ReadMask2Property(StoredMask2(control.mask2.c_str()), error);
    }
    if (control.left)
        cool->SetLeft(*control.left);
    if (control.top)
        cool->SetTop(*control.top);
    if (control.width)
        cool->SetWidth(*control.width);
    if (control.height)
        cool->SetHeight(*control.height);
}

void SetUpPicture(TPictureBox* picture, const ControlDescription& control) {
    picture->SetAutoSize(control.autoSize);
    picture->SetTransparent(control.transparent);
    if (!control.picture.empty())
        picture->SetPicture(BuiltinPicture(control.picture.c_str()));
    // Placement follows SetPicture so that a width or height in the description is applied last.
    ApplyPlacement(picture, control);
    // Pictures are part of the background: a press on them moves the window.
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SetUpButton(TImageButton* button, const ControlDescription& control) {
    ApplyPlacement(button, control);
    button->SetReloadUpOnRelease(control.reloadUpOnRelease);
    if (!control.picture.empty())
        button->SetBitmap(BuiltinPicture(control.picture.c_str()));
}

void SetUpLabel(QLabel* label, const ControlDescription& control) {
    if (control.font)
        label->setFont(ToQFont(*control.font));
    // Without a valid colour the label keeps the palette it has; QLabel draws its text in the
    // WindowText role.
    if (control.color.valid) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, ToQColor(control.color));
        label->setPalette(palette);
    }
    if (control.transparent) {
        label->setAttribute(Qt::WA_TranslucentBackground);
        label->setAutoFillBackground(false);
    }
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    ApplyPlacement(label, control);
}

void LoadButtonSkin(TImageButton* button, const ControlDescription& control,
                    const std::string& appDir) {
    // SetSkin comes first because LoadUp takes no arguments and relies on the names given here. If
    // LoadUp throws, the move below does not happen and the button stays where it was.
    button->SetSkin(appDir, control.up, control.pressed);
    button->LoadUp();
    if (control.skinLeft || control.skinTop) {
        // Each coordinate falls back on its own: a skinLeft of 322 without a skinTop moves the
        // button across and keeps its y.
        button->move(control.skinLeft.value_or(button->x()), control.skinTop.value_or(button->y()));
    }
}

void LoadBannerIfPresent(TPictureBox* banner, const std::string& appDir) {
    // The number is drawn once, so a missing file is not followed by a try at another banner.
    const std::string name = std::string(layout::kBannerPrefix) +
                             std::to_string(DrawBannerNumber()) +
                             std::string(layout::kBannerSuffix);
    if (SkinFileExists(appDir, name))
        banner->LoadPictureFromFile(appDir, name);
}

}  // namespace orvane::ui
