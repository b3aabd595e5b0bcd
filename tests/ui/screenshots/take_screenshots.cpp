// take_screenshots OUTDIR: shows the three skinned windows with the default skin on a real X
// server (run under run_under_xvfb.sh) and saves what the server shows of each as
// OUTDIR/screenshot-main-drawn.png, -server.png and -agreement.png; the parts the window outline
// leaves out are transparent in the pictures.

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QTextBrowser>
#include <QThread>
#include <cstdio>

#include "ui/qt/agreement_dialog_view.h"
#include "ui/qt/cool_form.h"
#include "ui/qt/image_button.h"
#include "ui/qt/main_window_view.h"
#include "ui/qt/server_dialog_view.h"
#include "ui/skin_layout.h"

namespace {

// Twenty rounds of 25 ms give the window at least half a second to be mapped and painted, with
// events handled between the waits. A single processEvents() could return before the X server has
// shown anything.
void Settle() {
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(25);
    }
}

// Shows the window, grabs its rectangle from the screen, clears what lies outside its mask and
// saves a PNG. The result is false when the file cannot be written.
bool Shoot(QWidget& window, const QString& path) {
    window.move(40, 40);
    window.show();
    Settle();
    // Window id 0 means the whole screen, so the picture holds what the server really shows there,
    // including anything that covers the window. ARGB32 provides the alpha channel that the
    // clearing below needs.
    QImage shot = QGuiApplication::primaryScreen()
                      ->grabWindow(0, window.x(), window.y(), window.width(), window.height())
                      .toImage()
                      .convertToFormat(QImage::Format_ARGB32);
    // The mask is in window coordinates, which match the picture's because the grab starts at the
    // window's corner. A window without a mask returns an empty region, and its whole picture
    // would become transparent.
    const QRegion outline = window.mask();
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (!outline.contains(QPoint(x, y)))
                shot.setPixel(x, y, 0);
        }
    }
    // All windows are shot at the same place, so this one must be gone before the next is shown.
    window.hide();
    if (!shot.save(path, "PNG")) {
        std::fprintf(stderr, "take_screenshots: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Checked after QApplication is built, because that removes Qt's own options, such as
    // -platform, from argc and argv.
    if (argc != 2) {
        std::fprintf(stderr, "usage: take_screenshots OUTDIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const std::string skinDir = ORVANE_SOURCE_DIR "/resources/skin/";
    // A fixed seed makes whatever draws on std::rand() repeat from run to run; it has to come
    // before the windows are built.
    std::srand(1);
    bool ok = true;

    orvane::ui::TForm1View main;
    main.LoadSkin(skinDir);
    main.WebBrowser1->setHtml(QStringLiteral(
        "<h2 style='color:#f6e0a2'>Patch notes</h2>"
        "<p><b>Season of Embers</b> begins this week. The fire festival opens in every capital "
        "city, "
        "with new quests, a festival merchant and three new dungeons.</p>"
        "<ul><li>New dungeon: the Ember Halls (levels 40 to 50)</li>"
        "<li>Guild storage doubled</li><li>Many fixes to quests and item texts</li></ul>"
        "<p style='color:#9fb6d3'>Servers restart every Tuesday at 06:00.</p>"));
    // Matches the byte counts put into Label4 below: 15518924 of 38797312 is 40 percent.
    main.Gauge1->setValue(40);
    main.Label3->show();
    // Texts as an update run shows them: the files left, and the file with its bytes. The
    // README's pictures of the main window come from real runs (./dev demo), not from here.
    main.SetLabelText(main.Label3, "12files remain to be updated",
                      orvane::platform::Charset::Ascii);
    main.SetLabelText(main.Label4, "data\\map.dat 15518924 of 38797312",
                      orvane::platform::Charset::Ascii);
    // `&=` does not short-circuit, so a picture that fails leaves the others still to be taken,
    // and the failure shows in the exit code.
    ok &= Shoot(main, out + "/screenshot-main-drawn.png");

    orvane::ui::TForm2View server;
    server.LoadSkin(skinDir);
    server.setWindowTitle(QStringLiteral("Orvane Online Update"));
    for (const char* name :
         {"Orvane-Main", "Orvane-North", "Orvane-South", "Orvane-Asia", "Other"}) {
        server.ListBox1->addItem(QString::fromLatin1(name));
    }
    // Rows count from 0, so this selects Orvane-North; the entries have to be in the list first.
    server.ListBox1->setCurrentRow(1);
    ok &= Shoot(server, out + "/screenshot-server.png");

    orvane::ui::TForm3View agreement;
    agreement.LoadSkin(skinDir, {});
    agreement.Memo1->setPlainText(
        QStringLiteral("ORVANE ONLINE - PLAYER AGREEMENT\n\n"
                       "1. Your account is for your own use. Keep your password to yourself.\n"
                       "2. Do not use programs that change the game or its traffic.\n"
                       "3. Treat other players with respect; the game masters may suspend\n"
                       "   accounts that harass others.\n"
                       "4. Items and characters stay with the game; trading them for money\n"
                       "   outside the game is not allowed.\n\n"
                       "Choose Agree to go on, or Disagree to leave the updater."));
    ok &= Shoot(agreement, out + "/screenshot-agreement.png");
    // 1 stands for at least one picture that could not be saved; wrong usage returned 2 above.
    return ok ? 0 : 1;
}
