/*
 * Converts byte texts to QString by their charset and shows them in application-modal boxes. Each
 * box blocks its caller in an event loop of its own, so timers and other events keep running and
 * the caller's objects may have changed when it returns.
 */
#include "ui/qt/qt_prompt.h"

#include <QMessageBox>
#include <QStringDecoder>

namespace orvane::ui {

QString DecodeText(std::string_view text, platform::Charset charset) {
    const QByteArrayView bytes(text.data(), static_cast<qsizetype>(text.size()));
    switch (charset) {
        case platform::Charset::Big5: {
            QStringDecoder decoder("Big5");
            // Whether this codec exists depends on the Qt build. Latin-1 maps each byte to one
            // character, so without the codec a two-byte character shows as two wrong ones instead
            // of vanishing.
            return decoder.isValid() ? QString(decoder(bytes)) : QString::fromLatin1(bytes);
        }
        case platform::Charset::Gb2312: {
            QStringDecoder decoder("GB2312");
            return decoder.isValid() ? QString(decoder(bytes)) : QString::fromLatin1(bytes);
        }
        case platform::Charset::Ascii:
            break;
    }
    // ASCII texts may carry file names in the file system's encoding.
    return QString::fromLocal8Bit(bytes);
}

void QtUserPrompt::ShowMessage(std::string_view text, platform::Charset charset) {
    QMessageBox box(QMessageBox::Information, QString::fromLatin1(kTitle),
                    DecodeText(text, charset), QMessageBox::Ok, m_parent);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void QtUserPrompt::ShowError(std::string_view text, platform::Charset charset) {
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(kTitle), DecodeText(text, charset),
                    QMessageBox::Abort, m_parent);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

bool QtUserPrompt::AskYesNo(std::string_view text, platform::Charset charset) {
    QMessageBox box(QMessageBox::Question, QString::fromLatin1(kTitle), DecodeText(text, charset),
                    QMessageBox::Yes | QMessageBox::No, m_parent);
    box.setDefaultButton(QMessageBox::Yes);
    box.setWindowModality(Qt::ApplicationModal);
    // Only Yes yields true; Escape or closing the box counts as No.
    return box.exec() == QMessageBox::Yes;
}

}  // namespace orvane::ui
