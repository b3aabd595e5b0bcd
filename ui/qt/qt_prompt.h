#pragma once

#include <QString>
#include <string_view>

#include "platform/user_prompt.h"

class QWidget;

namespace orvane::ui {

// Turns a text of legacy bytes into a display string: Big5, GB2312 or ASCII. This is the only
// place where the system's texts become Unicode. Bytes that do not decode show as U+FFFD.
QString DecodeText(std::string_view text, platform::Charset charset);

// The message seam on Qt: QMessageBox titled "Orvane Ftp", with OK, Abort or Yes/No.
class QtUserPrompt final : public platform::IUserPrompt {
public:
    static constexpr const char* kTitle = "Orvane Ftp";

    // `parent` may be null; boxes are application-modal either way.
    explicit QtUserPrompt(QWidget* parent = nullptr) : m_parent(parent) {}

    void ShowMessage(std::string_view text, platform::Charset charset) override;
    void ShowError(std::string_view text, platform::Charset charset) override;
    bool AskYesNo(std::string_view text, platform::Charset charset) override;

private:
    QWidget* m_parent;
};

}  // namespace orvane::ui
