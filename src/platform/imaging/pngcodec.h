#pragma once
// PNG through libpng. Safe on any thread.
#include <QByteArray>
#include <QImage>

namespace kelpo {

// Grey pictures give Format_Grayscale8, colour ones Format_RGB888, pictures with
// transparency Format_RGBA8888; 16-bit samples are scaled to 8 bits. A null QImage when the
// bytes are no PNG or end (or fail their checksum) before the last pixel row.
QImage DecodePng(const QByteArray& bytes);

}  // namespace kelpo
