#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QStringList>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace orvane::ui {

// One control of a stored window description (resources/forms/*.json): where it sits, what
// it shows as designed, and which skin files it loads. Absent fields keep their defaults.
struct ControlDescription {
    std::string name;       // design name, e.g. "Image2"
    std::string className;  // e.g. "TImageButton"
    std::optional<int> left, top, width, height;
    bool visible = true;
    bool transparent = false;  // pictures: bottom-left colour left out; labels: no background
    bool autoSize = false;     // pictures: take the picture's size
    bool banner = false;       // loads FTP\FTP_Bar<r>.bmp when it exists
    bool readOnly = false;
    bool verticalScrollBar = false;        // "scrollBars": "vertical"
    bool reloadUpOnRelease = true;         // image buttons
    bool enabled = true;                   // timers
    int interval = 0;                      // timers, milliseconds
    int itemHeight = 0;                    // lists, pixels per entry
    std::string picture;                   // designed picture (Qt resource path)
    std::string skin;                      // skin bitmap of a background or picture
    std::string up, pressed;               // skin bitmaps of an image button
    std::optional<int> skinLeft, skinTop;  // where the set-up places a button after loading it
    std::string mask2;                     // the outline property of a TCoolForm (Qt resource path)
    QColor color, backColor;               // text or bar colour; background colour
    std::optional<QFont> font;
};

// A stored window description.
struct FormDescription {
    std::string name;
    std::string className;
    std::string caption;
    int width = 0;
    int height = 0;
    QColor color;  // the window's own background, where no control covers it
    std::vector<ControlDescription> controls;

    // The control of that name; throws orvane::Error when the description lacks it.
    const ControlDescription& Control(std::string_view controlName) const;
};

// Parses a description. False with the reason in `error` for malformed text, a field of the
// wrong type, a control without name or class, or a name used twice.
bool ParseFormDescription(std::string_view json, FormDescription& out, std::string& error);

// The description stored in the Qt resources at `resourcePath`, read once. Throws
// orvane::Error when it is missing or malformed (the program's own resources are broken).
const FormDescription& StoredForm(const char* resourcePath);

// Places `widget` by the description's left, top, width and height (absent values are kept)
// and shows or hides it.
void ApplyPlacement(QWidget* widget, const ControlDescription& control);

}  // namespace orvane::ui
