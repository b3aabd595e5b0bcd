#pragma once

#include <QDialog>
#include <functional>
#include <string>

class QPlainTextEdit;

namespace orvane::ui {

class TCoolForm;
class TImageButton;
class TPictureBox;

// The agreement dialog TForm3 as designed: skinned, borderless, 696 x 600, with the stored
// outline; its buttons show their designed pictures at their designed places (agree 192, 560;
// disagree 444, 560) until the skin is loaded. Both buttons leave the pressed bitmap showing
// on release (the release closes the dialog). Its behaviour belongs to the dialog class built
// on this view.
class TForm3View : public QDialog {
    Q_OBJECT

public:
    // Builds the dialog from its stored description (resources/forms/tform3.json); throws
    // orvane::Error when the program's own description is broken.
    explicit TForm3View(QWidget* parent = nullptr);
    ~TForm3View() override;

    // Called when a guarded step fails; each reports the failure in its own words.
    struct SkinFailureReports {
        std::function<void()> background;  // FTP\FTP_KAVRA_002b.bmp could not be loaded
        std::function<void()> disagree;    // FTP\FTP_cool_h_D_001b.bmp could not be loaded
    };

    // Set-up steps 2 to 6: background (guarded), agree button (unguarded: its failure is
    // reported through the message seam with the loader's text and ends the set-up: false),
    // banner FTP\FTP_Bar<r>.bmp when it exists, disagree button (guarded). A guarded failure
    // calls its report (or, when empty, reports the loader's text) and the set-up goes on.
    bool LoadSkin(const std::string& appDir, const SkinFailureReports& reports);

    TCoolForm* CoolForm1 = nullptr;
    TPictureBox* Image1 = nullptr;    // fixed picture, top-left
    TPictureBox* Image4 = nullptr;    // banner, 654 x 116 box
    TImageButton* Image2 = nullptr;   // agree
    TImageButton* Image3 = nullptr;   // disagree
    QPlainTextEdit* Memo1 = nullptr;  // read-only agreement text
};

}  // namespace orvane::ui
