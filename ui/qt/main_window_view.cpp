/*
 * Builds the main window from its stored description, then lets its owner skin it, show a local
 * page and set the label texts. The constructor creates the controls that the other methods use
 * through the public pointers. LoadSkin and PlaceNewsView read the same description again for file
 * names and places. Show, resize and close events go out as signals, so behaviour is attached from
 * outside.
 */
#include "ui/qt/main_window_view.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <initializer_list>
#include <utility>

#include "platform/error.h"
#include "ui/qt/cool_form.h"
#include "ui/qt/gauge.h"
#include "ui/qt/image_button.h"
#include "ui/qt/qt_prompt.h"
#include "ui/qt/skin.h"
#include "ui/qt/skin_controls.h"
#include "ui/qt/skin_description_qt.h"
#include "ui/qt/skin_style.h"
#include "ui/skin_layout.h"

namespace orvane::ui {

namespace {

const FormDescription& Form() {
    return StoredForm(layout::kFormMain);
}

}  // namespace

TForm1View::TForm1View(QWidget* parent) : QWidget(parent) {
    const FormDescription& form = Form();
    setObjectName(QString::fromStdString(form.name));
    setWindowTitle(QString::fromStdString(form.caption));
    setFixedSize(form.width, form.height);

    // Siblings created later are stacked above earlier ones, so the background, which fills the
    // window, has to come first or it would cover the other controls.
    CoolForm1 = new TCoolForm(this);
    SetUpCoolForm(CoolForm1, form.Control("CoolForm1"));

    Image8 = new TPictureBox(this);
    SetUpPicture(Image8, form.Control("Image8"));
    Image9 = new TPictureBox(this);
    SetUpPicture(Image9, form.Control("Image9"));

    WebBrowser1 = new QTextBrowser(this);
    // A clicked link does not replace the page in the view; it is only announced through the
    // browser's anchorClicked signal.
    WebBrowser1->setOpenLinks(false);
    WebBrowser1->setFrameShape(QFrame::NoFrame);
    WebBrowser1->setStyleSheet(NewsViewStyleSheet());
    ApplyPlacement(WebBrowser1, form.Control("WebBrowser1"));

    Image5 = new TPictureBox(this);
    SetUpPicture(Image5, form.Control("Image5"));

    const ControlDescription& gauge = form.Control("Gauge1");
    Gauge1 = new TGauge(ToQColor(gauge.color), ToQColor(gauge.backColor), this);
    ApplyPlacement(Gauge1, gauge);
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);

    Label3 = new QLabel(this);
    SetUpLabel(Label3, form.Control("Label3"));
    Label4 = new QLabel(this);
    SetUpLabel(Label4, form.Control("Label4"));

    // In the description's order: the start button comes last and lies over the update button.
    for (const ControlDescription& control : form.controls) {
        if (control.className != "TImageButton")
            continue;
        auto* button = new TImageButton(this);
        SetUpButton(button, control);
        if (control.name == "Image2")
            Image2 = button;
        if (control.name == "Image1")
            Image1 = button;
        if (control.name == "Image7")
            Image7 = button;
        if (control.name == "Image6")
            Image6 = button;
        if (control.name == "Image4")
            Image4 = button;
        if (control.name == "Image3")
            Image3 = button;
    }
    for (QWidget* button :
         std::initializer_list<QWidget*>{Image2, Image1, Image7, Image6, Image4, Image3}) {
        // A name absent from the description leaves its pointer null without any error in the loop
        // above, so it is caught here, before LoadSkin or a caller uses the pointer.
        if (!button)
            throw Error("window description TForm1 lacks an image button");
    }

    Button1 = new QPushButton(this);
    ApplyPlacement(Button1, form.Control("Button1"));
    Button4 = new QPushButton(this);
    ApplyPlacement(Button4, form.Control("Button4"));
    ListBox1 = new QListWidget(this);
    ApplyPlacement(ListBox1, form.Control("ListBox1"));
    ListBox3 = new QListWidget(this);
    ApplyPlacement(ListBox3, form.Control("ListBox3"));
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    ApplyPlacement(StatusBar1, form.Control("StatusBar1"));

    const ControlDescription& timer = form.Control("Timer1");
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QString::fromStdString(timer.name));
    Timer1->setInterval(timer.interval);
    // The first timeout needs a running event loop, so handlers connected right after construction
    // miss no tick.
    if (timer.enabled)
        Timer1->start();
}

TForm1View::~TForm1View() = default;

bool TForm1View::LoadSkin(const std::string& appDir) {
    const FormDescription& form = Form();
    try {
        // Nothing is rolled back on a failure. If Image7 throws, the background, Image2, Image3
        // and Image1 already show the skin, while Image6, Image4, the banner and Image5 have not
        // been tried.
        CoolForm1->LoadPictureFromFile(appDir, form.Control("CoolForm1").skin);
        for (const auto& [button, name] :
             {std::pair{Image2, "Image2"}, std::pair{Image3, "Image3"}, std::pair{Image1, "Image1"},
              std::pair{Image7, "Image7"}, std::pair{Image6, "Image6"},
              std::pair{Image4, "Image4"}}) {
            LoadButtonSkin(button, form.Control(name), appDir);
        }
        LoadBannerIfPresent(Image9, appDir);
        Image5->LoadPictureFromFile(appDir, form.Control("Image5").skin);
    } catch (const Error& e) {
        platform::UserPrompt().ShowMessage(e.what(), platform::Charset::Ascii);
        return false;
    }
    return true;
}

bool TForm1View::ShowLocalPage(const std::string& nativePath, platform::Charset fallback) {
    constexpr qint64 kMaxPageSize = 16 * 1024 * 1024;
    // How far into the page a charset declaration is looked for, as browsers do.
    constexpr qsizetype kCharsetScanBytes = 1024;
    QFile file(PathToQString(nativePath));
    // The size is checked before readAll, so an oversized file is never brought into memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPageSize)
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    QString html;
    QStringDecoder declared = QStringDecoder::decoderForHtml(bytes);
    // Qt hands back a valid UTF-8 decoder even when it finds no declaration, so validity alone
    // proves nothing; the word "charset" must also occur near the start. A declared charset that
    // Qt does not support gives an invalid decoder and ends up with the fallback too.
    if (declared.isValid() && bytes.left(kCharsetScanBytes).toLower().contains("charset")) {
        html = declared(bytes);
    } else {
        html = DecodeText(
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), fallback);
    }
    // Base address and search path are set before the HTML, so that they already apply when the
    // page's pictures are looked up.
    WebBrowser1->document()->setBaseUrl(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
    WebBrowser1->setSearchPaths({QFileInfo(file).absolutePath()});
    WebBrowser1->setHtml(html);
    return true;
}

void TForm1View::PlaceNewsView() {
    const ControlDescription& news = Form().Control("WebBrowser1");
    // A coordinate missing from the description counts as 0, so a missing width or height
    // collapses the view.
    WebBrowser1->setGeometry(news.left.value_or(0), news.top.value_or(0), news.width.value_or(0),
                             news.height.value_or(0));
}

void TForm1View::CentreOnGauge(QLabel* label) {
    // With the gauge at x 100 and 300 wide, a label 50 wide goes to 225. A label wider than the
    // gauge gets a negative offset and sticks out on both sides. Both positions are relative to
    // this window, the parent of both.
    label->move(Gauge1->x() + (Gauge1->width() - label->width()) / 2, label->y());
}

void TForm1View::SetLabelText(QLabel* label, std::string_view text, platform::Charset charset) {
    label->setText(DecodeText(text, charset));
    // The label must take its new size first, because CentreOnGauge works from its width.
    label->adjustSize();
    CentreOnGauge(label);
}

void TForm1View::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    emit formShow();
}

void TForm1View::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Qt holds back the resize of a hidden window until it is shown, so the first formResize comes
    // before the first formShow.
    emit formResize();
}

void TForm1View::closeEvent(QCloseEvent* event) {
    // Accepted before the signal, so that a slot's ignore() has the last word. The slot must be
    // connected directly, as the event does not outlive this call.
    event->accept();
    emit formClose(event);
}

}  // namespace orvane::ui
