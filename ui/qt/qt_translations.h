#pragma once

// Qt's own texts (the message boxes' buttons, the context menus of the text views) in the
// player's language, from the translations the system ships with Qt.

#include <QString>

class QTranslator;

namespace orvane::ui {

// The folder Qt's translations are installed in (Debian: qt6-translations-l10n).
QString QtTranslationsFolder();

// Installs Qt's translation for the message language `langCode` ('t' Traditional Chinese,
// 's' Simplified Chinese; English needs none) from `folder` into the running application.
// Returns the translator (owned by the application), or null when none is needed or none is
// installed there: Qt's texts then stay English.
QTranslator* InstallQtTranslations(char langCode, const QString& folder = QtTranslationsFolder());

}  // namespace orvane::ui
