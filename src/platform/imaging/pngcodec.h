#pragma once
// PNG through libpng. Safe on any thread.
#include <QByteArray>
#include <QImage>
#include <QSize>

namespace kelpo {

// Grey pictures give Format_Grayscale8, colour ones Format_RGB888, pictures with
// transparency Format_RGBA8888; 16-bit samples are scaled to 8 bits. A null QImage when the
// bytes are no PNG or end (or fail their checksum) before the last pixel row.
QImage DecodePng(const QByteArray& bytes);

class TRowSink;
struct TDecodeLimits;

// The rows (1, 3 or 4 channels, as DecodePng's formats) to a sink; an interlaced file's
// passes come as they are stored, each pixel placed at its own column.
bool ReadPngRows(const QByteArray& bytes, TRowSink& sink, const TDecodeLimits& limits);
// The size in the header (the file's first 24 bytes); invalid when there is none.
QSize PngSize(const QByteArray& head);

}  // namespace kelpo
