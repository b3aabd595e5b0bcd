#pragma once

// The agreement dialog TForm3: the unscrambled agreement text in a read-only box, and the
// agree and disagree buttons, whose release ends the dialog.

#include "ui/dialogs.h"
#include "ui/qt/agreement_dialog_view.h"

namespace orvane::ui {

class TForm3 final : public TForm3View, public IAgreementDialog {
    Q_OBJECT

public:
    // Runs the set-up (FormCreate): placed centred on the primary display, then the skin;
    // a missing background or disagree picture is reported in the system's words and the
    // set-up goes on; a missing agree picture ends it (the designed pictures stay). At its
    // end the main window's news view is shown the kept news page.
    explicit TForm3(const AgreementDialogSetup& setup);

    // Memo1: emptied, then the text. CR, LF and CR LF all end lines.
    void SetAgreementText(const std::string& text) override;
    // Modal: OK once the agree button is released, Cancel for the disagree button or a
    // close by the system.
    bool ShowModal() override;

protected:
    // Only the two buttons answer: Escape does nothing.
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace orvane::ui
