#pragma once

#include <QColor>
#include <QProgressBar>

namespace orvane::ui {

// Gauge1: a bar filled from the left in one colour over another, in proportion to its value,
// with no frame or text. It paints itself whole whenever its value moves the fill by a pixel:
// QProgressBar's own test for a repaint compares with the last painted value, and a label
// repainted over the bar at every block counts as a paint, so the bar outside the label
// would never be drawn again.
class TGauge final : public QProgressBar {
public:
    TGauge(QColor fill, QColor back, QWidget* parent);

    // The width of the fill at the current value, in pixels.
    int FillWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
    QColor m_back;
    int m_paintedWidth = -1;
};

}  // namespace orvane::ui
