/*
 * Builds the main window from built-in pictures, swaps in the skin's pictures when LoadSkin is
 * called, and passes show, resize and close events on as signals. The constructor creates the
 * widgets the other methods use, so LoadSkin and SetLabelText change existing widgets and create
 * none. The timer runs and the signals go out from here, but what they cause is left to whatever
 * is connected to them.
 */
#include "ui/main_window_view.h"

#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTimer>

#include "platform/error.h"
#include "ui/cool_form.h"
#include "ui/image_button.h"
#include "ui/qt_prompt.h"
#include "ui/skin.h"
#include "ui/skin_layout.h"
#include "ui/skin_style.h"

namespace orvane::ui {

namespace lm = layout::mainwin;

namespace {

TImageButton* MakeButton(QWidget* parent, const layout::ButtonSpec& spec) {
    auto* button = new TImageButton(parent);
    button->move(spec.left, spec.top);
    button->resize(layout::kButtonWidth, layout::kButtonHeight);
    button->SetBitmap(BuiltinPicture(spec.designed));
    return button;
}

// The label starts at x = 0 because its place depends on its text; SetLabelText centres it once
// the width is known.
QLabel* MakeLabel(QWidget* parent, const QFont& font, const QColor& colour, int top) {
    auto* label = new QLabel(parent);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setAutoFillBackground(false);
    // Presses fall through to the window, as on the picture below.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->move(0, top);
    return label;
}

}  // namespace

TForm1View::TForm1View(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QString::fromLatin1(lm::kCaption));
    setFixedSize(layout::kWindowWidth, layout::kWindowHeight);

    CoolForm1 = new TCoolForm(this);
    CoolForm1->SetPicture(BuiltinPicture(layout::kBuiltinBackgroundMain));
    std::string error;
    CoolForm1->ReadMask2Property(StoredMask2(layout::kMask2Main), error);

    Image8 = new TPictureBox(this);
    Image8->SetAutoSize(true);
    Image8->SetPicture(BuiltinPicture(layout::kBuiltinLogo));
    Image8->move(0, 0);
    Image8->setAttribute(Qt::WA_TransparentForMouseEvents);

    Image9 = new TPictureBox(this);
    Image9->setGeometry(lm::kBanner);
    Image9->SetPicture(BuiltinPicture(layout::kBuiltinBanner));
    Image9->setAttribute(Qt::WA_TransparentForMouseEvents);

    WebBrowser1 = new QTextBrowser(this);
    // A clicked link is not followed in the view; it is only announced by the browser's
    // anchorClicked signal.
    WebBrowser1->setOpenLinks(false);
    WebBrowser1->setFrameShape(QFrame::NoFrame);
    WebBrowser1->setStyleSheet(NewsViewStyleSheet());
    PlaceNewsView();

    Image5 = new TPictureBox(this);
    Image5->setGeometry(lm::kProgressFrameBox);
    Image5->SetTransparent(true);
    Image5->hide();

    Gauge1 = new QProgressBar(this);
    // Takes left, top and width from the frame's box but has its own height. Being created after
    // the frame picture, it lies over it.
    Gauge1->setGeometry(lm::kProgressFrameBox.left(), lm::kProgressFrameBox.top(), lm::kProgressFrameBox.width(),
                        lm::kGaugeHeight);
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    Gauge1->setTextVisible(false);
    Gauge1->setStyleSheet(QStringLiteral("QProgressBar { background: black; border: 0; }"
                                         "QProgressBar::chunk { background: navy; }"));

    Label3 = MakeLabel(this, StatusLabelFont(), Qt::cyan, lm::kLabel3Top);
    Label3->hide();
    Label4 = MakeLabel(this, ProgressLabelFont(), Qt::yellow, lm::kLabel4Top);

    Image2 = MakeButton(this, lm::kImage2);
    Image1 = MakeButton(this, lm::kImage1);
    Image7 = MakeButton(this, lm::kImage7);
    Image6 = MakeButton(this, lm::kImage6);
    Image4 = MakeButton(this, lm::kImage4);
    Image3 = MakeButton(this, lm::kImage3);  // created last: lies over the update button
    Image3->hide();

    Button1 = new QPushButton(this);
    Button1->setGeometry(lm::kButton1);
    Button1->hide();
    Button4 = new QPushButton(this);
    Button4->setGeometry(lm::kButton4);
    Button4->hide();
    ListBox1 = new QListWidget(this);
    ListBox1->hide();
    ListBox3 = new QListWidget(this);
    ListBox3->hide();
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setGeometry(lm::kStatusBar);
    StatusBar1->hide();

    Timer1 = new QTimer(this);
    Timer1->setInterval(lm::kTimerIntervalMs);
    // Ticks arrive only through the event loop, so slots connected before it next runs miss none.
    Timer1->start();
}

TForm1View::~TForm1View() = default;

// One try block covers all the loading, so the first Error is shown and ends it; what was loaded
// before stays in place.
bool TForm1View::LoadSkin(const std::string& appDir) {
    const struct {
        TImageButton* button;
        const layout::ButtonSpec& spec;
    } buttons[] = {{Image2, lm::kImage2}, {Image3, lm::kImage3}, {Image1, lm::kImage1},
                   {Image7, lm::kImage7}, {Image6, lm::kImage6}, {Image4, lm::kImage4}};
    try {
        CoolForm1->LoadPictureFromFile(appDir, lm::kBackground);
        for (const auto& b : buttons) {
            // LoadUp takes no arguments, so SetSkin has to supply the folder and names first.
            b.button->SetSkin(appDir, std::string(b.spec.up), std::string(b.spec.pressed));
            b.button->LoadUp();
            b.button->move(b.spec.left, b.spec.top);
        }
        const std::string banner = std::string(layout::kBannerPrefix) + std::to_string(DrawBannerNumber()) +
                                   std::string(layout::kBannerSuffix);
        // An absent banner keeps the built-in one, whereas the progress frame after it is loaded
        // without such a test.
        if (SkinFileExists(appDir, banner)) Image9->LoadPictureFromFile(appDir, banner);
        Image5->LoadPictureFromFile(appDir, lm::kProgressFrame);
    } catch (const Error& e) {
        platform::UserPrompt().ShowMessage(e.what(), platform::Charset::Ascii);
        return false;
    }
    return true;
}

void TForm1View::PlaceNewsView() {
    WebBrowser1->setGeometry(lm::kNewsView);
}

// With the gauge at x = 100 and 300 wide, a label of 80 goes to 100 + 110 = 210. One wider than
// the gauge gets a negative offset and sticks out on both sides.
void TForm1View::CentreOnGauge(QLabel* label) {
    label->move(Gauge1->x() + (Gauge1->width() - label->width()) / 2, label->y());
}

void TForm1View::SetLabelText(QLabel* label, std::string_view text, platform::Charset charset) {
    label->setText(DecodeText(text, charset));
    // Has to come before the centring, which would otherwise use the old text's width.
    label->adjustSize();
    CentreOnGauge(label);
}

// Qt calls this at each showing, so formShow can come more than once.
void TForm1View::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    emit formShow();
}

void TForm1View::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    emit formResize();
}

// Accepted before the signal, so a directly connected slot can still call ignore to keep the
// window open. The event is valid only during this call, so a queued slot must not use it.
void TForm1View::closeEvent(QCloseEvent* event) {
    event->accept();
    emit formClose(event);
}

}  // namespace orvane::ui
