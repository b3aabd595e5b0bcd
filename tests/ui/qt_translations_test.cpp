// Qt's own texts in the player's language, from the translations Debian installs with Qt.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QTranslator>
#include <memory>

#include "tests/support/temp_dir.h"
#include "ui/qt/qt_prompt.h"
#include "ui/qt/qt_translations.h"

namespace orvane::ui {
namespace {

// The Yes and No buttons of the next question box, read while it is shown.
struct YesNoTexts {
    QString yes;
    QString no;
};

YesNoTexts AskAndRead() {
    YesNoTexts seen;
    QTimer::singleShot(0, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen = {box->button(QMessageBox::Yes)->text(), box->button(QMessageBox::No)->text()};
        box->button(QMessageBox::No)->click();
    });
    QtUserPrompt prompt;
    prompt.AskYesNo("?", platform::Charset::Ascii);
    return seen;
}

struct Uninstall {
    void operator()(QTranslator* t) const {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
};

TEST(QtTranslations, TheBoxButtonsSpeakThePlayersLanguage) {
    struct Row {
        char lang;
        const char* yes;  // what the button's text holds
        const char* no;
    } rows[] = {{'t', "是", "否"}, {'s', "是", "否"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lang);
        std::unique_ptr<QTranslator, Uninstall> installed(InstallQtTranslations(row.lang));
        ASSERT_TRUE(installed) << "no Qt translation in " << QtTranslationsFolder().toStdString()
                               << " (qt6-translations-l10n)";
        const YesNoTexts seen = AskAndRead();
        EXPECT_TRUE(seen.yes.contains(QString::fromUtf8(row.yes))) << seen.yes.toStdString();
        EXPECT_TRUE(seen.no.contains(QString::fromUtf8(row.no))) << seen.no.toStdString();
    }
    // Uninstalled again, the buttons are Qt's English ones.
    EXPECT_EQ(AskAndRead().yes, "&Yes");
}

TEST(QtTranslations, EnglishOrAFolderWithoutThemKeepsQtsEnglish) {
    EXPECT_EQ(InstallQtTranslations('n'), nullptr);
    test::TempDir empty;
    EXPECT_EQ(InstallQtTranslations('t', QString::fromStdString(empty.Path())), nullptr);
    EXPECT_EQ(AskAndRead().yes, "&Yes");
}

}  // namespace
}  // namespace orvane::ui
