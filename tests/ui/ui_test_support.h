#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <string>

namespace orvane::test {

// The bytes of `image` as a BMP file (24 bits per pixel).
inline std::string BmpBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP");
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// A w x h bitmap filled with `fill`, its bottom-left pixel `key`, and a square of `key` pixels
// inside at (2, 2)-(5, 5).
inline QImage KeyedBitmap(int w, int h, QRgb fill, QRgb key) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(fill);
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 6; ++x)
            image.setPixel(x, y, key);
    image.setPixel(0, h - 1, key);
    return image;
}

// The default skin committed with the sources, as an application directory.
inline std::string DefaultSkinDir() {
    return ORVANE_SOURCE_DIR "/resources/skin/";
}

}  // namespace orvane::test
