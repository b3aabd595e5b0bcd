#pragma once

#include <QString>

namespace orvane::ui {

// The look of the standard controls inside the skinned windows, matched to the default skin:
// light text on the dark panels the backgrounds draw for them.
QString ListStyleSheet(int itemHeight);
QString MemoStyleSheet();
QString NewsViewStyleSheet();

}  // namespace orvane::ui
