#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::ui {

// A colour of a window description: "#rrggbb" or a colour name. `valid` is false where the
// description gives none.
struct Colour {
    bool valid = false;
    std::uint8_t red = 0, green = 0, blue = 0;

    bool operator==(const Colour&) const = default;
};

// "#rgb", "#rrggbb" or one of the usual colour names (black, navy, aqua, ...), without regard
// to case. Nothing for any other text.
std::optional<Colour> ParseColour(std::string_view text);

// The font of a control: the first installed family of the list, at a height in pixels.
struct FontDescription {
    std::vector<std::string> families;
    int pixels = 0;
    bool fixedPitch = false;
};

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
    std::string picture;                   // designed picture (stored resource path)
    std::string skin;                      // skin bitmap of a background or picture
    std::string up, pressed;               // skin bitmaps of an image button
    std::optional<int> skinLeft, skinTop;  // where the set-up places a button after loading it
    std::string mask2;                     // the outline property of a TCoolForm (resource path)
    Colour color, backColor;               // text or bar colour; background colour
    std::optional<FontDescription> font;
};

// A stored window description.
struct FormDescription {
    std::string name;
    std::string className;
    std::string caption;
    int width = 0;
    int height = 0;
    Colour color;  // the window's own background, where no control covers it
    std::vector<ControlDescription> controls;

    // The control of that name; throws orvane::Error when the description lacks it.
    const ControlDescription& Control(std::string_view controlName) const;
};

// Parses a description. False with the reason in `error` for malformed text, a field of the
// wrong type, a control without name or class, or a name used twice.
bool ParseFormDescription(std::string_view json, FormDescription& out, std::string& error);

// The description stored in the program's resources at `resourcePath` (see
// stored_resources.h), read once. Throws orvane::Error when it is missing or malformed (the
// program's own resources are broken).
const FormDescription& StoredForm(const char* resourcePath);

}  // namespace orvane::ui
