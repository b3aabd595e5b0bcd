#include "ui/win32/skin_window.h"

#include <algorithm>

#include "ui/win32/skin_control.h"

namespace orvane::ui::win32 {

namespace detail {

void DrawGauge(std::uint32_t* pixels, int w, int h, const SkinControl& c) {
    const auto colour = [](COLORREF r) {
        return 0xFF000000u | (GetRValue(r) << 16) | (GetGValue(r) << 8) | GetBValue(r);
    };
    const int filled = c.maximum > 0 ? static_cast<int>(c.width * c.progress / c.maximum) : 0;
    for (int y = std::max(0, c.top); y < std::min(h, c.top + c.height); ++y) {
        for (int x = std::max(0, c.left); x < std::min(w, c.left + c.width); ++x)
            pixels[static_cast<std::size_t>(y) * w + x] =
                x - c.left < filled ? colour(c.colour) : colour(c.backColour);
    }
}

}  // namespace detail

void SkinWindow::SetGauge(const std::string& gauge, std::int64_t maximum, std::int64_t progress) {
    Control& c = Find(gauge);
    c.maximum = std::max<std::int64_t>(0, maximum);
    c.progress = std::clamp<std::int64_t>(progress, 0, c.maximum);
    Invalidate(c);
}

std::int64_t SkinWindow::GaugeMaximum(const std::string& gauge) const {
    return Find(gauge).maximum;
}

std::int64_t SkinWindow::GaugeProgress(const std::string& gauge) const {
    return Find(gauge).progress;
}

}  // namespace orvane::ui::win32
