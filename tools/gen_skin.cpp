// gen_skin: draws the default skin (the BMP files under FTP) and the built-in pictures of the
// skinned windows. Usage: gen_skin RESOURCES_DIR   (writes RESOURCES_DIR/skin/FTP/*.bmp and
// RESOURCES_DIR/builtin/*.png; reads the window outline from RESOURCES_DIR/forms/tform1.mask2).
// Run with QT_QPA_PLATFORM=offscreen. The output is committed; rerun after changing the look.

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "ui/region_data.h"

namespace {

using orvane::ui::ReadMask2;
using orvane::ui::RegionData;
using orvane::ui::RegionRect;

constexpr int kWidth = 696;
constexpr int kHeight = 600;
const QColor kKey(255, 0, 255);           // button key colour (fuchsia)
const QColor kNavyTop(0x1b, 0x31, 0x52);  // body gradient
const QColor kNavyBottom(0x0a, 0x15, 0x27);
const QColor kPanel(0x0b, 0x1a, 0x2e);  // list, memo and news panels
const QColor kGold(0xd8, 0xb0, 0x5a);
const QColor kGoldDark(0x7a, 0x5a, 0x22);
const QColor kGoldLight(0xf6, 0xe0, 0xa2);
const QColor kSteel(0x3d, 0x65, 0x91);

QRegion g_outline;

QRegion LoadOutline(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    RegionData data;
    std::string error;
    if (!ReadMask2(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                   data, error)) {
        std::fprintf(stderr, "gen_skin: %s\n", error.c_str());
        return {};
    }
    QRegion region;
    for (const RegionRect& r : data.rects)
        region += QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    return region;
}

bool Save(const QImage& image, const QString& path, const char* format) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage out = image;
    if (QByteArray(format) == "BMP")
        out = image.convertToFormat(QImage::Format_RGB888);
    if (!out.save(path, format)) {
        std::fprintf(stderr, "gen_skin: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

QFont Font(const char* family, int pixels, int weight, double spacing = 0) {
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixels);
    font.setWeight(static_cast<QFont::Weight>(weight));
    if (spacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

// Text with a soft dark shadow, for captions on pictures.
void ShadowText(QPainter& p, const QRectF& box, int flags, const QString& text,
                const QColor& colour, const QColor& shadow = QColor(0, 0, 0, 170)) {
    p.setPen(shadow);
    p.drawText(box.translated(1, 1), flags, text);
    p.setPen(colour);
    p.drawText(box, flags, text);
}

// A recessed panel: dark fill, a shadow line top-left and a light line bottom-right.
void Recess(QPainter& p, const QRect& r, const QColor& fill) {
    p.fillRect(r, fill);
    p.setPen(QColor(0, 0, 0, 200));
    p.drawLine(r.topLeft() - QPoint(1, 1), QPoint(r.right() + 1, r.top() - 1));
    p.drawLine(r.topLeft() - QPoint(1, 1), QPoint(r.left() - 1, r.bottom() + 1));
    p.setPen(QColor(0x5a, 0x7d, 0xa8, 160));
    p.drawLine(QPoint(r.left() - 1, r.bottom() + 1), QPoint(r.right() + 1, r.bottom() + 1));
    p.drawLine(QPoint(r.right() + 1, r.top() - 1), QPoint(r.right() + 1, r.bottom() + 1));
}

// The window background: body, title band and tab drawn to the outline, a gold rim along it,
// the banner frame, one large panel and the button bar.
QImage Background(const QString& title, bool withProgressGroove) {
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setClipRegion(g_outline);

    QLinearGradient body(0, 35, 0, 600);
    body.setColorAt(0, kNavyTop);
    body.setColorAt(1, kNavyBottom);
    p.fillRect(0, 0, kWidth, kHeight, body);

    // Faint diagonal texture across the body.
    p.setPen(QColor(255, 255, 255, 7));
    for (int x = -kHeight; x < kWidth; x += 6)
        p.drawLine(x, 0, x + kHeight, kHeight);

    // Title band (rows 11 to 34) and the tab above it: brushed bronze.
    QLinearGradient band(0, 0, 0, 35);
    band.setColorAt(0.0, QColor(0x9a, 0x74, 0x32));
    band.setColorAt(0.35, QColor(0x5e, 0x43, 0x18));
    band.setColorAt(1.0, QColor(0x2b, 0x1e, 0x0b));
    p.fillRect(0, 0, kWidth, 35, band);
    p.setPen(QColor(0, 0, 0, 160));
    p.drawLine(0, 35, kWidth, 35);
    p.setPen(QColor(kGold.red(), kGold.green(), kGold.blue(), 120));
    p.drawLine(0, 36, kWidth, 36);

    // The title on the band, right of the tab.
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(Font("DejaVu Serif", 14, QFont::Bold, 1.0));
    ShadowText(p, QRectF(212, 11, 460, 23), Qt::AlignVCenter | Qt::AlignLeft, title, kGoldLight);

    // A thin ornament line from the title to the band's right end.
    p.setPen(QPen(QColor(kGold.red(), kGold.green(), kGold.blue(), 110), 1));
    p.drawLine(QPointF(430, 22.5), QPointF(672, 22.5));
    p.setBrush(kGold);
    p.setPen(Qt::NoPen);
    const QPointF diamond[] = {{676, 22.5}, {680, 18.5}, {684, 22.5}, {680, 26.5}};
    p.drawPolygon(diamond, 4);
    p.setRenderHint(QPainter::Antialiasing, false);

    // Banner frame around 20, 43, 657 x 119.
    p.setPen(kGoldDark);
    p.setBrush(Qt::NoBrush);
    p.drawRect(17, 40, 662, 124);
    p.setPen(kGold);
    p.drawRect(18, 41, 660, 122);
    p.fillRect(20, 43, 657, 119, Qt::black);

    // The large panel the list, the agreement text and the news view lie on.
    Recess(p, QRect(20, 168, 655, 384), kPanel);
    if (withProgressGroove) {
        // Room for the status and progress labels and the gauge below the news view.
        p.fillRect(QRect(20, 499, 655, 53), QColor(0x08, 0x12, 0x22));
        p.setPen(QColor(0x2a, 0x45, 0x66));
        p.drawLine(22, 499, 674, 499);
        Recess(p, QRect(24, 525, 646, 22), Qt::black);
    }

    // Button bar.
    QLinearGradient bar(0, 553, 0, 600);
    bar.setColorAt(0, QColor(0x22, 0x3b, 0x5f));
    bar.setColorAt(1, QColor(0x0c, 0x18, 0x2b));
    p.fillRect(0, 553, kWidth, 47, bar);
    p.setPen(kGoldDark);
    p.drawLine(0, 553, kWidth, 553);
    p.setPen(kGold);
    p.drawLine(0, 554, kWidth, 554);
    p.end();

    // Gold rim along what the window shows: the outline as far as it lies inside the window
    // (it reaches 4 rows below the window's 600, so a rim drawn to the outline itself would
    // fall outside and the bottom would look cut off), without its slivers. A sliver is a
    // one-pixel-high piece of a row on top of a wider row below it (the outline has such
    // steps along its top edge); the rim drawn around one would break the rim line beneath
    // it into notches. Slivers are painted in the rim's colour, and the rim line runs on
    // unbroken beneath them.
    const int stride = kWidth + 2;
    std::vector<unsigned char> shown(static_cast<std::size_t>(stride * (kHeight + 2)), 0);
    auto at = [&](std::vector<unsigned char>& v, int x, int y) -> unsigned char& {
        return v[static_cast<std::size_t>((y + 1) * stride + x + 1)];
    };
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            at(shown, x, y) = g_outline.contains(QPoint(x, y)) ? 1 : 0;
        }
    }
    std::vector<unsigned char> solid = shown;
    for (int y = 0; y < kHeight; ++y) {
        for (int a = 0; a < kWidth;) {
            if (!at(shown, a, y)) {
                ++a;
                continue;
            }
            int b = a;
            bool sliver = true;
            while (b < kWidth && at(shown, b, y)) {
                sliver = sliver && !at(shown, b, y - 1) && at(shown, b, y + 1);
                ++b;
            }
            if (sliver && (at(shown, a - 1, y + 1) || at(shown, b, y + 1))) {
                for (int x = a; x < b; ++x) {
                    at(solid, x, y) = 0;
                }
            }
            a = b;
        }
    }
    // Ring `d` of the solid part: a pixel of it with one outside it `d` steps away.
    auto ring = [&](int x, int y, int d) {
        return !at(solid, std::max(x - d, -1), y) || !at(solid, std::min(x + d, kWidth), y) ||
               !at(solid, x, std::max(y - d, -1)) || !at(solid, x, std::min(y + d, kHeight));
    };
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (!at(shown, x, y)) {
                img.setPixel(x, y, qRgb(0, 0, 0));
            } else if (!at(solid, x, y) || ring(x, y, 1)) {
                img.setPixel(x, y, kGold.rgb());
            } else if (ring(x, y, 2)) {
                img.setPixel(x, y, kGoldDark.rgb());
            }
        }
    }
    return img;
}

// The emblem: a gold ring with a navy star, centred on `centre` with outer radius `radius`.
void Emblem(QPainter& p, const QPointF& centre, double radius) {
    QRadialGradient ring(centre, radius * 1.1);
    ring.setColorAt(0, kGoldLight);
    ring.setColorAt(1, kGoldDark);
    p.setBrush(ring);
    p.setPen(QPen(QColor(0x2b, 0x1e, 0x0b), std::max(1.0, radius / 10)));
    p.drawEllipse(centre, radius, radius);
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double r = (i % 2 == 0) ? radius * 0.75 : radius * 0.3;
        const QPointF pt(centre.x() + r * std::cos(a), centre.y() + r * std::sin(a));
        if (i == 0) {
            star.moveTo(pt);
        } else {
            star.lineTo(pt);
        }
    }
    star.closeSubpath();
    p.setBrush(QColor(0x1b, 0x31, 0x52));
    p.setPen(Qt::NoPen);
    p.drawPath(star);
}

// The fixed picture at the top-left corner: the ORVANE wordmark on the tab.
QImage Logo() {
    QImage img(200, 35, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setClipRegion(g_outline.intersected(QRect(0, 0, 200, 35)));
    Emblem(p, QPointF(60, 18), 10);
    p.setFont(Font("DejaVu Serif", 17, QFont::Bold, 2.0));
    ShadowText(p, QRectF(75, 2, 125, 32), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("ORVANE"), kGoldLight, QColor(0x20, 0x12, 0x02, 220));
    return img;
}

// The program's icon: the emblem on its own.
QImage Icon() {
    QImage img(64, 64, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    Emblem(p, QPointF(32, 32), 29);
    return img;
}

// A banner: a night landscape with a headline; `seed` varies hills and stars, `hue` the sky.
QImage DrawBanner(int width, int height, int seed, const QColor& skyTop, const QColor& skyBottom,
                  const QColor& glow, const QString& headline, const QString& subline) {
    QImage img(width, height, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, skyTop);
    sky.setColorAt(1, skyBottom);
    p.fillRect(img.rect(), sky);

    std::mt19937 rng(static_cast<unsigned>(seed));
    std::uniform_real_distribution<double> ux(0, width), uy(0, height * 0.6), ua(40, 220);
    for (int i = 0; i < 90; ++i) {
        p.setPen(QColor(255, 255, 255, static_cast<int>(ua(rng))));
        p.drawPoint(QPointF(ux(rng), uy(rng)));
    }
    // A glowing moon or sun on the right.
    const QPointF centre(width * 0.9, height * 0.34);
    QRadialGradient halo(centre, 60);
    halo.setColorAt(0, glow);
    halo.setColorAt(0.25, QColor(glow.red(), glow.green(), glow.blue(), 120));
    halo.setColorAt(1, QColor(glow.red(), glow.green(), glow.blue(), 0));
    p.setBrush(halo);
    p.setPen(Qt::NoPen);
    p.drawEllipse(centre, 60, 60);
    p.setBrush(glow.lighter(130));
    p.drawEllipse(centre, 12, 12);

    // Three layers of hills, darker toward the front.
    for (int layer = 0; layer < 3; ++layer) {
        QPainterPath hills;
        const double base = height * (0.62 + layer * 0.13);
        hills.moveTo(0, height);
        std::uniform_real_distribution<double> amp(6, 22 - layer * 4);
        double phase = layer * 1.7 + seed;
        for (int x = 0; x <= width; x += 8) {
            const double y = base - std::sin(x / (60.0 + layer * 25) + phase) * amp(rng) * 0.6 -
                             std::sin(x / 23.0 + phase * 2) * 4;
            hills.lineTo(x, y);
        }
        hills.lineTo(width, height);
        hills.closeSubpath();
        const int shade = 60 - layer * 22;
        p.setBrush(QColor(skyBottom.red() * shade / 100, skyBottom.green() * shade / 100,
                          skyBottom.blue() * shade / 100));
        p.drawPath(hills);
    }
    // A castle silhouette on the front hill.
    p.setBrush(QColor(4, 6, 12));
    const double cx = width * 0.22;
    const double cy = height * 0.80;
    p.drawRect(QRectF(cx, cy - 26, 46, 30));
    p.drawRect(QRectF(cx - 8, cy - 40, 14, 44));
    p.drawRect(QRectF(cx + 40, cy - 46, 14, 50));
    QPolygonF roof1{{cx - 10, cy - 40}, {cx - 1, cy - 56}, {cx + 8, cy - 40}};
    QPolygonF roof2{{cx + 38, cy - 46}, {cx + 47, cy - 64}, {cx + 56, cy - 46}};
    p.drawPolygon(roof1);
    p.drawPolygon(roof2);
    p.setBrush(QColor(0xff, 0xc8, 0x60));
    p.drawRect(QRectF(cx + 12, cy - 16, 4, 6));
    p.drawRect(QRectF(cx + 45, cy - 34, 3, 5));

    p.setFont(Font("DejaVu Serif", 26, QFont::Bold, 1.5));
    ShadowText(p, QRectF(width * 0.33, 18, width * 0.62, 40), Qt::AlignLeft | Qt::AlignVCenter,
               headline, kGoldLight, QColor(0, 0, 0, 200));
    p.setFont(Font("DejaVu Sans", 13, QFont::Normal));
    ShadowText(p, QRectF(width * 0.33 + 2, 58, width * 0.62, 22), Qt::AlignLeft | Qt::AlignVCenter,
               subline, QColor(0xdd, 0xe6, 0xf2), QColor(0, 0, 0, 200));
    return img;
}

// A 76 x 29 button: rounded plate on the key colour, caption drawn in. Pressed: darker, lit
// from below, caption moved down and right by one pixel.
QImage Button(const QString& caption, bool pressed, bool accent) {
    constexpr int w = 76;
    constexpr int h = 29;
    const QColor barColour(0x18, 0x2b, 0x45);  // what lies under the buttons, for the soft edge
    QImage plate(w, h, QImage::Format_RGB32);
    plate.fill(barColour);
    QImage coverage(w, h, QImage::Format_ARGB32);
    coverage.fill(Qt::transparent);
    const QRectF shape(0.5, 0.5, w - 1, h - 1);
    {
        QPainter c(&coverage);
        c.setRenderHint(QPainter::Antialiasing);
        c.setBrush(Qt::white);
        c.setPen(Qt::NoPen);
        c.drawRoundedRect(shape.adjusted(-0.5, -0.5, 0.5, 0.5), 6, 6);
    }
    QPainter p(&plate);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient fill(0, 0, 0, h);
    QColor top = accent ? QColor(0xf3, 0xd2, 0x7a) : QColor(0x6b, 0x93, 0xc4);
    QColor bottom = accent ? QColor(0x9c, 0x6c, 0x1e) : QColor(0x24, 0x45, 0x70);
    if (pressed) {
        top = top.darker(165);
        bottom = bottom.darker(115);
        fill.setColorAt(0, bottom);
        fill.setColorAt(1, top);
    } else {
        fill.setColorAt(0, top);
        fill.setColorAt(0.5, top.darker(118));
        fill.setColorAt(0.52, bottom.lighter(112));
        fill.setColorAt(1, bottom);
    }
    p.setBrush(fill);
    p.setPen(QPen(QColor(0x10, 0x0a, 0x02), 1));
    p.drawRoundedRect(shape, 6, 6);
    if (pressed) {
        // Inner shadow along the top and left edges.
        p.setPen(QPen(QColor(0, 0, 0, 150), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(shape.adjusted(1.5, 1.5, -1, -1), 5, 5);
    } else {
        p.setPen(QPen(QColor(255, 255, 255, 110), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(shape.adjusted(1, 1, -1, -1), 5, 5);
    }
    // Long captions get a smaller size so they keep clear of the plate's rim.
    int pixels = 13;
    while (pixels > 10 &&
           QFontMetrics(Font("DejaVu Sans", pixels, QFont::Bold)).horizontalAdvance(caption) >
               w - 12) {
        --pixels;
    }
    p.setFont(Font("DejaVu Sans", pixels, QFont::Bold));
    const QRectF text = QRectF(0, 0, w, h).translated(pressed ? 1 : 0, pressed ? 1 : 0);
    const QColor ink = accent ? QColor(0x2a, 0x17, 0x02) : QColor(0xf4, 0xf7, 0xfb);
    const QColor halo =
        accent ? QColor(255, 240, 200, pressed ? 60 : 140) : QColor(0, 0, 0, pressed ? 90 : 160);
    p.setPen(halo);
    p.drawText(text.translated(0, accent ? 1 : 1), Qt::AlignCenter, caption);
    p.setPen(pressed ? ink.darker(accent ? 100 : 125) : ink);
    p.drawText(text, Qt::AlignCenter, caption);
    p.end();
    // Outside the plate: the key colour, so the corners are left out when drawn.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (qAlpha(coverage.pixel(x, y)) < 40)
                plate.setPixel(x, y, kKey.rgb());
        }
    }
    return plate;
}

// The progress frame: white (its transparent colour) with a thin bronze frame.
QImage ProgressFrame() {
    QImage img(646, 21, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kGoldDark, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(0.5, 0.5, 645, 20), 4, 4);
    return img;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_skin RESOURCES_DIR\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    g_outline = LoadOutline(root + "/forms/tform1.mask2");
    if (g_outline.isEmpty()) {
        std::fprintf(stderr, "gen_skin: no outline in %s/forms/tform1.mask2\n", argv[1]);
        return 1;
    }
    const QString skin = root + "/skin/FTP/";
    const QString builtin = root + "/builtin/";
    bool ok = true;

    const QImage mainBg = Background(QStringLiteral("Online Update"), true);
    const QImage serverBg = Background(QStringLiteral("Choose your server"), false);
    ok &= Save(mainBg, skin + "FTP_KAVRA_002b.bmp", "BMP");
    ok &= Save(serverBg, skin + "FTP_KAVRA_001b.bmp", "BMP");
    ok &= Save(mainBg, builtin + "background_main.png", "PNG");
    ok &= Save(serverBg, builtin + "background_server.png", "PNG");
    ok &= Save(Logo(), builtin + "logo.png", "PNG");
    ok &= Save(Icon(), builtin + "icon.png", "PNG");

    struct BannerFile {
        const char* file;
        QColor top, bottom, glow;
        const char* headline;
        const char* subline;
    };
    const BannerFile banners[] = {
        {"FTP_Bar0.bmp", QColor(0x0c, 0x1b, 0x3d), QColor(0x3b, 0x5b, 0x8c),
         QColor(0xf2, 0xf0, 0xd8), "Welcome to Orvane",
         "Your adventure continues - the realm has been updated."},
        {"FTP_Bar1.bmp", QColor(0x2a, 0x0d, 0x12), QColor(0xb4, 0x4a, 0x1c),
         QColor(0xff, 0xc0, 0x60), "Season of Embers",
         "New dungeons, new rewards - the fire festival is here."},
        {"FTP_Bar2.bmp", QColor(0x06, 0x22, 0x28), QColor(0x2c, 0x7a, 0x76),
         QColor(0xc8, 0xff, 0xf0), "Guilds of the North",
         "Gather your guild and claim the frozen keeps."},
        {"FTP_Bar3.bmp", QColor(0x1d, 0x10, 0x36), QColor(0x6a, 0x3f, 0x9a),
         QColor(0xe8, 0xd0, 0xff), "Stay up to date",
         "The updater keeps every game file current for you."},
    };
    int seed = 7;
    for (const BannerFile& b : banners) {
        ok &= Save(DrawBanner(657, 119, seed++, b.top, b.bottom, b.glow,
                              QString::fromLatin1(b.headline), QString::fromLatin1(b.subline)),
                   skin + b.file, "BMP");
    }
    ok &= Save(DrawBanner(657, 119, 3, QColor(0x10, 0x16, 0x2c), QColor(0x44, 0x52, 0x7a),
                          QColor(0xff, 0xf4, 0xd0), QStringLiteral("Orvane Online"),
                          QStringLiteral("Preparing your game...")),
               builtin + "banner.png", "PNG");

    struct ButtonFile {
        const char* letter;
        const char* caption;
        bool accent;
    };
    const ButtonFile buttons[] = {
        {"a", "Update", true},   {"b", "Start", true}, {"k", "Force", false},
        {"n", "Account", false}, {"c", "Home", false}, {"d", "Exit", false},
        {"e", "OK", true},       {"g", "Agree", true}, {"h", "Disagree", false},
    };
    for (const ButtonFile& b : buttons) {
        const QString caption = QString::fromLatin1(b.caption);
        const QImage up = Button(caption, false, b.accent);
        ok &= Save(up, skin + QStringLiteral("FTP_cool_%1_D_001b.bmp").arg(QLatin1String(b.letter)),
                   "BMP");
        ok &= Save(Button(caption, true, b.accent),
                   skin + QStringLiteral("FTP_cool_%1_H_001b.bmp").arg(QLatin1String(b.letter)),
                   "BMP");
        ok &= Save(up, builtin + QStringLiteral("button_%1_up.png").arg(QLatin1String(b.letter)),
                   "PNG");
    }
    ok &= Save(ProgressFrame(), skin + "fbar1.bmp", "BMP");
    return ok ? 0 : 1;
}
