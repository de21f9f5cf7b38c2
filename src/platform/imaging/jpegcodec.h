#pragma once
// JPEG through libjpeg-turbo. Safe on any thread.
#include <QByteArray>
#include <QImage>

namespace kelpo {

// Grey pictures give Format_Grayscale8, colour ones (YCbCr, RGB, CMYK) Format_RGB888.
// A null QImage when the bytes are no JPEG or end before the last pixel row; damage that
// libjpeg can step over (stray bytes between markers, a missing end marker) is accepted.
QImage DecodeJpeg(const QByteArray& bytes);

// Baseline JPEG of the picture at the given quality (80: the program's scans and thumbnails);
// grey pictures stay grey, everything else is written as colour. Empty for a null picture.
QByteArray EncodeJpeg(const QImage& image, int quality = 80);

}  // namespace kelpo
