/*
 * Draws a two-colour bar whose valueChanged handler asks for a repaint when FillWidth differs from
 * the width paintEvent last recorded.
 */
#include "ui/qt/gauge.h"

#include <QPainter>

namespace orvane::ui {

TGauge::TGauge(QColor fill, QColor back, QWidget* parent)
    : QProgressBar(parent), m_fill(fill), m_back(back) {
    setTextVisible(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(this, &QProgressBar::valueChanged, this, [this] {
        if (FillWidth() != m_paintedWidth) {
            update();
        }
    });
}

int TGauge::FillWidth() const {
    const qint64 range = qint64(maximum()) - minimum();
    if (range <= 0) {
        return value() >= maximum() ? width() : 0;
    }
    // Worked in 64 bits so the product cannot overflow int, and rounded down: value 33 of 0 to 100
    // at width 250 gives 82 pixels.
    const qint64 done = qBound<qint64>(0, qint64(value()) - minimum(), range);
    return static_cast<int>(done * width() / range);
}

void TGauge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int fill = FillWidth();
    painter.fillRect(QRect(0, 0, fill, height()), m_fill);
    painter.fillRect(QRect(fill, 0, width() - fill, height()), m_back);
    m_paintedWidth = fill;
}

}  // namespace orvane::ui
