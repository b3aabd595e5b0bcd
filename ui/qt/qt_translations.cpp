/*
 * Picks the Qt translation that matches the message language and installs it in the running
 * application, which must already exist.
 */
#include "ui/qt/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "ui/text/language.h"

namespace orvane::ui {

QString QtTranslationsFolder() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

QTranslator* InstallQtTranslations(char langCode, const QString& folder) {
    QString locale;
    if (langCode == text::kTraditional) {
        locale = QStringLiteral("zh_TW");
    } else if (langCode == text::kSimplified) {
        locale = QStringLiteral("zh_CN");
    } else {
        return nullptr;
    }
    // Owned by the application, so it lives as long as the texts it translates.
    auto* translator = new QTranslator(QCoreApplication::instance());
    // For 't' this looks for qtbase_zh_TW in the folder. A translator that failed to load is
    // deleted at once, since its parent would otherwise keep it until exit.
    if (!translator->load(QStringLiteral("qtbase_") + locale, folder)) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

}  // namespace orvane::ui
