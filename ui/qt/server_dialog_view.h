#pragma once

#include <QDialog>
#include <string>

class QListWidget;

namespace orvane::ui {

class TCoolForm;
class TImageButton;
class TPictureBox;

// The server selection dialog TForm2 as designed: skinned, borderless, 696 x 600, with the
// stored outline. Its behaviour (the server list, isp1.dat, the confirm action) belongs to the
// dialog class built on this view.
class TForm2View : public QDialog {
    Q_OBJECT

public:
    // Builds the dialog from its stored description (resources/forms/tform2.json); throws
    // orvane::Error when the program's own description is broken.
    explicit TForm2View(QWidget* parent = nullptr);
    ~TForm2View() override;

    // Set-up steps 1 to 3: background FTP\FTP_KAVRA_001b.bmp (694 wide, full height), the
    // confirm button's up bitmap at 322, 558, the banner FTP\FTP_Bar<r>.bmp when it exists.
    // A bitmap that cannot be loaded is reported through the message seam and ends the set-up
    // at that step: false. The list's place and font are set by the constructor.
    bool LoadSkin(const std::string& appDir);

    TCoolForm* CoolForm1 = nullptr;
    TPictureBox* Image1 = nullptr;  // fixed picture, top-left
    TPictureBox* Image2 = nullptr;  // banner, 657 x 117 box
    TImageButton* Image1c =
        nullptr;  // confirm; loads FTP\FTP_cool_e_H_001b.bmp on press, _D_ on release
    QListWidget* ListBox1 = nullptr;  // the visible list, 16 pixels per entry
};

}  // namespace orvane::ui
