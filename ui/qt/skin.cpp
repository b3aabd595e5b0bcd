/*
 * Turns bitmap bytes, from skin files or from the program's stored resources, into QImages and
 * prepares them for drawing. LoadSkinBitmap, LoadBitmapFile and DecodeBitmap form a chain in which
 * bytes that cannot be decoded end in an Error, while BuiltinPicture answers the same trouble with
 * a null image that callers have to expect. Key-colour transparency is a separate step on an
 * already decoded image.
 */
#include "ui/qt/skin.h"

#include <QFile>

#include "platform/error.h"
#include "ui/bitmap_file.h"

namespace orvane::ui {

QString PathToQString(const std::string& nativePath) {
    return QFile::decodeName(
        QByteArray(nativePath.data(), static_cast<qsizetype>(nativePath.size())));
}

QImage DecodeBitmap(std::string_view bytes, std::string_view name) {
    // Qt's decoder accepts some short files and fills the missing rows; a skin file cut short
    // must be reported instead, so the headers are checked against the file's length first.
    CheckBitmapComplete(bytes, name);
    QImage image;
    if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                            static_cast<int>(bytes.size()), "BMP") ||
        image.isNull()) {
        throw Error("Bitmap image is not valid: " + std::string(name) + " (cannot be decoded)");
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

QImage LoadBitmapFile(const std::string& nativePath) {
    return DecodeBitmap(ReadBitmapFile(nativePath), nativePath);
}

QImage LoadSkinBitmap(const std::string& appDir, std::string_view relativeName) {
    return LoadBitmapFile(SkinFilePath(appDir, relativeName));
}

QImage WithKeyColourTransparent(const QImage& bitmap) {
    if (bitmap.isNull())
        return bitmap;
    QImage out = bitmap.convertToFormat(QImage::Format_ARGB32);
    // The key is kept in a local because the pixel it comes from is cleared too. Forcing the alpha
    // byte to 0xFF here and in the comparison makes the match depend on red, green and blue alone.
    const QRgb key = out.pixel(0, out.height() - 1) | 0xFF000000u;
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            if ((line[x] | 0xFF000000u) == key)
                line[x] = 0;
        }
    }
    return out;
}

}  // namespace orvane::ui

#include <cstdlib>

#include "ui/skin_layout.h"

namespace orvane::ui {

// A 1920 x 1080 display gives (1920 - 696) / 2 = 612 and (1080 - 600) / 3 = 160; a 640 x 480
// display gives -28 and -40.
QPoint CentredWindowPosition(QSize display) {
    return {(display.width() - layout::kWindowWidth) / 2,
            (display.height() - layout::kWindowHeight) / 3};
}

QImage BuiltinPicture(const char* resourcePath) {
    const auto bytes = StoredResource(resourcePath);
    if (!bytes)
        return QImage();
    return QImage::fromData(reinterpret_cast<const uchar*>(bytes->data()),
                            static_cast<int>(bytes->size()));
}

}  // namespace orvane::ui
