#pragma once

#include <string>

#include "ui/qt/skin_description_qt.h"

class QLabel;

namespace orvane::ui {

class TCoolForm;
class TImageButton;
class TPictureBox;

// Builds a window's controls as its stored description designs them.

// The background: designed picture, then the outline from the stored "Mask2" property (so the
// window is shaped before it is shown), then its size when the description gives one.
void SetUpCoolForm(TCoolForm* cool, const ControlDescription& control);
// A picture: designed picture, place, box, transparency.
void SetUpPicture(TPictureBox* picture, const ControlDescription& control);
// An image button: designed up picture, place and release behaviour (skin names are given
// when the skin is loaded, see LoadButtonSkin).
void SetUpButton(TImageButton* button, const ControlDescription& control);
// A label: font, colour, transparent background, place; presses go through to the window.
void SetUpLabel(QLabel* label, const ControlDescription& control);

// Gives the button its skin names and loads the up bitmap; throws orvane::Error (the loader's
// text) when it cannot. Places the button at its skin place when the description has one.
void LoadButtonSkin(TImageButton* button, const ControlDescription& control,
                    const std::string& appDir);

// Draws r from 0 to 3 and loads FTP\FTP_Bar<r>.bmp into the banner when that file exists;
// otherwise the banner keeps its picture. Throws orvane::Error for a file that exists but
// cannot be loaded.
void LoadBannerIfPresent(TPictureBox* banner, const std::string& appDir);

}  // namespace orvane::ui
