/*
 * Builds the style sheets for the list, memo and news controls from one small set of colours. Each
 * function fills a template and then appends the shared scroll bar rules, so the three controls
 * scroll with the same look.
 */
#include "ui/qt/skin_style.h"

namespace orvane::ui {

namespace {
// The scroll bar text below repeats this value as a literal, so a new panel colour has to be
// entered in both places.
constexpr const char* kPanel = "#0b1a2e";
constexpr const char* kText = "#e6eef8";
constexpr const char* kSelection = "#c99a2e";
constexpr const char* kSelectionText = "#101010";
constexpr const char* kScrollBar =
    "QScrollBar:vertical { background: #0b1a2e; width: 14px; margin: 0; }"
    "QScrollBar::handle:vertical { background: #3d6591; min-height: 24px; border-radius: 4px; "
    "margin: 2px; }"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }";
}  // namespace

QString ListStyleSheet(int itemHeight) {
    // The two-argument arg fills %1 and %2 in one pass, the number then takes the lowest marker
    // left, %3, and the last call fills %4 and %5; the calls have to stay in this order.
    return QStringLiteral(
               "QListWidget { background: %1; color: %2; border: 1px solid #3d6591; outline: 0; }"
               "QListWidget::item { height: %3px; padding: 0 4px; border: 0; }"
               "QListWidget::item:selected { background: %4; color: %5; }")
               .arg(kPanel, kText)
               .arg(itemHeight)
               .arg(kSelection, kSelectionText) +
           QString::fromLatin1(kScrollBar);
}

QString MemoStyleSheet() {
    return QStringLiteral(
               "QPlainTextEdit { background: %1; color: %2; border: 1px solid #3d6591; padding: "
               "2px; }")
               .arg(kPanel, kText) +
           QString::fromLatin1(kScrollBar);
}

QString NewsViewStyleSheet() {
    return QStringLiteral("QTextBrowser { background: %1; color: %2; border: 0; }")
               .arg(kPanel, kText) +
           QString::fromLatin1(kScrollBar);
}

}  // namespace orvane::ui
