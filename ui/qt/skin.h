#pragma once

#include <QImage>
#include <QString>
#include <string>
#include <string_view>

#include "ui/skin_files.h"
#include "ui/stored_resources.h"

namespace orvane::ui {

// A path in the file system's encoding as a QString (for Qt APIs and messages).
QString PathToQString(const std::string& nativePath);

// Reads a BMP file. Throws orvane::Error with the text the user sees when the file cannot be
// opened ("Cannot open file ...") or does not hold a complete, valid bitmap ("Bitmap image is
// not valid: ..."). Never reads past the file's bytes.
QImage LoadBitmapFile(const std::string& nativePath);

// Decodes the bytes of a BMP file; throws as LoadBitmapFile for bytes that are no complete
// bitmap. `name` goes into the message.
QImage DecodeBitmap(std::string_view bytes, std::string_view name);

// LoadBitmapFile(SkinFilePath(appDir, relativeName)).
QImage LoadSkinBitmap(const std::string& appDir, std::string_view relativeName);

// A copy of `bitmap` in which every pixel of the colour of its bottom-left pixel is fully
// transparent: how every button bitmap is drawn.
QImage WithKeyColourTransparent(const QImage& bitmap);

}  // namespace orvane::ui

#include <QPoint>
#include <QSize>

namespace orvane::ui {

// Where a 696 x 600 window goes on a display of `display` size: centred across, one third of
// the free height down (both divisions truncated toward zero, so negative on small displays).
QPoint CentredWindowPosition(QSize display);

// A built-in picture from the stored resources (null when absent).
QImage BuiltinPicture(const char* resourcePath);

}  // namespace orvane::ui
