#include "ui/qt/agreement_dialog.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScreen>

#include "platform/user_prompt.h"
#include "ui/dialogs_charset.h"
#include "ui/qt/image_button.h"
#include "ui/qt/qt_prompt.h"
#include "ui/qt/skin.h"
#include "ui/skin_layout.h"
#include "ui/text/language.h"
#include "ui/text/messages.h"

namespace orvane::ui {
namespace {

void ShowCatalogueMessage(text::MessageId id) {
    const text::LocalText message = text::GetText(id, text::kEnglish);
    platform::UserPrompt().ShowMessage(message.bytes, CharsetOf(message));
}

}  // namespace

TForm3::TForm3(const AgreementDialogSetup& setup) {
    // Where the main window would be, then centred across and a third down the display.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        move(CentredWindowPosition(screen->size()));
    }
    // Both buttons work whatever the set-up achieves.
    connect(Image2, &TImageButton::released, this, [this](Qt::MouseButton) { done(Accepted); });
    connect(Image3, &TImageButton::released, this, [this](Qt::MouseButton) { done(Rejected); });

    SkinFailureReports reports;
    reports.background = [] { ShowCatalogueMessage(text::MessageId::AgreementBackgroundError); };
    reports.disagree = [] { ShowCatalogueMessage(text::MessageId::AgreementDisagreeError); };
    if (!LoadSkin(setup.appDir, reports)) {
        return;  // the rest of the set-up is skipped; the designed pictures stay
    }
    if (setup.showNews) {
        setup.showNews(setup.appDir + "bulletin.htm");
    }
}

void TForm3::SetAgreementText(const std::string& text) {
    // The text box breaks lines at LF only: bring CR LF and lone CR to that.
    std::string lines;
    lines.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            lines += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            lines += text[i];
        }
    }
    Memo1->clear();
    Memo1->setPlainText(DecodeText(lines, AgreementCharset()));
}

bool TForm3::ShowModal() {
    return exec() == Accepted;
}

void TForm3::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    TForm3View::keyPressEvent(event);
}

}  // namespace orvane::ui
