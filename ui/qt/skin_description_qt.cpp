/*
 * Converts descriptions of colours, fonts and places into their Qt counterparts and applies places
 * to widgets.
 */
#include "ui/qt/skin_description_qt.h"

#include <QStringList>
#include <QWidget>

namespace orvane::ui {

QColor ToQColor(const Colour& colour) {
    if (!colour.valid)
        return QColor();
    return QColor(colour.red, colour.green, colour.blue);
}

QFont ToQFont(const FontDescription& description) {
    QStringList families;
    for (const std::string& family : description.families)
        families << QString::fromStdString(family);
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(description.pixels);
    if (description.fixedPitch) {
        // The hint steers Qt's substitute towards a monospaced face when none of the named
        // families is installed.
        font.setStyleHint(QFont::TypeWriter);
        font.setFixedPitch(true);
    }
    return font;
}

void ApplyPlacement(QWidget* widget, const ControlDescription& control) {
    widget->setObjectName(QString::fromStdString(control.name));
    // The current geometry supplies what the description omits: with left 10 and nothing else
    // given, a widget at 0, 0 sized 100 x 30 ends at 10, 0 with the same size.
    const QRect g = widget->geometry();
    widget->setGeometry(control.left.value_or(g.x()), control.top.value_or(g.y()),
                        control.width.value_or(g.width()), control.height.value_or(g.height()));
    widget->setVisible(control.visible);
}

}  // namespace orvane::ui
