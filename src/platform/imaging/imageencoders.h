#pragma once
// Encoding a picture into the bytes of a picture file. Safe on any thread; nothing is written
// to stderr. Every encoder gives empty bytes for a null image or when its library fails.
#include <QByteArray>
#include <QImage>

namespace kelpo {

// Baseline JPEG through libjpeg-turbo; grey pictures stay grey. Transparency is flattened
// onto white (JPEG has none).
QByteArray EncodeJpeg(const QImage& image, int quality = 80);
// PNG through libpng: grey, RGB, or RGBA when the picture has an alpha channel.
QByteArray EncodePng(const QImage& image);
// One-page TIFF through libtiff with LZW compression: grey, RGB, or RGBA with unassociated
// alpha.
QByteArray EncodeTiff(const QImage& image);
// GIF through giflib (Qt writes none), with at most 256 colours chosen by giflib's
// quantizer. Transparency is flattened onto white.
QByteArray EncodeGif(const QImage& image);

}  // namespace kelpo
