#pragma once

#include <QColor>
#include <QFont>

#include "ui/skin_description.h"

class QWidget;

namespace orvane::ui {

// The description's colour as a QColor (invalid where the description gives none).
QColor ToQColor(const Colour& colour);

// The description's font as a QFont.
QFont ToQFont(const FontDescription& font);

// Places `widget` by the description's left, top, width and height (absent values are kept)
// and shows or hides it.
void ApplyPlacement(QWidget* widget, const ControlDescription& control);

}  // namespace orvane::ui
